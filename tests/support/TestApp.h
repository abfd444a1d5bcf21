#pragma once
// The QApplication of a widget test, made on first use (so that listing the
// tests needs none) and kept for the whole run. It is never destroyed: at
// exit Qt's own statics (the input devices QTest made) go first, and an
// application destroyed after them crashes.
#include <QApplication>

inline QApplication& TestApp()
{
    static int Argc = 1;
    static char Arg0[] = "test";
    static char* Argv[] = {Arg0, nullptr};
    static QApplication* App = new QApplication(Argc, Argv);
    return *App;
}
