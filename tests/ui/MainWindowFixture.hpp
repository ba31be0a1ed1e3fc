// A main window over a fresh program directory, with its messages (and the
// result pane's) collected instead of shown: the fixture of the tests that
// drive the whole window.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "UiTestSupport.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"

namespace mv::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TMVMainForm>(dir.path().toStdString());
        form->ShowMessage = messages.Sink();
        form->EphemerisFrm().ShowMessage = messages.Sink();
    }
    QTemporaryDir dir;
    std::unique_ptr<TMVMainForm> form;
    TMessages messages;
};

}  // namespace mv::test
