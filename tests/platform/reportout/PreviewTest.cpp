/*
 * Drives the report preview window, the printer setup dialog and the print job through their real
 * widgets, then checks what reached the disk. A test first tells a TScriptedInteraction which
 * forms and dialogs to expect and how to answer them; the call that opens the window then runs the
 * lambda holding the checks. Pages come from TTablePages or from a TQuickRep over a test data set,
 * and end in a recording export filter, in files of a temporary directory, or in a fake printer's
 * PDF. The current printer, the filter library and the recorded calls are shared by the whole
 * process, so tests put the printer back and clear the list before they count on it.
 */
#include "TTablePages.h"
#include "platform/components/Exception.h"
#include "platform/printer/TPrinter.h"
#include "platform/report/TQRExportFilter.h"
#include "platform/reportout/TQRPreview.h"
#include "platform/reportout/TQRPrintJob.h"
#include "platform/reportout/TQRPrinterSetupDialog.h"
#include "platform/report/TQRShow.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Records what the export driver calls, one line a call.
class TRecordingFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    // The list is static because a test never holds the filter itself: the library's factory
    // builds one during the save and it may be gone when the calls are checked. It keeps growing
    // until a test clears it.
    static QStringList& Calls()
    {
        static QStringList List;
        return List;
    }
    QString GetDescription() const override { return QStringLiteral("Test filter"); }
    QString GetExtension() const override { return QStringLiteral("TST"); }
    QString GetFilterName() const override { return QStringLiteral("Test files"); }
    void Start(int W, int H, const TFont& F) override { Calls() << QStringLiteral("Start %1 %2 %3").arg(W).arg(H).arg(F.Name); }
    void EndPage() override { Calls() << QStringLiteral("EndPage"); }
    void Finish() override { Calls() << QStringLiteral("Finish ") + FileName(); }
    void NewPage() override { Calls() << QStringLiteral("NewPage"); }
    // Font, colour and alignment are left out of the record, so tests can check only position and
    // text through it. The casts select QString::arg's double overload; a whole number prints
    // without decimals, so 1050.0 is recorded as "1050".
    void TextOut(long double X, long double Y, const TFont&, TColor, TAlignment, const QString& Text) override
    {
        Calls() << QStringLiteral("Text %1 %2 %3").arg(double(X)).arg(double(Y)).arg(Text);
    }
};

// Several tests call this in one process, so none of them assumes how many filters the library
// holds; they work out the index of the last one from its size.
void RegisterTestFilter()
{
    TQRExportFilterLibrary::Instance().AddFilter(
        {QStringLiteral("Test files"), QStringLiteral("TST"),
         [](const QString& Name) { return std::make_unique<TRecordingFilter>(Name); }});
}

// Shortcuts reach a window only while it is the active one.
void Activate(QWidget& W)
{
    QApplication::setActiveWindow(&W);
}

// An ASSERT cannot be used in a function that returns a value, so a missing widget is recorded
// with its name and null comes back. The type counts as well as the name: a widget of another
// class is not found.
template <class T> T* Child(QWidget& W, const char* Name)
{
    T* C = W.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

// Looking for QAbstractButton lets the same helper click both tool buttons and push buttons.
void Click(QWidget& W, const char* Name)
{
    if (auto* B = Child<QAbstractButton>(W, Name))
        QTest::mouseClick(B, Qt::LeftButton);
}

// Script failures become non-fatal gtest failures, so the test goes on and the window can still be
// closed.
TScriptedInteraction::TFailureHandler Report()
{
    return [](const QString& Failure) { ADD_FAILURE() << Failure.toStdString(); };
}

// Only the start and the end of the string are compared, which leaves room for other registered
// filters in between.
TEST(PreviewSave, FilterListsOwnTypesThenEachFilter)
{
    RegisterTestFilter();
    const QString Filter = TQRPreview::SaveFilter();
    EXPECT_TRUE(Filter.startsWith(
        QStringLiteral("Raport Calvoro (*.QRP)|*.QRP|Fisiere PDF (*.PDF)|*.PDF|Imagini PNG (*.PNG)|*.PNG|")))
        << Filter.toStdString();
    EXPECT_TRUE(Filter.endsWith(QStringLiteral("|Test files (*.TST)|*.TST"))) << Filter.toStdString();
}

struct TNameCase {
    const char* Typed;
    // One-based position in the save filter: 1 is QRP, 2 is PDF, 3 is PNG. A negative value stands
    // for the last registered filter, whose position is known only when the test runs.
    int FilterIndex;
    const char* Saved;
};

class PreviewSaveName : public testing::TestWithParam<TNameCase> {};

TEST_P(PreviewSaveName, GetsTheChosenTypesExtensionWhenItHasNone)
{
    RegisterTestFilter();
    // The three own types take positions 1 to 3, so the n-th registered filter is at 3 + n; with a
    // single filter registered, -1 becomes 4.
    const int Index = GetParam().FilterIndex < 0 ? int(3 + TQRExportFilterLibrary::Instance().Filters().size())
                                                 : GetParam().FilterIndex;
    EXPECT_EQ(TQRPreview::SaveFileName(QString::fromUtf8(GetParam().Typed), Index), QString::fromUtf8(GetParam().Saved));
}

// An extension already typed wins over the chosen type and keeps its letter case, as "/tmp/r.pdf"
// with PNG chosen shows. A dot in a directory name is no extension, so "/tmp/a.b/r" still gets
// one.
INSTANTIATE_TEST_SUITE_P(Names, PreviewSaveName,
                         testing::Values(TNameCase{"/tmp/r", 1, "/tmp/r.QRP"}, TNameCase{"/tmp/r", 2, "/tmp/r.PDF"},
                                         TNameCase{"/tmp/r", 3, "/tmp/r.PNG"},
                                         TNameCase{"/tmp/r", -1, "/tmp/r.TST"}, // the last filter registered
                                         TNameCase{"/tmp/r.pdf", 3, "/tmp/r.pdf"}, // an extension of its own stays
                                         TNameCase{"/tmp/a.b/r", 2, "/tmp/a.b/r.PDF"},
                                         TNameCase{"/tmp/raport.", 2, "/tmp/raport.PDF"},   // a dot typed alone: one dot
                                         TNameCase{"/tmp/raport.", -1, "/tmp/raport.TST"},
                                         TNameCase{"/tmp/raport.TST", -1, "/tmp/raport.TST"}, // the filter's own extension stays
                                         TNameCase{"/tmp/raport.tst", -1, "/tmp/raport.tst"}));

// A fake printer whose printed pages go to a PDF file.
struct TFakePrinter {
    QTemporaryDir Dir;
    std::unique_ptr<TPrinter> Old;
    QString Output;
    TFakePrinter()
    {
        Output = Dir.filePath(QStringLiteral("printed.pdf"));
        TPrinterDescription A;
        A.Name = QStringLiteral("Laser");
        A.OutputFile = Output;
        // The second printer has no output file, so a job sent to it leaves nothing for
        // PrintedPages to count. Its own resolution lets a test tell that the selection really
        // changed.
        TPrinterDescription B;
        B.Name = QStringLiteral("Matrix");
        B.DpiX = B.DpiY = 180;
        // The printer that was current is kept in Old, which owns it until the destructor gives it
        // back.
        Old = SetPrinterObject(std::make_unique<TPrinter>(QList<TPrinterDescription>{A, B}));
    }
    // The body runs before the members are destroyed, so the fake printer is replaced while its
    // output directory still exists.
    ~TFakePrinter() { SetPrinterObject(std::move(Old)); }
    // Counts pages by running pdfinfo on the output. Without a "Pages:" line, as when the file was
    // never written or the tool is not installed, the result is -1, which no expected count
    // equals.
    int PrintedPages() const
    {
        QProcess P;
        P.start(QStringLiteral("pdfinfo"), {Output});
        P.waitForFinished();
        // "Pages:" is six characters long, so mid(6) leaves the padded number, and trimming "
        // 36" gives 36.
        for (const QString& L : QString::fromUtf8(P.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (L.startsWith(QLatin1String("Pages:")))
                return L.mid(6).trimmed().toInt();
        return -1;
    }
};

TEST(Preview, PagesZoomsAndFindsThroughItsWidgets)
{
    TScriptedInteraction Script(Report());
    TTablePages Pages(2000); // 36 pages
    // The lambda runs while QRShowPreview, further down, has the window open, so it may capture
    // the locals by reference. The cast is unchecked and rests on the form being the class named
    // here.
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        Activate(P);
        // The first page is there at once; the rest are being made.
        EXPECT_EQ(P.CurrentPage(), 1);
        // These checks have to come before anything that lets the event loop run, since idle time
        // adds pages.
        EXPECT_EQ(P.PageCount(), 1);
        EXPECT_FALSE(P.Finished());
        EXPECT_TRUE(Child<QProgressBar>(P, "MakingProgress")->isVisible());
        EXPECT_TRUE(Child<QPushButton>(P, "MakingCancelBtn")->isVisible());
        EXPECT_FALSE(Child<QToolButton>(P, "PrevPageBtn")->isEnabled());

        // Going to the last page cannot wait for idle time: the remaining pages are made within
        // the click, so the totals are final right after it.
        Click(P, "LastPageBtn");
        EXPECT_TRUE(P.Finished());
        EXPECT_EQ(P.PageCount(), 36);
        EXPECT_EQ(P.CurrentPage(), 36);
        EXPECT_EQ(Child<QSpinBox>(P, "PageNumberEdit")->value(), 36);
        EXPECT_EQ(Child<QLabel>(P, "PageCountLabel")->text(), QStringLiteral("din 36"));
        EXPECT_FALSE(Child<QProgressBar>(P, "MakingProgress")->isVisible());
        Click(P, "PrevPageBtn");
        EXPECT_EQ(P.CurrentPage(), 35);
        QTest::keyClick(&P, Qt::Key_PageUp);
        EXPECT_EQ(P.CurrentPage(), 34);
        QTest::keyClick(&P, Qt::Key_PageDown);
        EXPECT_EQ(P.CurrentPage(), 35);
        Click(P, "FirstPageBtn");
        EXPECT_EQ(P.CurrentPage(), 1);
        auto* Edit = Child<QSpinBox>(P, "PageNumberEdit");
        // The box holds 1 at this point; selecting it makes the typed 12 replace that digit
        // instead of joining it.
        Edit->selectAll();
        QTest::keyClicks(Edit, QStringLiteral("12"));
        QTest::keyClick(Edit, Qt::Key_Return);
        EXPECT_EQ(P.CurrentPage(), 12);
        Click(P, "NextPageBtn");
        EXPECT_EQ(P.CurrentPage(), 13);

        // The zoom moves by a quarter: 1.0 to 1.25 with the button, back to 1.0 with Ctrl+Minus,
        // then to 0.75. The shortcut and the zoom out button must take the same step.
        Click(P, "Zoom100Btn");
        EXPECT_DOUBLE_EQ(P.Zoom(), 1.0);
        EXPECT_EQ(Child<QLabel>(P, "ZoomLabel")->text(), QStringLiteral("100%"));
        Click(P, "ZoomInBtn");
        EXPECT_DOUBLE_EQ(P.Zoom(), 1.25);
        QTest::keyClick(&P, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(P.Zoom(), 1.0);
        Click(P, "ZoomOutBtn");
        EXPECT_DOUBLE_EQ(P.Zoom(), 0.75);
        Click(P, "WholePageBtn");
        EXPECT_EQ(P.ZoomMode(), TQRZoomMode::WholePage);
        QWidget* View = Child<QWidget>(P, "PageView");
        QWidget* Scroll = Child<QWidget>(P, "PageScroll");
        // The fit modes are compared with the scroll area because its size in pixels depends on
        // the window and the platform.
        EXPECT_LE(View->height(), Scroll->height());
        Click(P, "FitWidthBtn");
        EXPECT_EQ(P.ZoomMode(), TQRZoomMode::FitWidth);
        EXPECT_LE(View->width(), Scroll->width());
        // The lower bound matters too: a page drawn far too small would pass the check above.
        EXPECT_GT(View->width(), Scroll->width() * 3 / 4);

        // Rows 5, 1002 and 1999 are "Client 5 SRL": pages 1, 18 and 36.
        Click(P, "FirstPageBtn");
        QTest::keyClick(&P, Qt::Key_F, Qt::ControlModifier);
        auto* Find = Child<QLineEdit>(P, "FindEdit");
        // Typed in lower case on purpose: the search must ignore case. The full text keeps out
        // names such as "Client 55 SRL", which leaves three hits.
        QTest::keyClicks(Find, QStringLiteral("client 5 srl"));
        QTest::keyClick(Find, Qt::Key_Return);
        EXPECT_EQ(P.HitCount(), 3);
        EXPECT_EQ(Child<QLabel>(P, "FindStatusLabel")->text(), QStringLiteral("1 din 3"));
        EXPECT_EQ(P.CurrentPage(), 1);
        Click(P, "FindNextBtn");
        EXPECT_EQ(P.CurrentPage(), 18);
        // Pages() counts from 0 while CurrentPage() counts from 1, so page 18 is element 17. A hit
        // refers to its text by the index within that page.
        EXPECT_EQ(P.Pages()[17].Texts[P.Hits()[P.CurrentHit()].TextIndex].Text, QStringLiteral("Client 5 SRL"));
        QTest::keyClick(Find, Qt::Key_Return); // Enter again goes on
        EXPECT_EQ(P.CurrentPage(), 36);
        EXPECT_EQ(Child<QLabel>(P, "FindStatusLabel")->text(), QStringLiteral("3 din 3"));
        Click(P, "FindNextBtn"); // and round to the first
        EXPECT_EQ(P.CurrentPage(), 1);
        Click(P, "FindPrevBtn");
        EXPECT_EQ(P.CurrentPage(), 36);
        // Return with unchanged text moves to the next hit, so the text has to change for a new
        // search to start.
        Find->clear();
        QTest::keyClicks(Find, QStringLiteral("nowhere"));
        QTest::keyClick(Find, Qt::Key_Return);
        EXPECT_EQ(P.HitCount(), 0);
        EXPECT_EQ(Child<QLabel>(P, "FindStatusLabel")->text(), QStringLiteral("Negasit"));

        Click(P, "CloseBtn");
    });
    QRShowPreview(Pages);
    // Verify comes after the window has closed, because the script plays out during QRShowPreview.
    Script.Verify();
}

TEST(Preview, CancelStopsMakingPages)
{
    TScriptedInteraction Script(Report());
    // The expected counts in these tests fit 56 rows a page: 20000 / 56 is 357.1, hence 358 pages
    // in full, too many to be finished before the cancel.
    TTablePages Pages(20000);
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        // Pages are made in idle time, a slice at a time; on a busy machine a
        // slice may make a single page, so wait (boundedly) for a second one.
        QElapsedTimer Waited;
        Waited.start();
        // The loop ends on a second page, on a finished report or after 30 seconds; the check
        // below then tells the first case from a timeout.
        while (P.PageCount() <= 1 && !P.Finished() && Waited.elapsed() < 30000)
            QApplication::processEvents();
        EXPECT_GT(P.PageCount(), 1);
        Click(P, "MakingCancelBtn");
        EXPECT_TRUE(P.Finished());
        // The count is taken before events run again: page making still alive in idle time would
        // raise it.
        const int Made = P.PageCount();
        EXPECT_LT(Made, 358);
        QApplication::processEvents();
        EXPECT_EQ(P.PageCount(), Made);
        EXPECT_FALSE(Child<QProgressBar>(P, "MakingProgress")->isVisible());
        // Setting the modal result ends the window without going through its Close button.
        P.SetModalResult(mrOk);
    });
    QRShowPreview(Pages);
}

TEST(Preview, SavesToPdfAndToARegisteredFilter)
{
    RegisterTestFilter();
    QTemporaryDir Dir;
    TScriptedInteraction Script(Report());
    TTablePages Pages(60);
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        Activate(P);
        // Typed without an extension: the chosen type's (PDF, the one offered) is added.
        Script.ExpectSaveFile()
            .Check([](const TFileRequest& R) {
                EXPECT_EQ(R.Filter, TQRPreview::SaveFilter());
                EXPECT_EQ(R.FilterIndex, 2);
                EXPECT_TRUE(R.DefaultExt.isEmpty());
            })
            .Answer(Dir.filePath(QStringLiteral("saved")));
        // The shortcut opens the save dialog at once, so its answer had to be queued before this
        // key.
        QTest::keyClick(&P, Qt::Key_S, Qt::ControlModifier);
        // Cleared right before the export, so the counts below belong to this one save and not to
        // an earlier test.
        TRecordingFilter::Calls().clear();
        P.SaveToFile(Dir.filePath(QStringLiteral("out.TST")), int(3 + TQRExportFilterLibrary::Instance().Filters().size()));
        P.SaveToFile(Dir.filePath(QStringLiteral("page.png")), int(TQRSaveType::Png));
        Click(P, "CloseBtn");
    });
    QRShowPreview(Pages);
    Script.Verify();
    // The answer "saved" had no extension and took the chosen type's, in capitals; on a
    // case-sensitive file system the name must match exactly.
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("saved.PDF"))));
    QProcess Text;
    // The "-" sends the text to standard output. With 56 rows a page this client stands on the
    // second page, so finding it shows that more than the first page was saved.
    Text.start(QStringLiteral("pdftotext"), {Dir.filePath(QStringLiteral("saved.PDF")), QStringLiteral("-")});
    Text.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(Text.readAllStandardOutput()).contains(QStringLiteral("Client 59 SRL")));

    const QStringList& Calls = TRecordingFilter::Calls();
    // Fatal, because the lines below index into the list.
    ASSERT_GE(Calls.size(), 5);
    EXPECT_EQ(Calls.first(), QStringLiteral("Start 2100 2970 Arial"));
    EXPECT_EQ(Calls[1], QStringLiteral("EndPage"));
    EXPECT_EQ(Calls[2], QStringLiteral("Text 1050 100 Lista clienti")); // centred: the box's centre
    EXPECT_EQ(Calls.count(QStringLiteral("NewPage")), 1);
    // One EndPage comes right after Start, before any text. With it, the two pages give three
    // EndPage calls but a single NewPage.
    EXPECT_EQ(Calls.count(QStringLiteral("EndPage")), 3);
    EXPECT_EQ(Calls.last(), QStringLiteral("Finish ") + Dir.filePath(QStringLiteral("out.TST")));

    // PNG export writes one file a page: the first keeps the given name, the second gets "-2", and
    // two pages leave no "-3".
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("page.png"))));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("page-2.png"))));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("page-3.png"))));
}

TEST(Preview, SavedPageFileLoadsBackThroughTheOpenDialog)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("kept.QRP"));
    TScriptedInteraction Script(Report());
    TTablePages Pages(100);
    // Declared outside the lambda because the pages are compared after the first window has
    // closed.
    QList<TQRPage> Saved;
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        P.SaveToFile(Path, int(TQRSaveType::PageFile));
        Saved = P.Pages();
        P.SetModalResult(mrOk);
    });
    QRShowPreview(Pages);
    ASSERT_EQ(Saved.size(), 2);

    // Without a page source the window starts empty. Page numbers count from 1, so 0 means that
    // there is no current page.
    TQRPreview Empty(nullptr);
    Activate(Empty);
    EXPECT_EQ(Empty.PageCount(), 0);
    EXPECT_EQ(Empty.CurrentPage(), 0);
    Script.ExpectOpenFile()
        .Check([](const TFileRequest& R) { EXPECT_EQ(R.Filter, QStringLiteral("Raport Calvoro (*.QRP)|*.QRP")); })
        .Answer(Path);
    Click(Empty, "LoadBtn");
    // Compares the pages by value, so whatever takes part in their equality has to survive being
    // written and read.
    EXPECT_EQ(Empty.Pages(), Saved);
    EXPECT_EQ(Empty.CurrentPage(), 1);
    EXPECT_EQ(Empty.Caption(), QStringLiteral("Previzualizare - kept.QRP"));
    // Find returns the number of hits and also moves to the first one, here on the second page.
    EXPECT_EQ(Empty.Find(QStringLiteral("Client 99 SRL")), 1);
    EXPECT_EQ(Empty.CurrentPage(), 2);

    // A file that is no page file is refused with its name, the pages stay.
    const QString Bad = Dir.filePath(QStringLiteral("bad.QRP"));
    QFile F(Bad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a page file");
    // QFile buffers its writes; closing puts the text on disk before LoadFromFile opens the same
    // path.
    F.close();
    EXPECT_THROW(Empty.LoadFromFile(Bad), EReadError);
    EXPECT_EQ(Empty.PageCount(), 2);
    Script.Verify();
}

TEST(Preview, PrinterSetupAndPrintFromTheWindow)
{
    TFakePrinter Fake;
    TScriptedInteraction Script(Report());
    TTablePages Pages(120); // 3 pages
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        Activate(Form);
        // Queued before the click that opens the dialog. The answer is a printer index and an
        // orientation, so (0, 1) keeps "Laser" and turns it to landscape.
        Script.ExpectPrinterSetup()
            .Check([](const TPrinterSetupRequest& R) {
                EXPECT_EQ(R.Printers, QStringList({QStringLiteral("Laser"), QStringLiteral("Matrix")}));
                EXPECT_EQ(R.PrinterIndex, 0);
                EXPECT_EQ(R.Orientation, 0);
            })
            .Answer(0, 1);
        Click(Form, "PrinterSetupBtn");
        EXPECT_EQ(Printer().Orientation(), poLandscape);
        QTest::keyClick(&Form, Qt::Key_P, Qt::ControlModifier);
        Activate(Form); // the printing progress window was the active one
        QTest::keyClick(&Form, Qt::Key_W, Qt::ControlModifier); // Close: every binding of the standard key
    });
    QRShowPreview(Pages);
    Script.Verify();
    EXPECT_EQ(Fake.PrintedPages(), 3);
}

TEST(PrinterSetup, SetsPrinterAndOrientationOrNothingOnCancel)
{
    TFakePrinter Fake;
    TScriptedInteraction Script(Report());
    // The two dialogs are answered in this order: the first Execute takes "Matrix" in landscape,
    // the second is cancelled and must leave that choice alone.
    Script.ExpectPrinterSetup().Answer(1, 1);
    Script.ExpectPrinterSetup().Cancel();
    TQRPrinterSetupDialog Dialog;
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(Printer().PrinterIndex(), 1);
    EXPECT_EQ(Printer().Orientation(), poLandscape);
    // 180 is the resolution given to "Matrix", so the device values follow the selected printer.
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSX), 180);
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Printer().PrinterIndex(), 1);
}

// Pages count from 1, and 0 for First or Last means no limit on that side: First 4 with Last 0
// prints pages 4 and 5 of 5.
struct TPrintCase {
    int Copies, First, Last;
    int Printed; // pages in the output
};

class PrintJob : public testing::TestWithParam<TPrintCase> {};

TEST_P(PrintJob, CopiesAndPageRange)
{
    TFakePrinter Fake;
    TTablePages Pages(280); // 5 pages
    TQRPrintJob Job(Pages);
    Job.Copies = GetParam().Copies;
    Job.FirstPage = GetParam().First;
    Job.LastPage = GetParam().Last;
    EXPECT_TRUE(Job.Run());
    EXPECT_EQ(Fake.PrintedPages(), GetParam().Printed);
}

// Printed is the pages in range times the copies. In the last case the range 5 to 9 shrinks to
// page 5 alone, and three copies of it make 3.
INSTANTIATE_TEST_SUITE_P(Ranges, PrintJob,
                         testing::Values(TPrintCase{1, 0, 0, 5},  // all pages
                                         TPrintCase{2, 0, 0, 10}, // a PDF printer cannot copy: printed twice
                                         TPrintCase{1, 2, 3, 2}, TPrintCase{1, 4, 0, 2}, TPrintCase{1, 0, 1, 1},
                                         TPrintCase{3, 5, 9, 3})); // a last page beyond the end

TEST(PrintJob, PdfPrinterAsksForItsFile)
{
    QTemporaryDir Dir;
    TPrinterDescription Pdf;
    Pdf.Name = QStringLiteral("PDF");
    Pdf.Kind = TPrinterKind::Pdf;
    // The printer is swapped by hand here, so the last line has to put the old one back. An ASSERT
    // added in between would return early and leave this printer in place for later tests.
    auto Old = SetPrinterObject(std::make_unique<TPrinter>(QList<TPrinterDescription>{Pdf}));
    TScriptedInteraction Script(Report());
    // The first answer serves QRPrintPages and the second, a cancel, serves the job run after it.
    // The name offered is the report's title with ".pdf"; the answer without an extension is saved
    // as "printed.PDF".
    Script.ExpectSaveFile()
        .Check([](const TFileRequest& R) {
            EXPECT_EQ(R.Title, QStringLiteral("Print to file"));
            EXPECT_EQ(R.FileName, QStringLiteral("Lista clienti.pdf"));
        })
        .Answer(Dir.filePath(QStringLiteral("printed")));
    Script.ExpectSaveFile().Cancel();
    TTablePages Pages(100);
    TQRPrinterSettings Settings;
    QRPrintPages(Pages, Settings);
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("printed.PDF"))));
    TTablePages Again(100);
    TQRPrintJob Job(Again);
    EXPECT_FALSE(Job.Run()); // cancelled: nothing printed
    EXPECT_EQ(Job.PagesPrinted(), 0);
    Script.Verify();
    SetPrinterObject(std::move(Old));
}

TEST(PrintJob, ShowsPrintingProgressAndCancels)
{
    TFakePrinter Fake;
    TTablePages Pages(560); // 10 pages
    TQRPrintJob Job(Pages);
    QStringList Seen;
    // The hook runs once a page is done, when the label already names the next one: Done 1 shows
    // "Printing page 2". Clicking the button at Done 2 therefore stops the job with two pages
    // printed, while page 3 has been announced but not made.
    Job.OnPage = [&](QProgressDialog& Progress, int Done) {
        Seen << Progress.windowTitle() + QStringLiteral(": ") + Progress.labelText();
        EXPECT_TRUE(Progress.isVisible());
        EXPECT_FALSE(Progress.isModal());
        if (Done == 2)
            QTest::mouseClick(Progress.findChild<QPushButton*>(), Qt::LeftButton);
    };
    EXPECT_FALSE(Job.Run());
    EXPECT_EQ(Job.PagesPrinted(), 2);
    // Two pages had already gone to the printer, so cancelling must discard the output and not
    // just stop adding to it.
    EXPECT_FALSE(QFile::exists(Fake.Output)) << "a cancelled job leaves no file";
    EXPECT_EQ(Seen, QStringList({QStringLiteral("Printing progress: Printing page 2"),
                                 QStringLiteral("Printing progress: Printing page 3")}));
}

} // namespace

#include "../report/TestDataSet.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQuickRep.h"

namespace {

TEST(Preview, ShowsALaidOutReportAndPrintsItWithItsSettings)
{
    TFakePrinter Fake;
    TComponent Owner;
    TTestDataSet Data(TestColumns({{"Name", ftString}}), {});
    for (int I = 0; I < 150; ++I)
        Data.Rows.append({QStringLiteral("Client %1").arg(I + 1)});
    Data.Open();
    // The report, its band and its text field are created with Owner as their owner, and the test
    // does not delete them itself.
    auto* Rep = new TQuickRep(&Owner);
    Rep->DataSet = &Data;
    Rep->ReportTitle = QStringLiteral("Clienti");
    auto* Detail = new TQRBand(&Owner);
    Detail->BandType = rbDetail;
    Detail->Height = 24;
    Detail->SetParentReport(Rep);
    auto* Name = new TQRDBText(&Owner);
    Name->DataSet = &Data;
    Name->DataField = QStringLiteral("Name");
    Name->Width = 200;
    Name->SetParent(Detail);

    TScriptedInteraction Script(Report());
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        EXPECT_EQ(P.Caption(), QStringLiteral("Previzualizare - Clienti"));
        // Makes the remaining pages at once, so the page count is final and the search covers the
        // last row, "Client 150".
        P.MakeAllPages();
        EXPECT_GT(P.PageCount(), 1);
        EXPECT_EQ(P.Find(QStringLiteral("Client 150")), 1);
        EXPECT_EQ(P.CurrentPage(), P.PageCount());
        P.SetModalResult(mrOk);
    });
    Rep->Preview();
    Script.Verify();

    // Printing makes the pages again, with the report's copies and range.
    Rep->PrinterSettings.Copies = 2;
    Rep->PrinterSettings.FirstPage = 2;
    Rep->PrinterSettings.LastPage = 2;
    Rep->Print();
    EXPECT_EQ(Fake.PrintedPages(), 2);
}

// A report of 150 rows on 4 pages, counting the times it is made.
struct TCountedReport {
    // Members are initialised in the order they are declared, so Owner must stay above Rep, whose
    // initialiser takes its address.
    TComponent Owner;
    TTestDataSet Data{TestColumns({{"Name", ftString}}), {}};
    TQuickRep* Rep = new TQuickRep(&Owner);
    int Made = 0;
    TCountedReport()
    {
        for (int I = 0; I < 150; ++I)
            Data.Rows.append({QStringLiteral("Client %1").arg(I + 1)});
        Data.Open();
        Rep->DataSet = &Data;
        // Called once each time the report is made. The lambda holds this, so a copied or moved
        // TCountedReport would go on counting into the original object.
        Rep->BeforePrint = [this](TQuickRep&, bool&) { ++Made; };
        auto* Detail = new TQRBand(&Owner);
        Detail->BandType = rbDetail;
        Detail->Height = 24;
        Detail->SetParentReport(Rep);
        auto* Name = new TQRDBText(&Owner);
        Name->DataSet = &Data;
        Name->DataField = QStringLiteral("Name");
        Name->Width = 200;
        Name->SetParent(Detail);
    }
};

TEST(Preview, PrintsTheReportAsPrintingItDirectlyDoes)
{
    TFakePrinter Fake;
    TCountedReport R;
    R.Rep->PrinterSettings.Copies = 3;
    R.Rep->PrinterSettings.FirstPage = 2;
    R.Rep->PrinterSettings.LastPage = 3;
    TScriptedInteraction Script(Report());
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        auto& P = static_cast<TQRPreview&>(Form);
        P.MakeAllPages();
        ASSERT_EQ(P.PageCount(), 4);
        // Previewing made the report once; the click on Print below makes it a second time, which
        // the last check of the test counts.
        EXPECT_EQ(R.Made, 1);
        Click(Form, "PrintBtn");
        P.SetModalResult(mrOk);
    });
    R.Rep->Preview();
    Script.Verify();
    EXPECT_EQ(Fake.PrintedPages(), 6) << "pages 2 and 3, three times";
    EXPECT_EQ(R.Made, 2) << "printing makes the report again, its BeforePrint first";
}

TEST(Preview, PrintsOnThePrinterSetUpInTheWindow)
{
    TFakePrinter Fake;
    TCountedReport R;
    // Both the report's own settings and the current printer start on "Matrix", so pages can reach
    // "Laser" only if the choice made in the window overrides them.
    R.Rep->PrinterSettings.PrinterIndex = 1; // "Matrix", which prints nowhere
    Printer().SetPrinterIndex(1);
    TScriptedInteraction Script(Report());
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& Form) {
        Activate(Form);
        Script.ExpectPrinterSetup().Answer(0, 1); // "Laser", landscape
        Click(Form, "PrinterSetupBtn");
        Click(Form, "PrintBtn");
        static_cast<TQRPreview&>(Form).SetModalResult(mrOk);
    });
    R.Rep->Preview();
    Script.Verify();
    // Had the job gone to "Matrix", there would be no output file and the count would be -1.
    EXPECT_EQ(Fake.PrintedPages(), 4);
    EXPECT_EQ(Printer().PrinterIndex(), 0);
    EXPECT_EQ(Printer().Orientation(), poLandscape);
}

TEST(Preview, PrintsLoadedPagesWithItsSettings)
{
    TFakePrinter Fake;
    TQRPreview Preview(nullptr);
    TTablePages Pages(280); // 5 pages
    // Kept in the fake printer's temporary directory, so it is removed together with the printed
    // output.
    const QString Saved = Fake.Dir.filePath(QStringLiteral("saved.QRP"));
    {
        // The block destroys the window that made the pages before the other loads them, so the
        // file is all that passes between the two.
        TQRPreview Made(&Pages);
        // No page was asked for beforehand, yet all five must be in the file: saving has to make
        // the remaining pages first.
        Made.SaveToFile(Saved, int(TQRSaveType::PageFile));
    }
    Preview.LoadFromFile(Saved);
    Preview.PrinterSettings.Copies = 3;
    // LastPage is left at its default, which lets the range run to the end: pages 4 and 5, times
    // three copies, give 6.
    Preview.PrinterSettings.FirstPage = 4;
    EXPECT_TRUE(Preview.Print());
    EXPECT_EQ(Fake.PrintedPages(), 6) << "pages 4 and 5, three times";
}

} // namespace
