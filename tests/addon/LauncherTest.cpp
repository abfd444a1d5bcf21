// "Additionale" from the host's menu to the printed or previewed report: a
// host window handed over through the entry points, a registry file of its
// own holding the demo reports, the demo data, the fake printer and the
// scripted interaction service answering every window as a user would.
#include "TestApp.h"
#include "printing/TPrintingFixture.h"

#include "addon/KV_MainRepBldr.h"
#include "addon/THostBridge.h"
#include "runner/Datedlg.h"
#include "runner/KV_CommRep.h"
#include "runner/TDateEdit.h"
#include "storage/KV_SelectR.h"
#include "storage/TPersistenceManager.h"

#include "platform/db/TDbClasses.h"
#include "platform/db/TQuery.h"
#include "platform/registry/TRegistry.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRExportFilter.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQuickRep.h"
#include "platform/reportout/TQRPreview.h"
#include "platform/ui/TMenuItem.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// The trailing backslash matters: an entry's key is made by appending its name, as in Key + "Fara
// definitie".
const QString Key = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");
const QString DataDir = QStringLiteral(CALVORO_BINARY_DIR "/examples/data");
// The built demo reports serve as a source to copy from; a run writes back into the definition it
// uses, so the tests do not work on these.
const QString ReportsDir = QStringLiteral(CALVORO_BINARY_DIR "/examples/reports");

// These must equal the titles inside the demo definitions, because SetUp registers each report
// under the title it reads from the file.
const QString Facturi = QStringLiteral("Facturile clientilor unui judet intr-o perioada");
const QString Lista = QStringLiteral("Lista clientilor");
const QString Plafon = QStringLiteral("Plafonul de credit al clientilor");

QByteArray Bytes(const QString& APath)
{
    // The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
    // with real content fails visibly.
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

QString RunTool(const QStringList& AArgs, int* AStatus = nullptr)
{
    QProcess P;
    // Runs the command-line program from the build folder and waits up to a minute. The result
    // holds all of standard output first and then standard error, so the two are not interleaved
    // as they were written.
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), AArgs);
    P.waitForFinished(60000);
    if (AStatus)
        *AStatus = P.exitCode();
    return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
}

QString Pdf(const char* ATool, const QStringList& AArgs)
{
    QProcess P;
    // Only standard output is returned; what the tool complains about on standard error does not
    // mix with the text that is searched.
    P.start(QLatin1String(ATool), AArgs);
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput());
}

bool HavePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty();
}

// A made file's text with the date and time the report was made in its place.
QString WithoutPrintTime(const QByteArray& AText)
{
    // Needs a date and a time together: "06/03/2024 14:05:09" matches, while the bare invoice date
    // "06/03/2024" does not and stays in the comparison.
    static const QRegularExpression Time(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    QString Text = QString::fromUtf8(AText);
    // Exactly one stamp is required. None would mean the wrong or a missing file; two would mean
    // that replacing them hides other data.
    EXPECT_EQ(Text.count(Time), 1) << AText.toStdString();
    return Text.replace(Time, QStringLiteral("<made at>"));
}

// The save dialog's index of the CSV export filter.
int CsvFilterIndex()
{
    const auto& Filters = TQRExportFilterLibrary::Instance().Filters();
    // The index is counted as the built-in save types up to Png, then the registered filters in
    // library order. The first filter therefore has the value of Png plus 1, the second plus 2; -1
    // means that no CSV filter is registered.
    for (int I = 0; I < Filters.size(); ++I)
        if (Filters[I].Extension.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            return int(TQRSaveType::Png) + 1 + I;
    return -1;
}

QStringList PageTexts(const TQRPage& APage)
{
    // Keeps the order in which the page holds its texts; the row check in the preview test relies
    // on neighbouring cells being neighbours here.
    QStringList Texts;
    for (const TQRPageText& T : APage.Texts)
        Texts.append(T.Text);
    return Texts;
}

// A host as a host application is: its window, the entry points called in
// the documented order, the menu merged; the demo reports copied into a
// folder of the test and registered in the test's registry file.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(Dir.isValid());
        // Set before anything touches the registry, so that the entries registered below land in
        // the test's folder. The path is encoded as a file name, since that is what the variable
        // holds.
        qputenv("CALVORO_REGISTRY", QFile::encodeName(Dir.filePath(QStringLiteral("registry.reg"))));
        Reports = Dir.filePath(QStringLiteral("reports"));
        ASSERT_TRUE(QDir().mkpath(Reports));
        for (const char* File : {"Lista_Clienti.rpt", "Facturi_Judet_Perioada.rpt", "Plafon_Credit_Clienti.rpt"}) {
            const QString Source = QDir(ReportsDir).filePath(QLatin1String(File));
            // A fresh copy for each test, because launching a report can change its definition.
            ASSERT_TRUE(QFile::copy(Source, Definition(File))) << Source.toStdString();
        }
        // Whatever the fake printer prints goes to this file, so its mere existence tells the
        // tests that something was printed.
        PrinterOutput = Dir.filePath(QStringLiteral("printed.pdf"));
        TPrinterDescription Laser = PlainPrinter();
        Laser.OutputFile = PrinterOutput;
        Fake = std::make_unique<TFakePrinters>(Laser);

        Window = new QMainWindow;
        Owner = new QObject(Window);
        // The order matters: TvnAddOnChangeDB works on the form that TvnAddOnMainForm makes, and
        // without one it only reports that the menu does not exist yet.
        THostBridge::InitAddOnDLL(&TestApp(), Window);
        THostBridge::TvnAddOnDLL(Key.toUtf8().constData());
        Menu = qobject_cast<QMenuBar*>(THostBridge::TvnAddOnMainForm(Owner));
        THostBridge::TvnAddOnChangeDB(DataDir.toUtf8().constData());
        RegisterReportClasses();
        for (const char* File : {"Lista_Clienti.rpt", "Facturi_Judet_Perioada.rpt", "Plafon_Credit_Clienti.rpt"}) {
            TReportHeading Heading;
            ASSERT_TRUE(ReadReportHeading(Definition(File), Heading)) << File;
            // The catalogue name comes from the definition itself and the path leads to the copy,
            // so a launch writes to the copy.
            RegisterCatalogueEntry(Key, Heading.Title, Definition(File));
        }
        // Fixes the day-first order for the dates typed in the prompts: "31/03/2024" would be no
        // date at all with the month first.
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        // Remembered because the EntryWithoutReportDef case changes the current directory.
        WorkingDir = QDir::currentPath();
    }
    void TearDown() override
    {
        // A test may have moved into Dir, which is removed with the fixture; without this the next
        // test would start in a folder that no longer exists.
        QDir::setCurrent(WorkingDir);
        Script.Verify();
        // Before the window is deleted, since the add-on holds it as its main window.
        THostBridge::ClearAddOnDLL();
        delete Window;
        Fake.reset();
        qunsetenv("CALVORO_REGISTRY");
    }

    QString Definition(const char* AFile) const { return QDir(Reports).filePath(QLatin1String(AFile)); }

    // The host's menu command, as the host's menu bar triggers it.
    void ClickAdditionale()
    {
        // A failed ASSERT leaves this helper only; the calling test goes on and then sees its
        // expected windows missing.
        ASSERT_NE(Menu, nullptr);
        QAction* Item = nullptr;
        // Searches one level below the top menus by exact text. There is no early exit, so if two
        // items had this text the last would be used.
        for (QAction* Top : Menu->actions())
            if (Top->menu())
                for (QAction* A : Top->menu()->actions())
                    if (A->text() == QLatin1String("Additionale"))
                        Item = A;
        ASSERT_NE(Item, nullptr);
        Item->trigger(); // the command runs from the event loop
        // The whole run takes place inside this call: the handlers given to Script are executed
        // here, and when it returns the launcher has finished or given up.
        QCoreApplication::processEvents();
    }

    // The list: checks that it shows the catalogue, then picks AName and
    // launches it.
    void ExpectListAndChoose(const QString& AName, const std::function<void(TFormSelectare&)>& AAfter = {})
    {
        // The name and the follow-up are captured by value because the handler runs later, from
        // ClickAdditionale, when this function's parameters are gone.
        Script.ExpectForm(QStringLiteral("TFormSelectare"), [this, AName, AAfter](TForm& F) {
            auto& List = static_cast<TFormSelectare&>(F);
            EXPECT_EQ(FormSelectare.data(), &List);
            EXPECT_TRUE(FormCommRep.isNull()) << "the runner form comes after the list";
            // The list is in alphabetical order, not in that of registration: SetUp registers
            // "Lista clientilor" first, yet it is expected second.
            EXPECT_EQ(Items(List), QStringList({Facturi, Lista, Plafon}));
            const auto Found = List.ListBoxQryDef->findItems(AName, Qt::MatchExactly);
            ASSERT_EQ(Found.size(), 1) << AName.toStdString();
            List.ListBoxQryDef->setCurrentItem(Found.first());
            // OK is pressed before AAfter runs, while the list object still exists. AAfter thus
            // acts between the user's choice and the launcher's use of it, which the
            // CatalogueEntryUnreadable case needs.
            Click(List.BitBtnOK);
            if (AAfter)
                AAfter(List);
        });
    }
    // The print options dialog: checks the orientation it opened with, then
    // runs AAction (which closes it).
    void ExpectPrintOptions(TPrinterOrientation AOrientation, const std::function<void(TQRPrnDlg&)>& AAction)
    {
        Script.ExpectForm(QStringLiteral("TQRPrnDlg"), [AOrientation, AAction](TForm& F) {
            auto& D = static_cast<TQRPrnDlg&>(F);
            Activate(D);
            EXPECT_FALSE(FormCommRep.isNull()) << "the runner form is made before the print options";
            // Both buttons are checked, so a dialog that opens with neither selected fails as
            // well.
            EXPECT_EQ(D.CBLandscape->isChecked(), AOrientation == poLandscape);
            EXPECT_EQ(D.CBPortrait->isChecked(), AOrientation == poPortrait);
            AAction(D);
        });
    }
    // The prompts of the invoice report: county, then the period.
    void ExpectInvoicePrompts(const QString& AJudet, const char* AFrom, const char* ATo)
    {
        // Script answers in the order of these calls, so they must follow the order of the
        // prompts: county, start of the period, end of the period.
        Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet")).Answer(AJudet);
        ExpectDate(AFrom);
        ExpectDate(ATo);
    }
    void ExpectDate(const char* AText)
    {
        // The pointer is captured, not the text, and is read when the dialog opens. Callers must
        // pass text that lives that long; string literals do.
        Script.ExpectForm(QStringLiteral("TSelDateDlg"), [AText](TForm& F) {
            F.findChild<TDateEdit*>(QStringLiteral("DateEdit"))->setText(QLatin1String(AText));
            Click(F.findChild<QPushButton*>(QStringLiteral("OKBtn")));
        });
    }
    static QStringList Items(const TFormSelectare& AList)
    {
        QStringList L;
        for (int I = 0; I < AList.ListBoxQryDef->count(); ++I)
            L << AList.ListBoxQryDef->item(I)->text();
        return L;
    }
    // The launcher's windows still alive (under the host's window, or anywhere).
    QStringList FormsLeft() const
    {
        // Looks at every widget of the application, hidden ones included, so a form that was
        // closed but not deleted counts as left behind.
        QStringList Left;
        for (QWidget* W : QApplication::allWidgets())
            if (qobject_cast<TFormSelectare*>(W) || qobject_cast<TFormCommRep*>(W) || qobject_cast<TQRPrnDlg*>(W)
                || qobject_cast<TQRPreview*>(W))
                Left << W->metaObject()->className();
        // The globals are checked apart from the widgets. A list still alive is reported twice, as
        // "TFormSelectare" and as "FormSelectare"; the class name alone means that the form lives
        // on but its global was reset.
        if (!FormSelectare.isNull())
            Left << QStringLiteral("FormSelectare");
        if (!FormCommRep.isNull())
            Left << QStringLiteral("FormCommRep");
        return Left;
    }
    QStringList Kinds() const
    {
        QStringList K;
        // Keeps the first two words of a log entry, the kind and the name: "form TQRPreview" stays
        // and anything after it is dropped, so that tests compare only the sequence of windows.
        for (const QString& Prompt : Script.Log())
            K << Prompt.section(QLatin1Char(' '), 0, 1);
        return K;
    }

    // Declared first and so destroyed last: the folder outlives the members after it that may
    // still use files in it.
    QTemporaryDir Dir;
    QString Reports, PrinterOutput, WorkingDir;
    std::unique_ptr<TFakePrinters> Fake;
    TScriptedInteraction Script{ReportFailures()};
    QMainWindow* Window = nullptr;
    QObject* Owner = nullptr;
    QMenuBar* Menu = nullptr;
};

TEST_F(Launcher, PreviewedReportSavesTheCsvTheCommandLineMakesAndKeepsTheValues)
{
    const QString Def = Definition("Facturi_Judet_Perioada.rpt");
    // The run writes the orientation and the entered values into Def. The command line must start
    // from the same state as the run did, hence a copy taken before.
    const QString Pristine = Dir.filePath(QStringLiteral("pristine.rpt"));
    ASSERT_TRUE(QFile::copy(Def, Pristine));
    const QString Saved = Dir.filePath(QStringLiteral("preview.csv"));

    ExpectListAndChoose(Facturi);
    ExpectPrintOptions(poLandscape, [](TQRPrnDlg& D) {
        // The Generic page is brought to the front first, so that its controls are visible when
        // they are clicked.
        D.Notes->setCurrentWidget(D.Generic);
        Click(D.CBPrev);
        Click(D.OKBtn);
    });
    ExpectInvoicePrompts(QStringLiteral("Cluj"), "01/01/2024", "31/03/2024");
    QStringList FirstPage;
    int Pages = 0;
    // Captures the local variables by reference, which is sound because the handler runs within
    // ClickAdditionale below, while they are still in scope.
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& F) {
        auto& P = static_cast<TQRPreview&>(F);
        // Done before counting and saving, so that both cover the whole report and not just the
        // pages prepared for display.
        P.MakeAllPages();
        Pages = P.PageCount();
        // Guards the first() in the next line, which must not be called on an empty list.
        ASSERT_GE(Pages, 1);
        FirstPage = PageTexts(P.Pages().first());
        P.SaveToFile(Saved, CsvFilterIndex());
        Click(P.findChild<QAbstractButton*>(QStringLiteral("CloseBtn")));
    });
    ClickAdditionale();
    // TearDown verifies too, but doing it here reports a missing window ahead of the failures that
    // follow from it.
    Script.Verify();

    // The windows came in this order, and none is left.
    EXPECT_EQ(Kinds(), QStringList({"form TFormSelectare", "form TQRPrnDlg", "input \"Completati:\"/\"Judet\"",
                                    "form TSelDateDlg", "form TSelDateDlg", "form TQRPreview"}));
    EXPECT_EQ(FormsLeft(), QStringList());
    EXPECT_FALSE(QFile::exists(PrinterOutput)) << "a preview prints nothing";

    // The laid-out page: the firm, the title, the conditions, the columns and a customer of Cluj.
    const QString Text = FirstPage.join(QLatin1Char('\n'));
    for (const char* Expected : {"SC Carpaţi Distribuţie SRL", "Facturile clientilor unui judet intr-o perioada",
                                 "Judet Cluj", "Nr CRT", "Pag. 1"})
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected << "\n" << Text.toStdString();
    // The one invoice of Cluj in that quarter, with the totals under it.
    const QStringList Row = {"1", "06/03/2024", "178", "SC Izvorul Retezat SRL", "Dej", "681.00", "85.29", "766.29"};
    // The customer's name is the fourth of the eight cells, at index 3 of Row. If it is found at
    // 20, the row is read from 17 to 24.
    const qsizetype At = FirstPage.indexOf(QStringLiteral("SC Izvorul Retezat SRL"));
    // Also catches a name that was not found, for which indexOf gives -1, before the subtraction
    // below uses it.
    ASSERT_GE(At, 3) << Text.toStdString();
    EXPECT_EQ(FirstPage.mid(At - 3, Row.size()), Row) << Text.toStdString();
    // Searches from the customer onward, so the total must come after the invoice row.
    EXPECT_TRUE(FirstPage.mid(At).contains(QStringLiteral("Total general:")));

    // The same values on the command line give the same CSV.
    const QString Made = Dir.filePath(QStringLiteral("tool.csv"));
    int Status = -1;
    // The three -p values are those typed into the prompts above, here under the names of the
    // query's parameters. The last option keeps the tool from storing them in the copy it reads.
    const QString Said = RunTool({"run", Pristine, "--data", DataDir, "-p", "Judet=Cluj", "-p", "Data_De_La=01/01/2024",
                                  "-p", "Data_Pana_La=31/03/2024", "-o", Made, "--no-write-back"},
                                 &Status);
    ASSERT_EQ(Status, 0) << Said.toStdString();
    // The time the pages were made is the one text that may differ.
    EXPECT_EQ(WithoutPrintTime(Bytes(Saved)), WithoutPrintTime(Bytes(Made)));
    // Two files that agree could both lack data; this makes sure that the common content includes
    // the invoice.
    EXPECT_TRUE(Bytes(Saved).contains("SC Izvorul Retezat SRL"));

    // The definition keeps the orientation and the values just entered.
    RegisterDbClasses();
    TPersistenceManager M(Def);
    TComponent* Read = nullptr;
    ASSERT_TRUE(M.GetObject(QStringLiteral("TheReport"), Read));
    // GetObject hands the component to the caller, so it gets an owner at once; Read remains as a
    // plain pointer for the cast.
    std::unique_ptr<TComponent> Report(Read);
    EXPECT_EQ(static_cast<TQuickRep*>(Read)->Page.Orientation(), poLandscape);
    Read = nullptr;
    ASSERT_TRUE(M.GetObject(QStringLiteral("TheQuery"), Read));
    std::unique_ptr<TComponent> Query(Read);
    // A reference into the component held by Query, valid until that is destroyed at the end of
    // the test.
    const TParams& Params = static_cast<TQuery*>(Read)->Params();
    EXPECT_EQ(Params.FindParam(QStringLiteral("Judet"))->Value().toString(), QStringLiteral("Cluj"));
    // The parameter holds a date with a time; only the day is compared.
    EXPECT_EQ(Params.FindParam(QStringLiteral("Data_De_La"))->Value().toDateTime().date(), QDate(2024, 1, 1));
    EXPECT_EQ(Params.FindParam(QStringLiteral("Data_Pana_La"))->Value().toDateTime().date(), QDate(2024, 3, 31));
}

TEST_F(Launcher, PrintedCopyHonoursTheDialogsChoices)
{
    // Checked before anything is announced to Script: a window expected but never opened would
    // make Verify in TearDown fail a test that is meant to be skipped.
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler's pdfinfo, pdftotext and pdffonts are not installed";
    ExpectListAndChoose(Lista);
    ExpectPrintOptions(poPortrait, [this](TQRPrnDlg& D) {
        D.Notes->setCurrentWidget(D.Generic);
        // Announced from inside the options handler, since the font window opens while FntBtn is
        // being clicked. It must stand before that click.
        Script.ExpectFont().Answer([](TFont& F) {
            F.Name = QStringLiteral("Courier New");
            F.Size = 9;
            F.Pitch = fpFixed;
        });
        Click(D.FntBtn);
        TypeInto(D.CopiesSpin, QStringLiteral("2"));
        // Chooses the page range; 2 to 2 selects a single page, which is printed in two copies.
        Click(D.RBSel);
        TypeInto(D.FirstPageSpin, QStringLiteral("2"));
        TypeInto(D.LastPageSpin, QStringLiteral("2"));
        // Orientation and margins are on the other page of the dialog, which has to be in front
        // before its controls are used.
        D.Notes->setCurrentWidget(D.Paginare);
        Click(D.CBLandscape);
        TypeInto(D.TopEdit, QStringLiteral("30"));
        TypeInto(D.LeftEdit, QStringLiteral("25"));
        Click(D.OKBtn);
    });
    ClickAdditionale();
    Script.Verify();
    EXPECT_EQ(FormsLeft(), QStringList());

    // Two copies of the second page only, lying, in the chosen font, within the margins.
    const QString Info = Pdf("pdfinfo", {PrinterOutput});
    // One selected page times two copies makes two pages.
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << Info.toStdString();
    // A4 on its side in points: 297 mm / 25.4 * 72 = 841.89 and 210 mm / 25.4 * 72 = 595.28. The
    // pattern stops at 595.2, so the rounding of the last digits does not matter.
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Page size:\\s+841.89 x 595.2")))) << Info.toStdString();
    const QString Text = Pdf("pdftotext", {QStringLiteral("-layout"), PrinterOutput, QStringLiteral("-")});
    EXPECT_EQ(Text.count(QStringLiteral("Pag. 2")), 2) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("Pag. 1"))) << Text.toStdString();
    // The font asked for is Courier New; Liberation Mono, which has the same character widths, is
    // expected in its place in the file.
    EXPECT_TRUE(Pdf("pdffonts", {PrinterOutput}).contains(QStringLiteral("LiberationMono")));
    // This mode gives the position of each word in points from the top left corner. The first page
    // is enough, as both pages are copies of the same one.
    const QString Box = Pdf("pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), PrinterOutput, QStringLiteral("-")});
    // Start values far beyond any page: if no word is found they stay, and the checks below fail
    // instead of passing by chance.
    double Left = 1e9, Top = 1e9;
    const QRegularExpression Word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\""));
    for (auto It = Word.globalMatch(Box); It.hasNext();) {
        const auto M = It.next();
        // Points to millimetres: a word at 70.87 gives 70.87 / 72 * 25.4 = 25.0, the left margin
        // typed in the dialog.
        Left = std::min(Left, M.captured(1).toDouble() / 72 * 25.4);
        Top = std::min(Top, M.captured(2).toDouble() / 72 * 25.4);
    }
    // Two millimetres of play, since the boxes of the outermost words need not lie exactly on the
    // margins.
    EXPECT_NEAR(Left, 25, 2);
    EXPECT_NEAR(Top, 30, 2);
}

// Grabs the windows of a run to PNG files when CALVORO_SCREENSHOTS names a folder.
TEST_F(Launcher, Screenshots)
{
    const QString Shots = qEnvironmentVariable("CALVORO_SCREENSHOTS");
    if (Shots.isEmpty())
        GTEST_SKIP() << "CALVORO_SCREENSHOTS is not set";
    // Shows the window and lets pending events run first, so that layout is settled before the
    // picture is taken. Saving does not create the folder, so it must exist already.
    const auto Grab = [&Shots](QWidget& W, const char* AName) {
        W.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(W.grab().save(QDir(Shots).filePath(QLatin1String(AName))));
    };
    // Passed as the follow-up, so the picture is taken with the report already selected and OK
    // pressed.
    ExpectListAndChoose(Facturi, [&](TFormSelectare& L) { Grab(L, "launcher-list.png"); });
    ExpectPrintOptions(poLandscape, [&](TQRPrnDlg& D) {
        D.Notes->setCurrentWidget(D.Generic);
        Click(D.CBPrev);
        Grab(D, "launcher-prndlg-generic.png");
        D.Notes->setCurrentWidget(D.Paginare);
        Grab(D, "launcher-prndlg-paginare.png");
        Click(D.OKBtn);
    });
    ExpectInvoicePrompts(QStringLiteral("Cluj"), "01/01/2024", "31/03/2024");
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& F) {
        auto& P = static_cast<TQRPreview&>(F);
        // A fixed size, so that the picture does not depend on the size the preview opens with.
        P.resize(1000, 760);
        P.MakeAllPages();
        Grab(P, "launcher-preview.png");
        Click(P.findChild<QAbstractButton*>(QStringLiteral("CloseBtn")));
    });
    ClickAdditionale();
}

// --- what ends a run early -------------------------------------------------------------

// What the run leaves of the invoice report's definition.
enum class TDefinitionAfter { Untouched, WrittenBack, Replaced };

// One way for a run to end early. Run only queues windows and prepares files; the launch itself is
// made by the test afterwards.
struct TEndCase {
    const char* Name;
    // Sets the run up and the windows it expects, in order.
    std::function<void(Launcher& Test, TScriptedInteraction& Script)> Run;
    TDefinitionAfter Definition;
};

// GoogleTest finds this by argument type and prints the case's name with it; otherwise it would
// dump the bytes of the struct.
void PrintTo(const TEndCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// The using lines make protected helpers of Launcher public, because the Run functions are lambdas
// outside the class. Run takes a Launcher&, as TEndCase is defined before this class; the cast
// down to LauncherEnds is valid since only this fixture calls Run.
class LauncherEnds : public Launcher, public ::testing::WithParamInterface<TEndCase> {
public:
    using Launcher::Definition;
    using Launcher::ExpectInvoicePrompts;
    using Launcher::ExpectListAndChoose;
    using Launcher::ExpectPrintOptions;
    using Launcher::Dir;
};

TEST_P(LauncherEnds, PrintsNothingAndLeavesNoFormBehind)
{
    const QString Def = Definition("Facturi_Judet_Perioada.rpt");
    const QByteArray Before = Bytes(Def);
    // Comes after the definition is saved in Before and before the registry is read, because a
    // case may add a catalogue entry while it sets up.
    GetParam().Run(*this, Script);
    const QString RegFile = qEnvironmentVariable("CALVORO_REGISTRY");
    // Taken before the launch: handlers may spoil the registry file during the run, and this
    // content is put back for the second click.
    const QByteArray Registry = Bytes(RegFile);
    ClickAdditionale();
    Script.Verify();
    EXPECT_EQ(FormsLeft(), QStringList());
    EXPECT_FALSE(QFile::exists(PrinterOutput));
    switch (GetParam().Definition) {
    // Compares byte for byte, so even a rewrite with an equivalent but differently written text
    // would be noticed.
    case TDefinitionAfter::Untouched: EXPECT_EQ(Bytes(Def), Before); break;
    case TDefinitionAfter::WrittenBack: EXPECT_NE(Bytes(Def), Before); break;
    case TDefinitionAfter::Replaced: EXPECT_TRUE(QFileInfo(Def).isDir()); break;
    }

    // The next click starts afresh with a new list of what the registry holds.
    QFile R(RegFile);
    ASSERT_TRUE(R.open(QIODevice::WriteOnly | QIODevice::Truncate));
    R.write(Registry);
    R.close();
    // Counted instead of fixed: three reports normally, four in the case that adds "Fara
    // definitie".
    const int Entries = int(CatalogueNames(Key).size());
    Script.ExpectForm(QStringLiteral("TFormSelectare"), [Entries](TForm& F) {
        // The global must point at the list now open, which shows that it was set anew after the
        // first run.
        EXPECT_EQ(FormSelectare.data(), &F);
        EXPECT_EQ(static_cast<TFormSelectare&>(F).ListBoxQryDef->count(), Entries);
        Click(static_cast<TFormSelectare&>(F).BitBtnCancel);
    });
    ClickAdditionale();
    Script.Verify();
    EXPECT_EQ(FormsLeft(), QStringList());
}

// A registry file that cannot be parsed: any read of it raises.
void BreakRegistry()
{
    QFile F(qEnvironmentVariable("CALVORO_REGISTRY"));
    // ASSERT_TRUE returns from the function without a value, which is why this helper returns
    // void.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write("not a registry file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherEnds,
    ::testing::Values(
        // "&Renunta" in the list: the registry is not read again (it could
        // not be), no runner form, no print options.
        TEndCase{"ListCancelled",
                 [](Launcher&, TScriptedInteraction& Script) {
                     // The registry is broken while the list is open and before the cancel, so any
                     // read after it would raise and bring up a window that Script does not
                     // expect.
                     Script.ExpectForm(QStringLiteral("TFormSelectare"), [](TForm& F) {
                         BreakRegistry();
                         Click(static_cast<TFormSelectare&>(F).BitBtnCancel);
                     });
                 },
                 TDefinitionAfter::Untouched},
        // The window closed instead: the same.
        TEndCase{"ListClosed",
                 [](Launcher&, TScriptedInteraction& Script) {
                     Script.ExpectForm(QStringLiteral("TFormSelectare"), [](TForm& F) { F.close(); });
                 },
                 TDefinitionAfter::Untouched},
        // The entry's value changed under the list into one that is no text.
        TEndCase{"CatalogueEntryUnreadable",
                 [](Launcher& T, TScriptedInteraction& Script) {
                     // The change is made after OK was pressed with the list already filled: the
                     // name was valid when chosen, and the value is unreadable when the launcher
                     // fetches it.
                     static_cast<LauncherEnds&>(T).ExpectListAndChoose(Facturi, [](TFormSelectare&) {
                         QFile F(qEnvironmentVariable("CALVORO_REGISTRY"));
                         ASSERT_TRUE(F.open(QIODevice::ReadOnly));
                         QByteArray Text = F.readAll();
                         F.close();
                         // The inner search finds the invoice report's key, the outer one the
                         // first "ReportDef" after it, so the values of the other two reports stay
                         // as they are.
                         const auto At = Text.indexOf("\"ReportDef\"=\"", Text.indexOf("Facturile"));
                         ASSERT_GE(At, 0);
                         const auto End = Text.indexOf('\n', At);
                         // Replaces the line up to but not including its line break. The value
                         // becomes a number of type dword, which cannot be read as the text of a
                         // path.
                         Text.replace(At, End - At, "\"ReportDef\"=dword:00000001");
                         ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
                         F.write(Text);
                     });
                     Script.ExpectMessage(QStringLiteral("Nu pot crea raportul!"));
                 },
                 TDefinitionAfter::Untouched},
        // An entry without "ReportDef": the runner works on the default
        // file, which holds no report.
        TEndCase{"EntryWithoutReportDef",
                 [](Launcher& T, TScriptedInteraction& Script) {
                     {
                         // The inner block destroys the registry object before the launch, so this
                         // set-up holds no key open while the launcher reads the entry.
                         TRegistry Reg;
                         ASSERT_TRUE(Reg.OpenKey(Key + QStringLiteral("Fara definitie"), true));
                         // Some other value, so that the entry exists in the catalogue and yet has
                         // no "ReportDef".
                         Reg.WriteString(QStringLiteral("Autor"), QStringLiteral("nimeni"));
                     }
                     // An empty path stands for "noname.cfg" in the current directory, which the
                     // manager creates when missing. Moving into the test's folder keeps that file
                     // out of the place the tests were started from.
                     QDir::setCurrent(static_cast<LauncherEnds&>(T).Dir.path());
                     // Written out instead of using ExpectListAndChoose, which insists on exactly
                     // the three demo reports, while the list has four entries here.
                     Script.ExpectForm(QStringLiteral("TFormSelectare"), [](TForm& F) {
                         auto& List = static_cast<TFormSelectare&>(F);
                         const auto Found = List.ListBoxQryDef->findItems(QStringLiteral("Fara definitie"), Qt::MatchExactly);
                         ASSERT_EQ(Found.size(), 1);
                         List.ListBoxQryDef->setCurrentItem(Found.first());
                         Click(List.BitBtnOK);
                     });
                     // The list says so, and launches all the same.
                     Script.ExpectMessage(QStringLiteral("Raport Neautorizat!"));
                     static_cast<LauncherEnds&>(T).ExpectPrintOptions(poPortrait, [](TQRPrnDlg& D) { Click(D.OKBtn); });
                     Script.ExpectMessage(QStringLiteral("Probleme - Configurare Raport"));
                 },
                 TDefinitionAfter::Untouched},
        // Print options cancelled: the runner form is made and closed again, nothing loaded.
        TEndCase{"PrintOptionsCancelled",
                 [](Launcher& T, TScriptedInteraction&) {
                     auto& L = static_cast<LauncherEnds&>(T);
                     L.ExpectListAndChoose(Facturi);
                     L.ExpectPrintOptions(poLandscape, [](TQRPrnDlg& D) { Click(D.CancelBtn); });
                 },
                 TDefinitionAfter::Untouched},
        // A county without customers: the prompts, then "Nimic de listat!".
        TEndCase{"NoRecords",
                 [](Launcher& T, TScriptedInteraction& Script) {
                     auto& L = static_cast<LauncherEnds&>(T);
                     L.ExpectListAndChoose(Facturi);
                     L.ExpectPrintOptions(poLandscape, [](TQRPrnDlg& D) { Click(D.OKBtn); });
                     // The period is the one that yields an invoice for Cluj, so it is the county
                     // alone that leaves the result empty. The values are still stored in the
                     // definition, hence WrittenBack.
                     L.ExpectInvoicePrompts(QStringLiteral("Nicaieri"), "01/01/2024", "31/03/2024");
                     Script.ExpectMessage(QStringLiteral("Nimic de listat!"));
                 },
                 TDefinitionAfter::WrittenBack},
        // The definition replaced by a folder while the print options were
        // open: the error goes to the host's error display and the forms go.
        TEndCase{"DefinitionCannotBeOpened",
                 [](Launcher& T, TScriptedInteraction& Script) {
                     auto& L = static_cast<LauncherEnds&>(T);
                     const QString Def = L.Definition("Facturi_Judet_Perioada.rpt");
                     L.ExpectListAndChoose(Facturi);
                     // Captures a copy of the path, because the handler runs after this function
                     // has returned.
                     L.ExpectPrintOptions(poLandscape, [Def](TQRPrnDlg& D) {
                         // The file must be moved away first, as a folder cannot be made under a
                         // name that is taken. From then on the definition's path leads to a
                         // folder.
                         ASSERT_TRUE(QFile::rename(Def, Def + QStringLiteral(".aside")));
                         ASSERT_TRUE(QDir().mkdir(Def));
                         Click(D.OKBtn);
                     });
                     // The text is that of the EInOutError a persistence manager raises for a path
                     // that is no regular file, shown with the path in front.
                     Script.ExpectMessage(Def + QStringLiteral(" is not a regular file")).OfType(mtError);
                 },
                 TDefinitionAfter::Replaced}),
    [](const testing::TestParamInfo<TEndCase>& I) { return std::string(I.param.Name); });

} // namespace
