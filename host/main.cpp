// calvoro-host: a small host application that loads the reports add-on the
// way a business application does, and shows its menu at work.
#include "TAddOnLibrary.h"
#include "TAutoAnswer.h"
#include "TInstallLayout.h"
#include "THostWindow.h"
#include "TRuntimeDirectory.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Needs the application object to exist, as applicationDirPath() depends on it; main calls this
// after creating App.
QString DefaultAddOn() { return DefaultAddOnFile(QCoreApplication::applicationDirPath()); }

QString DefaultData() { return DefaultDataDirectory(QCoreApplication::applicationDirPath(), QDir::currentPath()); }

// Changes the pointer's type only, with no conversion or check, so the receiver has to treat the
// handle as the QObject it really is.
template <class T> T* Handle(QObject* AObject) { return reinterpret_cast<T*>(AObject); }

// Walks the menu tree depth first, indenting two spaces per level, so an entry of a submenu at
// depth 2 starts after four spaces. A separator is printed as "-".
void PrintMenu(QTextStream& AOut, const QList<QAction*>& AActions, int ADepth)
{
    for (QAction* A : AActions) {
        const QString Caption = A->isSeparator() ? QStringLiteral("-") : A->text();
        AOut << QString(ADepth * 2, QLatin1Char(' ')) << Caption << " (GroupIndex "
             << A->property("GroupIndex").toInt() << ")\n";
        if (A->menu())
            PrintMenu(AOut, A->menu()->actions(), ADepth + 1);
    }
}

// Reads the raw arguments because the answer is needed before QApplication exists, and so before
// the parser can run. Only the exact text "--list" counts.
bool WantsHeadless(int argc, char** argv)
{
    for (int I = 1; I < argc; ++I)
        if (qstrcmp(argv[I], "--list") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, since the platform plugin may read the runtime directory
    // while it starts.
    EnsureRuntimeDirectory();
    // --list needs no display; it must not wait for one either.
    if (WantsHeadless(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calvoro-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Calvoro host"));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral("Loads the Calvoro reports add-on into a small main window."));
    Parser.addHelpOption();
    const QCommandLineOption AddOnOpt(QStringLiteral("addon"), QStringLiteral("The add-on library (default: the installed one, else the one beside this program)."), QStringLiteral("FILE"), DefaultAddOn());
    const QCommandLineOption DataOpt(QStringLiteral("data"), QStringLiteral("The data directory."), QStringLiteral("DIR"), DefaultData());
    const QCommandLineOption KeyOpt(QStringLiteral("key"), QStringLiteral("The catalogue's registry key below HKEY_LOCAL_MACHINE, ending in a backslash."), QStringLiteral("PATH"), QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\"));
    const QCommandLineOption RegistryOpt(QStringLiteral("registry"), QStringLiteral("The registry file (sets CALVORO_REGISTRY)."), QStringLiteral("FILE"));
    const QCommandLineOption ListOpt(QStringLiteral("list"), QStringLiteral("Print the add-on's name and menu, then exit (no window)."));
    const QCommandLineOption ShotOpt(QStringLiteral("screenshot"), QStringLiteral("Open the add-on's menu, save a screenshot to FILE, then exit."), QStringLiteral("FILE"));
    Parser.addOptions({AddOnOpt, DataOpt, KeyOpt, RegistryOpt, ListOpt, ShotOpt});
    // Ends the process itself for --help or an unknown option, so the code below sees only valid
    // command lines.
    Parser.process(App);

    QTextStream Err(stderr);
    // Set before the add-on is loaded, so the library finds the variable from its first call on.
    if (Parser.isSet(RegistryOpt))
        qputenv("CALVORO_REGISTRY", QFile::encodeName(Parser.value(RegistryOpt)));
    const QString DataDir = Parser.value(DataOpt);

    // Declared outside the block below so that it outlives the window, whose callback and merged
    // menu both depend on the library.
    TAddOnLibrary AddOn;
    if (!AddOn.Load(Parser.value(AddOnOpt))) {
        Err << "calvoro-host: " << AddOn.Error() << Qt::endl;
        return 1;
    }

    // Run by a script, nobody is there to answer a message box: each one
    // says its text on stderr and is closed, and the run goes on.
    std::unique_ptr<TAutoAnswer> AutoAnswer;
    if (Parser.isSet(ListOpt) || Parser.isSet(ShotOpt))
        AutoAnswer = std::make_unique<TAutoAnswer>(Err);

    // The inner block makes sure the window is destroyed before AddOn.Unload() takes the library's
    // code out of memory.
    int Status = 0;
    {
        THostWindow Window;
        // The owner of the add-on's menu host form; freed before the add-on
        // is given its objects back.
        auto* AddOnOwner = new QObject(&Window);
        AddOnOwner->setObjectName(QStringLiteral("AddOnOwner"));

        // The add-on is initialised first, then given its catalogue key, then asked for its menu,
        // and only after that pointed at the data directory.
        AddOn.InitAddOnDLL(Handle<TScreen>(&App), Handle<TApplication>(&Window));
        // The UTF-8 bytes are a temporary that lives just until this call returns; the same holds
        // for the directory passed to TvnAddOnChangeDB.
        AddOn.TvnAddOnDLL(Parser.value(KeyOpt).toUtf8().constData());
        auto* Menu = reinterpret_cast<QMenuBar*>(AddOn.TvnAddOnMainForm(Handle<TComponent>(AddOnOwner)));
        AddOn.TvnAddOnChangeDB(DataDir.toUtf8().constData());
        // Copied into a QString at once, so the title and the listing do not depend on the
        // add-on's own buffer.
        const QString Name = QString::fromUtf8(AddOn.TvnAddOnGetName());

        Window.setWindowTitle(QStringLiteral("Calvoro host - %1").arg(Name));
        Window.SetDataDirectory(DataDir);
        Window.MergeMenu(Menu);
        // Repeats the two startup steps for a new folder: the add-on switches first, then the
        // label follows. The captured references hold because AddOn and Window both outlive the
        // event loop.
        Window.OnChangeDataDirectory = [&](const QString& Dir) {
            AddOn.TvnAddOnChangeDB(Dir.toUtf8().constData());
            Window.SetDataDirectory(Dir);
        };

        if (Parser.isSet(ListOpt)) {
            QTextStream Out(stdout);
            Out << Name << "\n";
            // A null menu is allowed: the listing then has the name alone, and MergeMenu returns
            // without doing anything.
            if (Menu)
                PrintMenu(Out, Menu->actions(), 0);
            Out.flush();
        } else {
            Window.show();
            if (Parser.isSet(ShotOpt)) {
                const QString Shot = Parser.value(ShotOpt);
                // Opens the menu of group 5 half a second after the start, leaving another second
                // for it to be drawn before the picture is taken at 1500 ms.
                QTimer::singleShot(500, &Window, [&] {
                    for (QAction* A : Window.menuBar()->actions())
                        if (A->menu() && A->property("GroupIndex").toInt() == 5)
                            Window.menuBar()->setActiveAction(A);
                });
                QTimer::singleShot(1500, &Window, [&] {
                    // Window 0 stands for the whole screen; an open menu is a window of its own
                    // and would be absent from a grab of the main window.
                    const QPixmap Pixmap = QGuiApplication::primaryScreen()->grabWindow(0);
                    if (!Pixmap.save(Shot)) {
                        Err << "calvoro-host: cannot write " << Shot << Qt::endl;
                        Status = 1;
                    }
                    QApplication::exit(Status);
                });
            }
            Status = App.exec();
        }
        // Deleting the owner also takes it off the window's list of children, so the window does
        // not free it again later.
        delete AddOnOwner;
        AddOn.ClearAddOnDLL();
    }
    AddOn.Unload();
    return Status;
}
