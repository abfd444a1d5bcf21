// Layout benchmark: a report shaped like the runner's (page header with firm,
// title, date, page number, ruled caption line; a ruled detail line of a
// running number and five columns; a summary with totals) over an in-memory
// data set, at several row counts. Prints the seconds to lay out every page,
// the memory all pages take while held (as a preview holds them), and the
// seconds to lay out and write the PDF through the output layer.
//
//   bench_report_layout [--png FILE] [ROWS ...]      (default 10000 100000)
//   --png FILE also saves the first page of the first size as a picture.
#include "platform/db/TDataSet.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// A data set that stores no rows: it keeps the row count and computes each value when asked. The
// memory measured in main is therefore not swollen by a table of source data.
class TRows : public TDataSet {
public:
    // The order of these definitions fixes the column numbers that InternalValue switches on;
    // change both together.
    explicit TRows(int N) : FRows(N)
    {
        FDefs.Add(QStringLiteral("Cod"), ftInteger);
        FDefs.Add(QStringLiteral("Denumire"), ftString, 40);
        FDefs.Add(QStringLiteral("Cantitate"), ftFloat);
        FDefs.Add(QStringLiteral("Pret"), ftFloat);
        FDefs.Add(QStringLiteral("Data"), ftDate);
    }
    // Closed here, while the object is still a TRows: once the base destructor runs, virtual calls
    // no longer reach the overrides below.
    ~TRows() override { Close(); }

protected:
    void InternalOpen() override { SetColumns(FDefs); }
    void InternalClose() override {}
    // Valid rows are 0 to FRows - 1, so a count of 0 has no record at all.
    bool InternalHasRecord(int ARow) override { return ARow >= 0 && ARow < FRows; }
    int InternalRecordCount() override { return FRows; }
    // Row 320 gives 321, "Articol de stoc 320", 30.0 (20 * 1.5), 1050.75 (1000 + 7 * 7.25) and
    // 2024-11-16.
    QVariant InternalValue(int Row, int Column) const override
    {
        switch (Column) {
        case 0: return Row + 1;
        case 1: return QStringLiteral("Articol de stoc %1").arg(Row % 977);
        case 2: return (Row % 50) * 1.5;
        case 3: return 1000.0 + (Row % 313) * 7.25;
        default: return QDate(2024, 1, 1).addDays(Row % 365);
        }
    }

private:
    TFieldDefs FDefs;
    int FRows;
};

// The second number in statm is the resident size in pages; with 4096-byte pages, 5000 of them
// make 20000 KB. Returns 0 when the file can't be read.
long RssKb()
{
    QFile F(QStringLiteral("/proc/self/statm"));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Parts = F.readAll().split(' ');
    return Parts.size() > 1 ? Parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Builds the bands but leaves Data closed; main opens it before asking for pages. Form comes first
// because Report and the controls are constructed with its address.
struct TReport {
    TComponent Form;
    TRows Data;
    TQuickRep* Report = new TQuickRep(&Form);

    explicit TReport(int Rows) : Data(Rows)
    {
        Report->DataSet = &Data;
        Report->ReportTitle = QStringLiteral("Situatie stocuri");
        Report->Page.SetValues({100, 2970, 100, 2100, 100, 100, 0});
        Report->PrintIfEmpty = false;
        auto* Header = Band(rbPageHeader, 170);
        Label(Header, QStringLiteral("SC Exemplu SRL"), 4, 3, 0, true);
        Label(Header, QStringLiteral("Str. Lunga 1, Brasov"), 4, 25, 0, true);
        Label(Header, QStringLiteral("Situatie stocuri"), 408, 5, 0, true);
        auto* Date = new TQRSysData(&Form);
        Date->Data = qrsDateTime;
        Date->Left = 4;
        Date->Top = 123;
        Date->Width = 149;
        Date->SetParent(Header);
        auto* PageNo = new TQRSysData(&Form);
        PageNo->Data = qrsPageNumber;
        PageNo->Text = QStringLiteral("Pag. ");
        PageNo->Alignment = taRightJustify;
        PageNo->Left = 605;
        PageNo->Top = 122;
        PageNo->Width = 105;
        PageNo->SetParent(Header);
        // Left edges of the five data columns. The running number has the 50 pixels before the
        // first, and the last column ends at 718.
        const int Lines[] = {50, 150, 400, 500, 600};
        // Rules only the caption strip at the foot of the band: 146 + 23 = 169, just inside the
        // height of 170.
        Grid(Header, 146, 23, Lines, true);
        Label(Header, QStringLiteral("Nr CRT"), 3, 150, 0, true);
        const char* Captions[] = {"Cod", "Denumire", "Cantitate", "Pret", "Data"};
        // Five pixels are left free on each side. "Denumire" starts at 155 and is 400 - 150 - 10 =
        // 240 wide; the last column has no next line and uses 718 instead.
        for (int i = 0; i < 5; ++i)
            Label(Header, QLatin1String(Captions[i]), Lines[i] + 5, 150, (i < 4 ? Lines[i + 1] : 718) - Lines[i] - 10, false);

        auto* Detail = Band(rbDetail, 24);
        // Starting at -1 with height 24, the grid ends at 23, exactly where the grid of a detail
        // band directly below begins, so neighbouring rows share a line.
        Grid(Detail, -1, 24, Lines, false);
        auto* Count = new TQRExpr(&Form);
        Count->Expression = QStringLiteral("COUNT");
        Count->AutoSize = true;
        Count->Left = 2;
        Count->Top = 3;
        Count->SetParent(Detail);
        for (int i = 0; i < 5; ++i) {
            auto* T = new TQRDBText(&Form);
            T->DataSet = &Data;
            T->DataField = QLatin1String(Captions[i]);
            // Only Cantitate and Pret get a number mask; the other fields have an empty one.
            T->Mask = i == 2 || i == 3 ? QStringLiteral("#,##0.00") : QString();
            T->Alignment = i == 1 ? taLeftJustify : taRightJustify;
            T->Left = Lines[i] + 5;
            T->Top = 3;
            T->Width = (i < 4 ? Lines[i + 1] : 718) - Lines[i] - 10;
            T->SetParent(Detail);
        }
        auto* Summary = Band(rbSummary, 24);
        // An array can't have zero length, so this holds a dummy entry and the Count of 0 passed
        // below keeps it from being drawn.
        const int None[] = {0};
        Grid(Summary, -1, 24, None, false, 0);
        Label(Summary, QStringLiteral("Total"), 4, 3, 0, true);
        // Totals use the same left edge and width as their detail columns, so the figures line up.
        // Both columns have a following line, so the 718 case isn't needed here.
        for (int i : {2, 3}) {
            auto* C = new TQRDBCalc(&Form);
            C->DataSource = &Data;
            C->SetDataField(QLatin1String(Captions[i]));
            C->PrintMask = QStringLiteral("#,##0.00");
            C->Alignment = taRightJustify;
            C->Left = Lines[i] + 5;
            C->Top = 3;
            C->Width = Lines[i + 1] - Lines[i] - 10;
            C->SetParent(Summary);
        }
    }
    TQRBand* Band(TQRBandType Type, int Height)
    {
        auto* B = new TQRBand(&Form);
        B->BandType = Type;
        B->Height = Height;
        B->SetParentReport(Report);
        return B;
    }
    void Label(TQRBand* B, const QString& Caption, int Left, int Top, int Width, bool AutoSize)
    {
        auto* L = new TQRLabel(&Form);
        L->Caption = Caption;
        L->Left = Left;
        L->Top = Top;
        L->Width = Width;
        L->AutoSize = AutoSize;
        L->SetParent(B);
    }
    // N is deduced from the array, so callers normally leave Count out. A given Count must not
    // exceed N.
    template <size_t N>
    void Grid(TQRBand* B, int Top, int Height, const int (&Lines)[N], bool TopLine, size_t Count = N)
    {
        auto* G = new TQRPrintableGrid(&Form);
        G->Top = Top;
        G->Width = 718;
        G->Height = Height;
        G->StretchGrid = true;
        // The first flag is the top line, which only the header grid asks for; the other three are
        // on for every band.
        G->Margins = {TopLine, true, true, true};
        for (size_t i = 0; i < Count; ++i)
            G->AddColLine(Lines[i]);
        G->SetParent(B);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    QList<int> Sizes;
    QString Png;
    const QStringList Args = App.arguments().mid(1);
    for (qsizetype i = 0; i < Args.size(); ++i) {
        if (Args.at(i) == QLatin1String("--png") && i + 1 < Args.size())
            Png = Args.at(++i);
        else
            Sizes << Args.at(i).toInt();
    }
    if (Sizes.isEmpty())
        Sizes = {10000, 100000};
    QTemporaryDir Dir;
    std::printf("%8s %6s %10s %12s %10s %12s\n", "rows", "pages", "layout s", "pages MB", "pdf s", "first page s");
    for (int Rows : Sizes) {
        double LayoutS = 0, PdfS = 0, FirstS = 0;
        long HeldKb = 0;
        int Pages = 0;
        {
            TReport R(Rows);
            // Opened before the timer starts, so opening the data set is not counted as layout.
            R.Data.Open();
            const long Before = RssKb();
            QElapsedTimer T;
            T.start();
            TQRPage First;
            // Times one page alone, the wait before a reader sees anything. The run is then
            // cancelled so that Prepare can lay out the whole report under its own timing.
            R.Report->MakeNextPage(First);
            FirstS = T.nsecsElapsed() / 1e9;
            R.Report->CancelProduction();
            T.restart();
            R.Report->Prepare();
            LayoutS = T.nsecsElapsed() / 1e9;
            Pages = R.Report->PageCount();
            // Read while R still holds its pages and before a picture is painted, which would add
            // memory of its own.
            HeldKb = RssKb() - Before;
            if (!Png.isEmpty() && Pages > 0) {
                TQRPainter::SavePng(R.Report->Pages().first(), Png, 120);
                // Cleared after the first save, so later sizes don't overwrite the picture.
                Png.clear();
            }
        }
        {
            // A fresh report, built after the first one and its pages are gone. The PDF time thus
            // covers layout and writing together, and should be compared with the layout time
            // rather than added to it.
            TReport R(Rows);
            R.Data.Open();
            QElapsedTimer T;
            T.start();
            QRWritePdf(*R.Report, Dir.filePath(QStringLiteral("out.pdf")));
            PdfS = T.nsecsElapsed() / 1e9;
        }
        std::printf("%8d %6d %10.3f %12.1f %10.3f %12.4f\n", Rows, Pages, LayoutS, HeldKb / 1024.0, PdfS, FirstS);
    }
    return 0;
}
