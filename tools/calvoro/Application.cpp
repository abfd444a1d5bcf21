/*
 * Prepares the runtime directory, then the application object, then the library; argc must outlive
 * the returned object.
 */
#include "addon/CalvoroLibrary.h"
#include "platform/ui/TRuntimeDirectory.h"

#include <QApplication>
#include <QCoreApplication>

QCoreApplication* CreateToolApplication(int& argc, char** argv, bool Gui)
{
    EnsureRuntimeDirectory();
    QCoreApplication* App = Gui ? new QApplication(argc, argv) : new QCoreApplication(argc, argv);
    CalvoroLibraryInit();
    return App;
}
