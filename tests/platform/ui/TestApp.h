#pragma once
// The QApplication of a widget test, made on first use (so that listing the
// tests needs none) and kept for the whole run.
#include <QApplication>

inline QApplication& TestApp()
{
    static int Argc = 1;
    static char Arg0[] = "test";
    static char* Argv[] = {Arg0, nullptr};
    static QApplication App(Argc, Argv);
    return App;
}
