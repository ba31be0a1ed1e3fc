// The one QApplication of the ui test program (offscreen platform).
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace mv::test {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "tests_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Collects the texts a widget would show in message boxes.
struct TMessages {
    QStringList Texts;
    auto Sink()
    {
        return [this](const QString& t) { Texts << t; };
    }
};

// Shows a main window and processes events until its start sequence (state or
// command-line document, first calculation) has finished; false after 20 s.
template <class TForm>
bool ShowAndWaitStarted(TForm& form)
{
    bool started = false;
    form.OnStarted = [&started] { started = true; };
    form.show();
    QElapsedTimer t;
    t.start();
    while (!started && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.OnStarted = nullptr;
    return started;
}

}  // namespace mv::test
