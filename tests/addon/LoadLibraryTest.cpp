// The built add-on loaded by path and driven through its exported names,
// as a host does; this test links no layer of the add-on.
#include "TestApp.h"

#include "calvoro/addon.h"

#include <QAction>
#include <QLibrary>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
template <class T> T Entry(QLibrary& ALibrary, const char* AName)
{
    return reinterpret_cast<T>(ALibrary.resolve(AName));
}

template <class T> T* Handle(QObject* AObject) { return reinterpret_cast<T*>(AObject); }
} // namespace

TEST(AddOnLibrary, LoadsAndRunsAsAHostDrivesIt)
{
    TestApp();
    QLibrary Library(QStringLiteral(CALVORO_ADDON_FILE));
    ASSERT_TRUE(Library.load()) << Library.errorString().toStdString();
    auto Init = Entry<TInitAddOnDLLProc>(Library, "InitAddOnDLL");
    auto Clear = Entry<TClearAddOnDLLProc>(Library, "ClearAddOnDLL");
    auto KeyPath = Entry<TTvnAddOnDLLProc>(Library, "TvnAddOnDLL");
    auto MainForm = Entry<TTvnAddOnMainFormProc>(Library, "TvnAddOnMainForm");
    auto AddTables = Entry<TTvnAddOnAddTablesProc>(Library, "TvnAddOnAddTables");
    auto GetName = Entry<TTvnAddOnGetNameProc>(Library, "TvnAddOnGetName");
    auto ChangeDB = Entry<TTvnAddOnChangeDBProc>(Library, "TvnAddOnChangeDB");
    ASSERT_TRUE(Init && Clear && KeyPath && MainForm && AddTables && GetName && ChangeDB);
    EXPECT_EQ(Library.resolve("CalvoroLibraryInit"), nullptr); // internal names stay inside

    EXPECT_STREQ(GetName(), "Calvoro");
    {
        QMainWindow Window;
        auto* Owner = new QObject(&Window);
        QTemporaryDir Data;
        Init(Handle<TScreen>(&TestApp()), Handle<TApplication>(&Window));
        KeyPath("SOFTWARE\\Calvoro\\Rapoarte\\");
        auto* Menu = reinterpret_cast<QMenuBar*>(MainForm(Handle<TComponent>(Owner)));
        ASSERT_NE(Menu, nullptr);
        ChangeDB(Data.path().toUtf8().constData());
        AddTables(7);
        EXPECT_STREQ(GetName(), "Calvoro");

        ASSERT_EQ(Menu->actions().size(), 1);
        QAction* Rapoarte = Menu->actions().first();
        EXPECT_EQ(Rapoarte->text().toStdString(), "&Rapoarte");
        EXPECT_EQ(Rapoarte->property("GroupIndex").toInt(), 5);
        ASSERT_NE(Rapoarte->menu(), nullptr);
        const QList<QAction*> Items = Rapoarte->menu()->actions();
        ASSERT_EQ(Items.size(), 3);
        EXPECT_TRUE(Items[0]->isSeparator());
        EXPECT_EQ(Items[1]->text().toStdString(), "Additionale");
        EXPECT_EQ(Items[2]->text().toStdString(), "Raport NOU");

        // merged into the host's bar, and gone from it with the owner
        Window.menuBar()->addAction(Rapoarte);
        QPointer<QAction> Merged = Rapoarte;
        delete Owner;
        EXPECT_TRUE(Merged.isNull());
        EXPECT_TRUE(Window.menuBar()->actions().isEmpty());
        Clear();
    }
    EXPECT_TRUE(Library.unload());
}

// A host that hands its objects over twice before giving them back: the
// add-on's own objects must come back, not the first host object, which
// the library freed when the second came.
TEST(AddOnLibrary, HandedOverTwiceThenBackStillShowsErrors)
{
    TestApp();
    QLibrary Library(QStringLiteral(CALVORO_ADDON_FILE));
    ASSERT_TRUE(Library.load()) << Library.errorString().toStdString();
    auto Init = Entry<TInitAddOnDLLProc>(Library, "InitAddOnDLL");
    auto Clear = Entry<TClearAddOnDLLProc>(Library, "ClearAddOnDLL");
    auto ChangeDB = Entry<TTvnAddOnChangeDBProc>(Library, "TvnAddOnChangeDB");
    ASSERT_TRUE(Init && Clear && ChangeDB);
    {
        QMainWindow First, Second;
        Init(Handle<TScreen>(&TestApp()), Handle<TApplication>(&First));
        Init(Handle<TScreen>(&TestApp()), Handle<TApplication>(&Second));
        Clear();
    }
    // no menu host form: an error, shown by the current application object
    // (offscreen, on stderr)
    testing::internal::CaptureStderr();
    ChangeDB("/nonexistent/calvoro");
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_NE(Err.find("The reports menu does not exist yet: the data directory '/nonexistent/calvoro' cannot be used"),
              std::string::npos)
        << Err;
    Library.unload();
}

TEST(AddOnLibrary, EntryPointsLookedUpByNameOnly)
{
    QLibrary Library(QStringLiteral(CALVORO_ADDON_FILE));
    ASSERT_TRUE(Library.load()) << Library.errorString().toStdString();
    EXPECT_EQ(Library.resolve("TvnAddOnNoSuchEntry"), nullptr);
    // the error display and forms are not reachable by the host
    EXPECT_EQ(Library.resolve("_Z11Applicationv"), nullptr);
    Library.unload();
}
