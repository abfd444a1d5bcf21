#include <QApplication>
#include <QCoreApplication>

QCoreApplication* CreateToolApplication(int& argc, char** argv, bool Gui)
{
    if (Gui)
        return new QApplication(argc, argv);
    return new QCoreApplication(argc, argv);
}
