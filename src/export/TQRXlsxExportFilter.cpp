#include "export/TQRXlsxExportFilter.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRCustomBand.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What a page gave of one text.
struct TCell {
    double Left = 0, Width = 0, Top = 0, Height = 0; // tenths of a millimetre
    QString Text;
    TQRValueKind Kind = TQRValueKind::Text;
    double Value = 0;
    QString Mask;
    qint8 Band = -1;
};

// A column of the sheet: the box of its caption, and the widest box of a
// text written in it.
struct TColumn {
    double Left = 0, Right = 0;
    double Width = 0;
};

constexpr double PixelsPerTenth = 96.0 / 254.0;
// Longest text a cell holds.
constexpr qsizetype MaxCellText = 32767;
// Whole numbers from here on lose digits as doubles: such a value stays text.
constexpr double ExactIntegerLimit = 9007199254740992.0;

bool IsHeaderBand(qint8 Band) { return Band == rbPageHeader || Band == rbColumnHeader || Band == rbTitle; }

// A character of a format code written as itself, whatever it is.
void AppendLiteral(QString& Out, QChar C)
{
    Out += QLatin1Char('\\');
    Out += C;
}

// A printing mask ("#,##0.00", sections "positive;negative;zero", text in
// quotes and around the digits) as a number format code: placeholders and
// section separators as they are, every other character a literal.
QString NumberFormatCode(const QString& Mask)
{
    QString Out;
    QChar Quote;
    for (const QChar C : Mask) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            else
                AppendLiteral(Out, C);
        } else if (C == u'"' || C == u'\'') {
            Quote = C;
        } else if (C == u'0' || C == u'#' || C == u'.' || C == u',' || C == u';') {
            Out += C;
        } else {
            AppendLiteral(Out, C);
        }
    }
    return Out;
}

// A QDate::toString pattern as a date format code: days, months and years
// by their letters, text in quotes and separators as literals (a bare "/"
// would become the reader's own date separator).
QString DateFormatCode(const QString& Pattern)
{
    QString Out;
    for (qsizetype I = 0; I < Pattern.size();) {
        const QChar C = Pattern.at(I);
        if (C == u'\'') {
            qsizetype J = I + 1;
            if (J < Pattern.size() && Pattern.at(J) == u'\'') { // '' is a quote
                AppendLiteral(Out, C);
                I = J + 1;
                continue;
            }
            for (; J < Pattern.size(); ++J) {
                if (Pattern.at(J) == u'\'') {
                    if (J + 1 < Pattern.size() && Pattern.at(J + 1) == u'\'') {
                        AppendLiteral(Out, u'\'');
                        ++J;
                        continue;
                    }
                    break;
                }
                AppendLiteral(Out, Pattern.at(J));
            }
            I = J + 1;
            continue;
        }
        qsizetype Run = 1;
        while (I + Run < Pattern.size() && Pattern.at(I + Run) == C)
            ++Run;
        if (C == u'd') {
            Out += QString(std::min<qsizetype>(Run, 4), u'd');
        } else if (C == u'M') {
            Out += QString(std::min<qsizetype>(Run, 4), u'm');
        } else if (C == u'y') {
            Out += Run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else {
            for (qsizetype K = 0; K < Run; ++K)
                AppendLiteral(Out, C);
        }
        I += Run;
    }
    return Out;
}

// A date as the day number of a workbook's 1900 date system; false for a
// date before 1900, which it does not hold. Its day 60 is a 29 February
// 1900 that never was: the days before it count from one day later.
bool DateSerial(qint64 JulianDay, double& Serial)
{
    const qint64 First = QDate(1900, 1, 1).toJulianDay();
    if (JulianDay < First)
        return false;
    const qint64 March = QDate(1900, 3, 1).toJulianDay();
    Serial = double(JulianDay - (JulianDay < March ? First - 1 : QDate(1899, 12, 30).toJulianDay()));
    return true;
}

} // namespace

struct TQRXlsxExportFilter::TWorkbook {
    QString FileName;
    std::unique_ptr<TFileWriter> Target;
    std::unique_ptr<QTemporaryDir> Folder;
    QString Path; // the workbook in Folder
    QByteArray FolderName;
    lxw_workbook* Book = nullptr;
    lxw_worksheet* Sheet = nullptr;
    lxw_format* Bold = nullptr;
    lxw_format* Date = nullptr;
    QHash<QString, lxw_format*> Numbers; // by mask

    std::vector<TCell> Cells;   // the page's texts
    std::vector<TCell> Footer;  // the last page footer seen
    int Page = 0;
    std::vector<TColumn> Columns; // from the captions; empty when none
    lxw_row_t Row = 0;            // the next row to write
    int HeaderRow = -1;           // the captions' row
    int LastTableRow = -1;        // the last row of the table under the captions
    int LastColumn = -1;

    ~TWorkbook()
    {
        if (Book)
            lxw_workbook_free(Book); // nothing written: the folder goes with its files
    }

    [[noreturn]] void Fail(const QString& Reason) const { throw EInOutError(TFileWriter::Message(FileName, Reason)); }
    // A failure of the library: in the system's words when a system call
    // failed (a full disk, a file size limit), else in the library's.
    void Check(lxw_error Error) const
    {
        if (Error == LXW_NO_ERROR)
            return;
        const int System = errno;
        Fail(System != 0 ? QString::fromLocal8Bit(std::strerror(System)) : QString::fromUtf8(lxw_strerror(Error)));
    }

    lxw_format* NumberFormat(const QString& Mask)
    {
        if (Mask.isEmpty())
            return nullptr; // the general format: the shortest form, as printed
        auto It = Numbers.constFind(Mask);
        if (It != Numbers.constEnd())
            return *It;
        lxw_format* Format = workbook_add_format(Book);
        format_set_num_format(Format, NumberFormatCode(Mask).toUtf8().constData());
        Numbers.insert(Mask, Format);
        return Format;
    }

    // The column of a text under the captions: the one its box overlaps
    // most, else the nearest.
    int ColumnOf(const TCell& C) const
    {
        const double L = C.Left, R = C.Left + std::max(C.Width, 0.0);
        int Best = -1;
        double BestOverlap = 0;
        for (int I = 0; I < int(Columns.size()); ++I) {
            const TColumn& K = Columns[size_t(I)];
            const double Overlap = std::min(R, K.Right) - std::max(L, K.Left);
            // A text without a box (given by its position alone) falls in the column it stands in.
            const bool Hit = R > L ? Overlap > BestOverlap : Best < 0 && L >= K.Left && L <= K.Right;
            if (Hit) {
                Best = I;
                BestOverlap = Overlap;
            }
        }
        if (Best >= 0)
            return Best;
        double Nearest = 0;
        const double Middle = (L + R) / 2;
        for (int I = 0; I < int(Columns.size()); ++I) {
            const double D = std::abs((Columns[size_t(I)].Left + Columns[size_t(I)].Right) / 2 - Middle);
            if (Best < 0 || D < Nearest) {
                Best = I;
                Nearest = D;
            }
        }
        return Best;
    }

    void WriteCell(lxw_col_t Col, const TCell& C, lxw_format* Style)
    {
        if (C.Text.isEmpty())
            return;
        if (C.Kind == TQRValueKind::Number && std::isfinite(C.Value)
            && !(C.Mask.isEmpty() && std::abs(C.Value) >= ExactIntegerLimit)) {
            Check(worksheet_write_number(Sheet, Row, Col, C.Value, Style ? Style : NumberFormat(C.Mask)));
            return;
        }
        double Serial = 0;
        if (C.Kind == TQRValueKind::Date && DateSerial(qint64(C.Value), Serial)) {
            Check(worksheet_write_number(Sheet, Row, Col, Serial, Style ? Style : Date));
            return;
        }
        const QByteArray Utf8 = (C.Text.size() > MaxCellText ? C.Text.left(MaxCellText) : C.Text).toUtf8();
        Check(worksheet_write_string(Sheet, Row, Col, Utf8.constData(), Style));
    }

    // Writes one row: under the captions each text in its column (the next
    // free one when two fall in one), above them the texts side by side.
    void WriteRow(std::vector<const TCell*>& Texts, bool Captions)
    {
        if (Row >= LXW_ROW_MAX)
            Fail(QStringLiteral("the report has more rows than a worksheet holds (%1)").arg(LXW_ROW_MAX));
        errno = 0; // for Check: what a failed write leaves is its own
        std::stable_sort(Texts.begin(), Texts.end(), [](const TCell* A, const TCell* B) { return A->Left < B->Left; });
        const bool Mapped = !Columns.empty();
        std::vector<bool> Used;
        int Next = 0;
        bool Table = Mapped && !Captions;
        for (const TCell* C : Texts) {
            int Col = Mapped ? ColumnOf(*C) : Next;
            while (Col < int(Used.size()) && Used[size_t(Col)])
                ++Col;
            if (Col >= LXW_COL_MAX)
                continue;
            if (Col >= int(Used.size()))
                Used.resize(size_t(Col) + 1, false);
            Used[size_t(Col)] = true;
            Next = Col + 1;
            WriteCell(lxw_col_t(Col), *C, Captions ? Bold : nullptr);
            if (Mapped && Col < int(Columns.size()))
                Columns[size_t(Col)].Width = std::max(Columns[size_t(Col)].Width, C->Width);
            LastColumn = std::max(LastColumn, Col);
            if (C->Band == rbSummary || C->Band == rbPageFooter)
                Table = false;
        }
        if (Captions) {
            HeaderRow = int(Row);
            // In constant-memory mode a range can only be set while its
            // first row is the one being written: the filter is set on the
            // captions now and stretched over the rows below at the end.
            Check(worksheet_autofilter(Sheet, Row, 0, Row, lxw_col_t(std::max(LastColumn, 0))));
        }
        else if (Table && HeaderRow >= 0)
            LastTableRow = int(Row);
        ++Row;
    }

    // Rows of texts by their tops: a text joins the row whose first text's
    // top is within half that text's height above it.
    static std::vector<std::vector<const TCell*>> Rows(const std::vector<TCell>& Texts)
    {
        std::vector<const TCell*> ByTop;
        ByTop.reserve(Texts.size());
        for (const TCell& C : Texts)
            ByTop.push_back(&C);
        std::stable_sort(ByTop.begin(), ByTop.end(), [](const TCell* A, const TCell* B) { return A->Top < B->Top; });
        std::vector<std::vector<const TCell*>> Out;
        const TCell* First = nullptr;
        for (const TCell* C : ByTop) {
            const double Tolerance = First && First->Height > 0 ? First->Height / 2 : 15;
            if (!First || C->Top - First->Top > Tolerance) {
                Out.emplace_back();
                First = C;
            }
            Out.back().push_back(C);
        }
        return Out;
    }

    void EndPage()
    {
        if (Cells.empty())
            return;
        ++Page;
        // Page headers and column headers once, from the first page; the
        // page footer once, from the last.
        std::vector<TCell> Body;
        Body.reserve(Cells.size());
        bool FooterSeen = false;
        for (TCell& C : Cells) {
            if (C.Band == rbPageFooter) {
                if (!FooterSeen)
                    Footer.clear();
                FooterSeen = true;
                Footer.push_back(std::move(C));
            } else if (Page == 1 || (C.Band != rbPageHeader && C.Band != rbColumnHeader)) {
                Body.push_back(std::move(C));
            }
        }
        Cells.clear();
        std::vector<std::vector<const TCell*>> Lines = Rows(Body);
        size_t Captions = Lines.size();
        if (Page == 1) {
            // The captions: the last line of several texts among the header
            // lines that open the report.
            for (size_t I = 0; I < Lines.size(); ++I) {
                if (!std::all_of(Lines[I].begin(), Lines[I].end(), [](const TCell* C) { return IsHeaderBand(C->Band); }))
                    break;
                if (Lines[I].size() >= 2)
                    Captions = I;
            }
        }
        for (size_t I = 0; I < Lines.size(); ++I) {
            if (I == Captions) {
                std::stable_sort(Lines[I].begin(), Lines[I].end(),
                                 [](const TCell* A, const TCell* B) { return A->Left < B->Left; });
                for (const TCell* C : Lines[I])
                    Columns.push_back({C->Left, C->Left + std::max(C->Width, 0.0), C->Width});
            }
            if (Columns.empty() && I != Captions) {
                // Above the captions each text has a row of its own in the
                // first column, so a long firm name or title is not cut by
                // the text beside it.
                std::stable_sort(Lines[I].begin(), Lines[I].end(),
                                 [](const TCell* A, const TCell* B) { return A->Left < B->Left; });
                for (const TCell* C : Lines[I]) {
                    std::vector<const TCell*> One{C};
                    WriteRow(One, false);
                }
            } else {
                WriteRow(Lines[I], I == Captions);
            }
        }
    }

    void Finish()
    {
        std::vector<std::vector<const TCell*>> Lines = Rows(Footer);
        for (std::vector<const TCell*>& L : Lines)
            WriteRow(L, false);
        for (size_t I = 0; I < Columns.size(); ++I)
            if (Columns[I].Width > 0)
                Check(worksheet_set_column_pixels(Sheet, lxw_col_t(I), lxw_col_t(I),
                                                  uint32_t(std::lround(Columns[I].Width * PixelsPerTenth)) + 8, nullptr));
        if (HeaderRow >= 0) {
            worksheet_freeze_panes(Sheet, lxw_row_t(HeaderRow + 1), 0);
            // The range's end, past the check of rows already written (the
            // workbook takes the range from these fields when it closes).
            Sheet->autofilter.last_row = lxw_row_t(std::max(LastTableRow, HeaderRow));
            Sheet->autofilter.last_col = lxw_col_t(std::max(LastColumn, int(Columns.size()) - 1));
        }
        lxw_workbook* Closing = Book;
        Book = nullptr;
        errno = 0;
        Check(workbook_close(Closing)); // frees the workbook as well
        // The bytes in place of the target, through its writer.
        QFile Made(Path);
        if (!Made.open(QIODevice::ReadOnly))
            Fail(Made.errorString());
        QByteArray Chunk;
        for (;;) {
            Chunk.resize(1 << 20);
            const qint64 Got = Made.read(Chunk.data(), Chunk.size());
            if (Got < 0)
                Fail(Made.errorString());
            if (Got == 0)
                break;
            Target->Write(Chunk.constData(), Got);
        }
        Target->Commit();
        Target.reset();
    }
};

TQRXlsxExportFilter::TQRXlsxExportFilter(const QString& AFileName) : TQRExportFilter(AFileName) {}

TQRXlsxExportFilter::~TQRXlsxExportFilter() = default;

QString TQRXlsxExportFilter::GetDescription() const { return QStringLiteral("Excel filter"); }
QString TQRXlsxExportFilter::GetExtension() const { return QStringLiteral("XLSX"); }
QString TQRXlsxExportFilter::GetFilterName() const { return QStringLiteral("Fisiere Excel"); }

void TQRXlsxExportFilter::Start(int PaperWidth, int PaperHeight, const TFont&)
{
    F.reset();
    auto W = std::make_unique<TWorkbook>();
    W->FileName = FileName();
    // The target's writer first: a target that cannot be written fails here,
    // as with the other filters.
    W->Target = std::make_unique<TFileWriter>(FileName());
    W->Folder = std::make_unique<QTemporaryDir>();
    if (!W->Folder->isValid())
        W->Fail(QStringLiteral("cannot make a temporary folder: %1").arg(W->Folder->errorString()));
    W->Path = W->Folder->filePath(QStringLiteral("report.xlsx"));
    W->FolderName = QFile::encodeName(W->Folder->path());
    lxw_workbook_options Options{};
    Options.constant_memory = LXW_TRUE;
    Options.tmpdir = W->FolderName.data();
    W->Book = workbook_new_opt(QFile::encodeName(W->Path).constData(), &Options);
    if (!W->Book)
        W->Fail(QStringLiteral("cannot start the workbook"));
    W->Sheet = workbook_add_worksheet(W->Book, "Raport");
    if (!W->Sheet)
        W->Fail(QStringLiteral("cannot start the worksheet"));
    // Printed from the spreadsheet, the sheet keeps the report's orientation
    // and all its columns on the width of one page.
    if (PaperWidth > PaperHeight)
        worksheet_set_landscape(W->Sheet);
    worksheet_set_paper(W->Sheet, 9); // A4
    worksheet_fit_to_pages(W->Sheet, 1, 0);
    W->Bold = workbook_add_format(W->Book);
    format_set_bold(W->Bold);
    W->Date = workbook_add_format(W->Book);
    format_set_num_format(W->Date, DateFormatCode(FormatSettings().ShortDateFormat).toUtf8().constData());
    F = std::move(W);
}

void TQRXlsxExportFilter::EndPage()
{
    if (!F)
        throw EInOutError(TFileWriter::Message(FileName(), QStringLiteral("the file is not open")));
    F->EndPage();
}

void TQRXlsxExportFilter::Finish()
{
    if (!F)
        throw EInOutError(TFileWriter::Message(FileName(), QStringLiteral("the file is not open")));
    F->Finish();
    F.reset();
}

void TQRXlsxExportFilter::NewPage() {}

void TQRXlsxExportFilter::TextOut(long double X, long double Y, const TFont&, TColor, TAlignment, const QString& Text)
{
    if (!F)
        return;
    TCell& C = F->Cells.emplace_back();
    C.Left = double(X);
    C.Top = double(Y);
    C.Text = Text;
}

void TQRXlsxExportFilter::PageTextOut(const TQRPageText& T)
{
    if (!F)
        return;
    TCell& C = F->Cells.emplace_back();
    C.Left = T.Left;
    C.Width = T.Width;
    C.Top = T.Top;
    C.Height = T.Height;
    C.Text = T.ExportText();
    C.Kind = T.ValueKind;
    C.Value = T.Value;
    C.Mask = T.Mask;
    C.Band = T.Band;
}
