/*
 * Drives the add-on's exported functions through THostBridge as a host would and checks the
 * process-wide state they leave: the key path, the current application and screen objects, the
 * menu host form in FormRepBuilder and the database on it. HandOver makes the calls in the order
 * init, key path, main form; a test that needs a connection then calls TvnAddOnChangeDB, which
 * works on the form made last. Errors come back as message boxes, so a test announces the expected
 * text to Script before the failing call. Since the state is global, TearDown hands it back before
 * the host window is deleted.
 */
#include "TestApp.h"

#include "addon/DLLAddOn.h"
#include "addon/KV_MainRepBldr.h"
#include "addon/THostBridge.h"
#include "addon/TvnAddOn.h"
#include "designer/KV_RptDldr.h"
#include "platform/db/TQuery.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/db/TDatabase.h"
#include "platform/registry/AddOnKeyPath.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScriptedInteraction.h"

#include "support/QtPrinters.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// A query open on the database, on a one-row table written into Dir, to
// see the database close it.
void OpenQueryOn(TQuery& Query, const QString& Dir)
{
    // One two-byte Short field and one record holding 1: enough for the SELECT to have a row.
    TPxTableInfo Info;
    Info.Fields = {{QStringLiteral("Cod"), TPxFieldType::Short, 2}};
    PxWriteTable(Dir + QStringLiteral("/T.DB"), Info, {TPxRecord{1}});
    // The query finds its connection by this name, which belongs to the database of the menu host
    // form. HandOver and a ChangeDB to Dir must come first, or "T.DB" has no folder to be found
    // in.
    Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Query.SetSQLText(QStringLiteral("SELECT * FROM \"T.DB\""));
    Query.Open();
}

// A host as the exported functions see it: a main window, an owner object,
// the bridge's calls in the documented order.
class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called for its effect: Qt needs the application object before the first widget is
        // constructed.
        TestApp();
        Window = new QMainWindow;
        // A child of the window, so it goes with the window unless a test deletes it earlier; Qt
        // then takes it off the window's list of children.
        Owner = new QObject(Window);
    }
    void TearDown() override
    {
        // Comes before the window is deleted, because the add-on's application object refers to
        // it. Some tests have cleared already, so a second clear must be harmless; the IICC case
        // of HandOverSequence covers that.
        THostBridge::ClearAddOnDLL();
        delete Window;
        // The path is a global that outlives the fixture; emptied so that a later test cannot pass
        // on a value left here.
        AddOnKeyPath.clear();
    }
    void HandOver()
    {
        THostBridge::InitAddOnDLL(&TestApp(), Window);
        THostBridge::TvnAddOnDLL("SOFTWARE\\Calvoro\\Rapoarte\\");
        // Null when the call returns nothing or something other than a menu bar.
        Menu = qobject_cast<QMenuBar*>(THostBridge::TvnAddOnMainForm(Owner));
    }
    // Reads FormRepBuilder afresh on each call, so it follows the newest form. It must not be
    // called while there is none.
    TDatabase* Db() const { return FormRepBuilder->DatabaseCustomDB; }

    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
    QMainWindow* Window = nullptr;
    QObject* Owner = nullptr;
    QMenuBar* Menu = nullptr;
    // Two folders, so that a test can move the database from one to the other.
    QTemporaryDir Data1, Data2;
};

} // namespace

TEST_F(EntryPoints, NameIsCalvoroBeforeAndAfterEveryOtherCall)
{
    EXPECT_STREQ(THostBridge::TvnAddOnGetName(), "Calvoro");
    THostBridge::InitAddOnDLL(&TestApp(), Window);
    EXPECT_STREQ(THostBridge::TvnAddOnGetName(), "Calvoro");
    THostBridge::TvnAddOnDLL("SOFTWARE\\Calvoro\\Rapoarte\\");
    THostBridge::TvnAddOnMainForm(Owner);
    THostBridge::TvnAddOnChangeDB(Data1.path().toUtf8().constData());
    // Kept across ClearAddOnDLL for a comparison by address. EXPECT_STREQ compares characters, so
    // a name rebuilt in a new buffer would pass it; the last check would not.
    const char* Name = THostBridge::TvnAddOnGetName();
    EXPECT_STREQ(Name, "Calvoro");
    THostBridge::ClearAddOnDLL();
    EXPECT_STREQ(THostBridge::TvnAddOnGetName(), "Calvoro");
    EXPECT_EQ(THostBridge::TvnAddOnGetName(), Name); // the same text, kept for the library's life
}

TEST_F(EntryPoints, MenuHostFormHasTheReportsMenu)
{
    HandOver();
    ASSERT_NE(FormRepBuilder, nullptr);
    EXPECT_EQ(FormRepBuilder->ClassName(), QStringLiteral("TFormRepBuilder"));
    EXPECT_FALSE(FormRepBuilder->isVisible());
    ASSERT_NE(Menu, nullptr);
    // The host is given the form's own bar, not a copy, so what it merges are the form's live
    // actions.
    EXPECT_EQ(Menu, FormRepBuilder->MenuExt->MenuBar());
    ASSERT_EQ(Menu->actions().size(), 1);
    QAction* Rapoarte = Menu->actions().first();
    EXPECT_EQ(Rapoarte->text(), QStringLiteral("&Rapoarte"));
    EXPECT_EQ(Rapoarte->objectName(), QStringLiteral("MenRap"));
    // A missing property reads as 0 through toInt(), so 5 here and 6 below also show that the
    // property was set.
    EXPECT_EQ(Rapoarte->property("GroupIndex").toInt(), 5);
    ASSERT_NE(Rapoarte->menu(), nullptr);
    QStringList Items;
    // Each entry is flattened to "name text group", with "-" for a separator: N1 becomes "N1 - 6".
    // One comparison then covers order, names, texts and groups.
    for (QAction* A : Rapoarte->menu()->actions())
        Items << QStringLiteral("%1 %2 %3")
                     .arg(A->objectName(), A->isSeparator() ? QStringLiteral("-") : A->text())
                     .arg(A->property("GroupIndex").toInt());
    EXPECT_EQ(Items, QStringList({"N1 - 6", "Additionale1 Additionale 6", "BuildNew Raport NOU 6"}));

    EXPECT_EQ(Db()->Name(), QStringLiteral("DatabaseCustomDB"));
    EXPECT_EQ(Db()->DatabaseName(), QStringLiteral("CustomRepDB"));
    EXPECT_EQ(Db()->DriverName(), QStringLiteral("STANDARD"));
    EXPECT_EQ(Db()->SessionName(), QStringLiteral("Default"));
    // Making the form registers the database under its name but opens nothing; connecting waits
    // for TvnAddOnChangeDB.
    EXPECT_FALSE(Db()->Connected());
    EXPECT_EQ(TSession::Default().FindDatabase(QStringLiteral("CustomRepDB")), Db());
}

TEST_F(EntryPoints, KeyPathIsCopiedUnchanged)
{
    // A buffer of its own instead of a literal, so that it can be changed after the call. It is
    // not shared, so the write to its first byte happens in place, and a kept pointer would now
    // read "XOFTWARE".
    QByteArray HostText("SOFTWARE\\Calvoro\\Rapoarte\\");
    THostBridge::TvnAddOnDLL(HostText.constData());
    HostText[0] = 'X'; // the host's buffer is its own
    EXPECT_EQ(AddOnKeyPath, QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\"));
    THostBridge::TvnAddOnDLL("Fără\\separator");
    EXPECT_EQ(AddOnKeyPath, QStringLiteral("Fără\\separator")); // UTF-8, nothing added
}

TEST_F(EntryPoints, AddTablesChangesNothing)
{
    HandOver();
    THostBridge::TvnAddOnChangeDB(Data1.path().toUtf8().constData());
    // Pointers are recorded as numbers, so an object replaced by an identical one would still show
    // as a difference.
    const auto State = [&] {
        return QStringList{AddOnKeyPath, QString::number(quintptr(FormRepBuilder)), QString::number(quintptr(Application())),
                           QString::number(quintptr(Screen())), Db()->Params().join('|'),
                           QString::number(Db()->Connected()), QString::number(Menu->actions().size()),
                           QString::number(Screen()->Cursor())};
    };
    const QStringList Before = State();
    // Both ends of the int range and the values around zero, to show that the argument has no
    // influence.
    for (int Value : {INT_MIN, -1, 0, 1, 42, INT_MAX})
        THostBridge::TvnAddOnAddTables(Value);
    EXPECT_EQ(State(), Before);
}

TEST_F(EntryPoints, SecondChangeDBClosesTheFirstConnection)
{
    HandOver();
    THostBridge::TvnAddOnChangeDB(Data1.path().toUtf8().constData());
    ASSERT_TRUE(Db()->Connected());
    TQuery Query;
    // The open query is the witness: Connected() is true before and after the second call, so it
    // alone cannot tell a reconnect from a connection left as it was.
    OpenQueryOn(Query, Data1.path());
    ASSERT_TRUE(Query.Active());
    THostBridge::TvnAddOnChangeDB(Data2.path().toUtf8().constData());
    EXPECT_FALSE(Query.Active());
    EXPECT_TRUE(Db()->Connected());
    // A list of exactly one entry: the second PATH replaces the first and is not added to it.
    EXPECT_EQ(Db()->Params(), QStringList(QStringLiteral("PATH=") + Data2.path()));
    EXPECT_EQ(Db()->Directory(), Data2.path());
    EXPECT_EQ(Db()->AliasName(), QString());
}

struct TDirectoryCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* Name;
    const char* Suffix;  // appended to an existing directory
    bool Connects;
};

class ChangeDBDirectory : public EntryPoints, public ::testing::WithParamInterface<TDirectoryCase> {};

TEST_P(ChangeDBDirectory, IsUsedVerbatim)
{
    HandOver();
    // Plain joining, without cleaning the path. With the suffix "\", a folder /tmp/a gives
    // "/tmp/a\", which on this platform is a different name and does not exist.
    const QString Dir = Data1.path() + QString::fromLatin1(GetParam().Suffix);
    if (!GetParam().Connects)
        Script.ExpectMessage(QStringLiteral("Database CustomRepDB: directory '%1' does not exist").arg(Dir)).OfType(mtError);
    THostBridge::TvnAddOnChangeDB(Dir.toUtf8().constData());
    // Holds in the failing case too: PATH is stored as given whether or not the connection opens.
    EXPECT_EQ(Db()->Params(), QStringList(QStringLiteral("PATH=") + Dir));
    EXPECT_EQ(Db()->Connected(), GetParam().Connects);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeDBDirectory,
                         ::testing::Values(TDirectoryCase{"NoTrailingSeparator", "", true},
                                           TDirectoryCase{"TrailingSlash", "/", true},
                                           // a Windows path kept as given; no such folder here
                                           TDirectoryCase{"TrailingBackslash", "\\", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(EntryPoints, MissingDirectoryIsReportedAndLeftDisconnected)
{
    HandOver();
    // Connects to a good folder first, so that the checks below show a failed change dropping the
    // old connection instead of keeping it.
    THostBridge::TvnAddOnChangeDB(Data1.path().toUtf8().constData());
    Script.ExpectMessage(QStringLiteral("Database CustomRepDB: directory '/nonexistent/calvoro' does not exist"))
        .OfType(mtError);
    THostBridge::TvnAddOnChangeDB("/nonexistent/calvoro");
    EXPECT_FALSE(Db()->Connected());
    EXPECT_EQ(Db()->Params(), QStringList(QStringLiteral("PATH=/nonexistent/calvoro")));
}

TEST_F(EntryPoints, ErrorBoxOpensOverTheHostWindow)
{
    HandOver();
    EXPECT_EQ(Application()->MainWindow(), Window);
    EXPECT_EQ(Screen()->Handle(), &TestApp());
}

TEST_F(EntryPoints, ChangeDBBeforeAnyMenuIsReported)
{
    // Init alone, without TvnAddOnMainForm, so there is no form and no database. The message is
    // about the missing menu, not about whether '/d' exists.
    THostBridge::InitAddOnDLL(&TestApp(), Window);
    Script.ExpectMessage(QStringLiteral("The reports menu does not exist yet: the data directory '/d' cannot be used"));
    THostBridge::TvnAddOnChangeDB("/d");
}

TEST_F(EntryPoints, ChangeDBActsOnTheNewestMenuHostForm)
{
    HandOver();
    TFormRepBuilder* First = FormRepBuilder;
    // An owner of its own, so that the second form can be deleted alone. It hangs under the window
    // too, which frees it if an assertion ends the test early.
    auto* SecondOwner = new QObject(Window);
    THostBridge::TvnAddOnMainForm(SecondOwner);
    ASSERT_NE(FormRepBuilder, First);
    THostBridge::TvnAddOnChangeDB(Data1.path().toUtf8().constData());
    EXPECT_TRUE(FormRepBuilder->DatabaseCustomDB->Connected());
    EXPECT_FALSE(First->DatabaseCustomDB->Connected());
    EXPECT_TRUE(First->DatabaseCustomDB->Params().isEmpty());
    delete SecondOwner; // the newest form goes with its owner
    // The global becomes null; it does not fall back to the older form, although that one is still
    // alive.
    EXPECT_EQ(FormRepBuilder, nullptr);
    EXPECT_EQ(First->Name(), QStringLiteral("FormRepBuilder")); // the older one lives on
}

TEST_F(EntryPoints, MenuHostFormGoesWithItsOwner)
{
    HandOver();
    // Menu is a plain pointer and dangles once the owner is gone; the QPointer turns null and can
    // be tested.
    QPointer<QMenuBar> Bar = Menu;
    delete Owner;
    EXPECT_EQ(FormRepBuilder, nullptr);
    EXPECT_TRUE(Bar.isNull());
}

TEST_F(EntryPoints, ClearAddOnDLLGivesTheOwnObjectsBackAndFreesWhatIsLeft)
{
    TApplication* OwnApp = Application();
    TScreen* OwnScr = Screen();
    HandOver();
    EXPECT_NE(Application(), OwnApp);
    EXPECT_NE(Screen(), OwnScr);
    QPointer<QMenuBar> Bar = Menu;
    // Owner is still alive here, so it is this call that frees the form and its menu bar, not the
    // owner's deletion.
    THostBridge::ClearAddOnDLL();
    EXPECT_EQ(Application(), OwnApp);
    EXPECT_EQ(Screen(), OwnScr);
    EXPECT_EQ(OwnApp, OwnApplication());
    EXPECT_EQ(OwnScr, OwnScreen());
    // no object of the add-on outlives the hand-back: the library may go
    EXPECT_EQ(FormRepBuilder, nullptr);
    EXPECT_TRUE(Bar.isNull());
}

struct THandOverCase {
    const char* Name;
    const char* Calls; // I: InitAddOnDLL with a new host window, C: ClearAddOnDLL
};

class HandOverSequence : public EntryPoints, public ::testing::WithParamInterface<THandOverCase> {};

TEST_P(HandOverSequence, LeavesTheOwnObjectsCurrentAndErrorsReported)
{
    // Keeps all the windows of the sequence alive until the test ends. Growing the vector moves
    // the smart pointers, not the windows, so the addresses handed over stay valid.
    std::vector<std::unique_ptr<QMainWindow>> Windows;
    for (const char* C = GetParam().Calls; *C; ++C) {
        if (*C == 'I') {
            Windows.push_back(std::make_unique<QMainWindow>());
            THostBridge::InitAddOnDLL(&TestApp(), Windows.back().get());
            // the newest host's window carries the add-on's windows
            EXPECT_EQ(Application()->MainWindow(), Windows.back().get());
        } else {
            THostBridge::ClearAddOnDLL();
        }
    }
    // Inits do not nest: after "IIIC" one clear leads straight back to the add-on's own objects,
    // not to those of the second init.
    EXPECT_EQ(Application(), OwnApplication());
    EXPECT_EQ(Screen(), OwnScreen());
    // the next entry point that fails shows its error through the current
    // application object
    Script.ExpectMessage(QStringLiteral("The reports menu does not exist yet: the data directory '/d' cannot be used"))
        .OfType(mtError);
    THostBridge::TvnAddOnChangeDB("/d");
}

// Each string ends in C, so the own objects are expected back in each case, including "C" with no
// init before it.
INSTANTIATE_TEST_SUITE_P(Cases, HandOverSequence,
                         ::testing::Values(THandOverCase{"Once", "IC"},
                                           // a host that initialises again before giving back
                                           THandOverCase{"Twice", "IIC"},
                                           THandOverCase{"ThreeTimes", "IIIC"},
                                           // handed over and back twice
                                           THandOverCase{"TwoRounds", "ICIC"},
                                           THandOverCase{"ClearedTwice", "IICC"},
                                           THandOverCase{"ClearedWithoutInit", "C"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DLLAddOn, ClearMakesTheObjectsBeforeInitCurrentAgain)
{
    TScreen HostScreen;
    TApplication HostApp;
    TScreen* Before = Screen();
    TApplication* BeforeApp = Application();
    // Both objects live on this function's stack, so the clear below must run before it returns,
    // or the globals would point at dead objects.
    DLLAddOn::InitAddOnDLL(&HostScreen, &HostApp);
    EXPECT_EQ(Screen(), &HostScreen);
    EXPECT_EQ(Application(), &HostApp);
    DLLAddOn::ClearAddOnDLL();
    EXPECT_EQ(Screen(), Before);
    EXPECT_EQ(Application(), BeforeApp);
}

TEST_F(EntryPoints, MenuCommandsRunFromTheEventLoop)
{
    HandOver();
    // The designer reads its catalogue directory from a registry of the test's own.
    QTemporaryDir Registry;
    const QByteArray SavedRegistry = qgetenv("CALVORO_REGISTRY");
    // Set before the commands run, since the designer looks up its registry while it opens.
    qputenv("CALVORO_REGISTRY", Registry.filePath(QStringLiteral("registry.reg")).toUtf8());
    Script.ExpectForm(QStringLiteral("TFormSelectare"), [](TForm& F) { F.SetModalResult(mrCancel); });
    Script.ExpectForm(QStringLiteral("TFormRepBldr"), [](TForm& F) {
        EXPECT_EQ(F.Owner(), FormRepBuilder);
        EXPECT_EQ(DesignerKeyPath, QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\"));
        QTest::mouseClick(F.findChild<QPushButton*>(QStringLiteral("BitBtnDone")), Qt::LeftButton);
    });
    // Triggering only queues the command. Both windows open inside processEvents, in the order of
    // the two triggers, which is the order Script expects.
    FormRepBuilder->Additionale1->Action()->trigger();
    FormRepBuilder->BuildNew->Action()->trigger();
    QCoreApplication::processEvents();
    Script.Verify();
    qputenv("CALVORO_REGISTRY", SavedRegistry);
}
