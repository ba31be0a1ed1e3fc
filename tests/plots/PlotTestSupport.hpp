// The one QGuiApplication of the graphics test program (text needs the font
// database); the offscreen platform unless another is set.
#pragma once

#include <QGuiApplication>
#include <cstdlib>

namespace mv::test {

inline QGuiApplication& GuiApp()
{
    static int argc = 1;
    static char name[] = "tests_plots";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

}  // namespace mv::test
