// The report list window on a registry file of its own and definitions
// written by the persistence manager in a temporary folder.
#include "storage/KV_SelectR.h"
#include "storage/TPersistenceManager.h"

#include "platform/registry/TRegistry.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the report list window by clicking its buttons, then checks the list, the registry
// entries, the modal result and the definition files. SetUp points CALVORO_REGISTRY at a file in
// the test's own temporary folder before the form is made, so one test's entries do not reach
// another. A test writes definitions, registers them, calls FillReportList, selects an entry and
// clicks. The answer to a message or file dialog has to be queued in Script before the click that
// brings it up.
const QString Key = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");

// A file that cannot be opened gives a marker text instead of empty bytes, so a lost file is not
// mistaken for an empty one.
QByteArray Bytes(const QString& APath)
{
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

class SelectR : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        RegFile = Dir.filePath(QStringLiteral("registry.reg"));
        qputenv("CALVORO_REGISTRY", QFile::encodeName(RegFile));
        RegisterReportClasses();
        Form = new TFormSelectare;
        // The key is set after construction, so a test calls FillReportList itself once its
        // entries are registered.
        Form->KeyPath = Key;
    }
    void TearDown() override
    {
        // The form goes first, while the variable still names this test's registry file; Dir
        // removes the folder later, when the fixture is destroyed.
        delete Form;
        qunsetenv("CALVORO_REGISTRY");
    }

    // A definition holding only "TheReport".
    QString Definition(const QString& AFile, const QString& ATitle, TPrinterOrientation AOrientation = poPortrait)
    {
        const QString Path = Dir.filePath(AFile);
        TPersistenceManager Manager(Path);
        TQuickRep Report;
        Report.SetName(QStringLiteral("QuickRepTmpl"));
        Report.ReportTitle = ATitle;
        Report.Page.SetOrientation(AOrientation);
        Manager.PutObject(QStringLiteral("TheReport"), Report);
        // Closed before the path is handed out, so the form and Bytes find a finished file.
        Manager.Close();
        return Path;
    }
    QString TextFile(const QString& AFile, const QByteArray& AText)
    {
        const QString Path = Dir.filePath(AFile);
        QFile F(Path);
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns a QString.
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(AText);
        return Path;
    }
    QStringList Items() const
    {
        QStringList L;
        for (int I = 0; I < Form->ListBoxQryDef->count(); ++I)
            L << Form->ListBoxQryDef->item(I)->text();
        return L;
    }
    void Select(const QString& AName)
    {
        const auto Found = Form->ListBoxQryDef->findItems(AName, Qt::MatchExactly);
        // Guards the first() below against an empty result. A failure leaves only Select, and the
        // calling test runs on.
        ASSERT_EQ(Found.size(), 1) << AName.toStdString();
        Form->ListBoxQryDef->setCurrentItem(Found.first());
    }
    // Finds the button by its object name. The click is handled before mouseClick returns, so the
    // effects can be checked on the next line.
    void Click(const char* AButton) { QTest::mouseClick(Form->findChild<QPushButton*>(QLatin1String(AButton)), Qt::LeftButton); }

    QTemporaryDir Dir;
    QString RegFile;
    // What the script reports as wrong becomes a failure of the running test.
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
    // Stays null if SetUp stops early; TearDown still runs then, and deleting null does nothing.
    TFormSelectare* Form = nullptr;
};

TEST_F(SelectR, WindowHasItsControlsAndTexts)
{
    EXPECT_EQ(Form->Caption(), QStringLiteral("Selectare Rapoarte Predefinite"));
    EXPECT_EQ(Form->size(), QSize(417, 244));
    struct {
        const char* Name;
        const char* Text;
        QRect Geometry;
    } const Buttons[] = {
        {"BitBtnAppend", "&Adauga", {8, 168, 81, 25}},
        {"BitBtnRemove", "&Sterge", {96, 168, 81, 25}},
        {"BitBtnCancel", "&Renunta", {216, 168, 81, 25}},
        {"BitBtnOK", "&Lanseaza", {304, 168, 81, 25}},
    };
    for (const auto& B : Buttons) {
        auto* Button = Form->findChild<QPushButton*>(QLatin1String(B.Name));
        ASSERT_TRUE(Button) << B.Name;
        EXPECT_EQ(Button->text(), QLatin1String(B.Text));
        EXPECT_EQ(Button->geometry(), B.Geometry) << B.Name;
    }
    // The list spans 8 to 385 across, the same right edge as the last button (304 + 81), and ends
    // at 160, 8 above the button row.
    EXPECT_EQ(Form->ListBoxQryDef->geometry(), QRect(8, 16, 377, 144));
    EXPECT_EQ(Form->OpenDialog1->Title(), QStringLiteral("Selectati Configurare Raport!"));
    EXPECT_EQ(Form->OpenDialog1->Filter(), QStringLiteral("Definitie raport|*.rpt"));
    EXPECT_EQ(Form->Orientation, 0);
}

TEST_F(SelectR, ListShowsTheSubkeysOnlyAndMakesAMissingKey)
{
    Form->FillReportList();
    EXPECT_TRUE(Items().isEmpty());
    {
        TRegistry Reg;
        EXPECT_TRUE(Reg.KeyExists(QStringLiteral("\\") + Key)); // made, empty
        ASSERT_TRUE(Reg.OpenKey(Key, false));
        // It would turn up as an item if the list took values as well as subkeys.
        Reg.WriteString(QStringLiteral("Database Lovation"), Dir.path()); // a value of the key itself
    }
    Form->RegisterReport(QStringLiteral("Vanzari"), QStringLiteral("/x/v.rpt"));
    Form->RegisterReport(QStringLiteral("agenti"), QStringLiteral("/x/a.rpt"));
    Form->FillReportList();
    // Sorted without regard to case: by character code "V" comes before "a", and the order would
    // be reversed.
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("agenti"), QStringLiteral("Vanzari")}));
    EXPECT_EQ(ReadReportDef(Key, QStringLiteral("Vanzari")), QStringLiteral("/x/v.rpt"));
}

TEST_F(SelectR, LaunchWithNothingSelectedKeepsTheWindowOpen)
{
    // The entry is a good one, so the message can only come from the missing selection.
    Form->RegisterReport(QStringLiteral("Clienti"), Definition(QStringLiteral("c.rpt"), QStringLiteral("Clienti")));
    Form->FillReportList();
    Script.ExpectMessage(QStringLiteral("Nu ati selectat nimic..."));
    Click("BitBtnOK");
    EXPECT_EQ(Form->ModalResult(), mrNone);
}

TEST_F(SelectR, LaunchTakesTheOrientationAndLeavesTheFileAsItIs)
{
    const QString Path = Definition(QStringLiteral("f.rpt"), QStringLiteral("Facturi"), poLandscape);
    const QByteArray Before = Bytes(Path);
    Form->RegisterReport(QStringLiteral("Facturi"), Path);
    Form->FillReportList();
    Select(QStringLiteral("Facturi"));
    Click("BitBtnOK");
    EXPECT_EQ(Form->ModalResult(), mrYes);
    // Landscape gives 1. A portrait report would prove nothing here, as Orientation already starts
    // at 0.
    EXPECT_EQ(Form->Orientation, 1);
    EXPECT_EQ(Bytes(Path), Before);
}

// Entries that do not lead to a report: the message, the window still
// closes with Yes, the orientation keeps its value, and no file is made.
struct TUnauthorised {
    const char* Name;
    const char* File;  // nullptr: the entry has no "ReportDef"
    const char* Bytes; // nullptr: the file does not exist
};
// SelectR already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SelectRUnauthorised : public SelectR, public ::testing::WithParamInterface<TUnauthorised> {};

TEST_P(SelectRUnauthorised, SaysSoAndClosesWithYes)
{
    const TUnauthorised& C = GetParam();
    QString Path;
    if (C.File) {
        Path = Dir.filePath(QLatin1String(C.File));
        if (C.Bytes)
            TextFile(QLatin1String(C.File), C.Bytes);
        // With File set but Bytes null, the entry points to a path where nothing exists.
        Form->RegisterReport(QStringLiteral("Raport"), Path);
    } else {
        TRegistry Reg;
        // Creates the subkey alone, which is enough for it to be listed. Key ends in a backslash,
        // so the entry's name can be appended directly.
        ASSERT_TRUE(Reg.OpenKey(Key + QStringLiteral("Raport"), true));
    }
    Form->FillReportList();
    // Not the starting value 0, so a reset during the launch would be noticed.
    Form->Orientation = 1;
    Select(QStringLiteral("Raport"));
    Script.ExpectMessage(QStringLiteral("Raport Neautorizat!"));
    Click("BitBtnOK");
    EXPECT_EQ(Form->ModalResult(), mrYes);
    EXPECT_EQ(Form->Orientation, 1);
    if (C.File && !C.Bytes) {
        EXPECT_FALSE(QFile::exists(Path)); // a vanished definition is not made again, empty
    }
    if (C.File && C.Bytes) {
        EXPECT_EQ(Bytes(Path), QByteArray(C.Bytes));
    }
    // Looks in the working folder, not in Dir: a failed launch must not leave this file there
    // either.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("noname.cfg"))));
}

INSTANTIATE_TEST_SUITE_P(Entries, SelectRUnauthorised,
                         ::testing::Values(TUnauthorised{"NoReportDef", nullptr, nullptr},
                                           TUnauthorised{"FileGone", "gone.rpt", nullptr},
                                           // a definition without "TheReport"
                                           TUnauthorised{"NoReportSection", "q.rpt",
                                                         "TORVANE RESOURCE START\r\nTheQuery\r\nobject Q: TGenericComponent\r\nend\r\nTORVANE RESOURCE END\r\n"},
                                           TUnauthorised{"NotADefinition", "notes.rpt", "just some notes\n"}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST_F(SelectR, AddRegistersEachFileUnderItsTitleAndSkipsABadOne)
{
    const QString A = Definition(QStringLiteral("a.rpt"), QStringLiteral("Clienti"));
    // Placed between two good files, so stopping at the first failure would lose Facturi.
    const QString Bad = TextFile(QStringLiteral("bad.rpt"), "nothing here\n");
    const QString B = Definition(QStringLiteral("b.rpt"), QStringLiteral("Facturi"), poLandscape);
    Script.ExpectOpenFile().Check([](const TFileRequest& R) { EXPECT_TRUE(R.Options & ofAllowMultiSelect); })
        .Answer(QStringList{A, Bad, B});
    Script.ExpectMessage(QStringLiteral("Raport Neautorizat!"));
    Click("BitBtnAppend");
    // No FillReportList here: the button refreshes the list itself.
    EXPECT_EQ(Items(), (QStringList{QStringLiteral("Clienti"), QStringLiteral("Facturi")}));
    EXPECT_EQ(ReadReportDef(Key, QStringLiteral("Facturi")), B);
    EXPECT_EQ(Bytes(Bad), QByteArray("nothing here\n"));
}

TEST_F(SelectR, AddingTheSameTitleTwiceKeepsOneEntryForTheLastFile)
{
    const QString A = Definition(QStringLiteral("a.rpt"), QStringLiteral("Clienti"));
    const QString B = Definition(QStringLiteral("b.rpt"), QStringLiteral("Clienti"));
    // The same file twice in one answer; the second round then brings another file with the same
    // title. The title names the entry, so the later path replaces the earlier one.
    Script.ExpectOpenFile().Answer(QStringList{A, A});
    Click("BitBtnAppend");
    EXPECT_EQ(Items(), QStringList{QStringLiteral("Clienti")});
    Script.ExpectOpenFile().Answer(QStringList{B});
    Click("BitBtnAppend");
    EXPECT_EQ(Items(), QStringList{QStringLiteral("Clienti")});
    EXPECT_EQ(ReadReportDef(Key, QStringLiteral("Clienti")), B);
}

TEST_F(SelectR, AddCancelledAddsNothing)
{
    Script.ExpectOpenFile().Cancel();
    Click("BitBtnAppend");
    EXPECT_TRUE(Items().isEmpty());
}

TEST_F(SelectR, RemoveAsksAndLeavesTheFile)
{
    const QString A = Definition(QStringLiteral("a.rpt"), QStringLiteral("Clienti"));
    Form->RegisterReport(QStringLiteral("Clienti"), A);
    Form->FillReportList();
    Select(QStringLiteral("Clienti"));
    Script.ExpectMessage(QStringLiteral("Sigur vreti sa stergeti")).OfType(mtInformation).Answer(mrCancel);
    Click("BitBtnRemove");
    EXPECT_EQ(Items(), QStringList{QStringLiteral("Clienti")});

    // The entry is not selected again: its selection has to outlast the cancelled question.
    Script.ExpectMessage(QStringLiteral("Sigur vreti sa stergeti")).Answer(mrYes);
    Click("BitBtnRemove");
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_TRUE(ReadReportDef(Key, QStringLiteral("Clienti")).isEmpty());
    // Only the registry entry goes; the definition stays on disk.
    EXPECT_TRUE(QFile::exists(A));
}

TEST_F(SelectR, RemoveWithNothingSelectedDeletesNothing)
{
    Form->RegisterReport(QStringLiteral("Clienti"), QStringLiteral("/x/c.rpt"));
    Form->FillReportList();
    Form->ListBoxQryDef->clearSelection();
    // The question comes even with nothing selected, so it must be queued, and a Yes still removes
    // nothing.
    Script.ExpectMessage(QStringLiteral("Sigur vreti sa stergeti")).Answer(mrYes);
    Click("BitBtnRemove");
    EXPECT_EQ(Items(), QStringList{QStringLiteral("Clienti")});
}

} // namespace
