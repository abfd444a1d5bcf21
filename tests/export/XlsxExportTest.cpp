// A report of several pages laid out by the engine over a query on a Paradox
// table, exported to an Excel workbook by the engine's export driver and read
// back by an independent reader (openpyxl, through read_workbook.py).
#include "ExportSupport.h"

#include "export/qrHtml.h"
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"
#include "support/ExpectError.h"
#include "support/TFileSizeLimit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace {

struct TClient {
    QString Name, TaxCode;
    QDate Since;
    double Balance;
};

TPxFieldDef PxField(const char* Name, TPxFieldType Type, int Size = 0)
{
    TPxFieldDef F;
    F.Name = QString::fromLatin1(Name);
    F.Type = Type;
    F.Size = Size;
    return F;
}

QString ReaderScript() { return QStringLiteral(CALVORO_SOURCE_DIR "/tests/export/read_workbook.py"); }

// The python that has openpyxl: the system's, where the Debian package puts
// it, else the first on the path; empty when none has it.
QString ReaderPython()
{
    static const QString Found = [] {
        QStringList Candidates{QStringLiteral("/usr/bin/python3"),
                               QStandardPaths::findExecutable(QStringLiteral("python3"))};
        for (const QString& Python : Candidates) {
            if (Python.isEmpty() || !QFileInfo(Python).isExecutable())
                continue;
            QProcess P;
            P.start(Python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (P.waitForFinished(60000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0)
                return Python;
        }
        return QString();
    }();
    return Found;
}

// Why the reader cannot run here, empty when it can.
QString ReaderMissing()
{
    return ReaderPython().isEmpty() ? QStringLiteral("no python3 with openpyxl (python3-openpyxl) is installed") : QString();
}

// The workbook as the reader saw it (see read_workbook.py).
QJsonObject ReadWorkbook(const QString& Path)
{
    QProcess P;
    P.start(ReaderPython(), {ReaderScript(), Path});
    P.waitForFinished(60000);
    EXPECT_TRUE(P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0)
        << "the reader failed: " << P.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(P.readAllStandardOutput()).object();
}

// A list of clients: a firm line with the page number, the title and a
// condition line, then the captions, in the page header of every page;
// numbered rows of name, tax code, date and balance; the total at the end.
class XlsxExport : public testing::Test {
protected:
    static constexpr int RowCount = 95;

    // Whether the test reads the workbook back (and is skipped without a reader).
    virtual bool ReadsBack() const { return true; }

    void SetUp() override
    {
        if (const QString Missing = ReadsBack() ? ReaderMissing() : QString(); !Missing.isEmpty())
            GTEST_SKIP() << "no workbook reader: " << Missing.toStdString();
        FSavedFormat = FormatSettings();
        FSaved = true;
        FormatSettings().DecimalSeparator = u',';
        FormatSettings().ThousandSeparator = u'.';
        FormatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
        const QStringList Codes{QStringLiteral("RO123"), QStringLiteral("0268 412 345"), QStringLiteral("0123")};
        for (int I = 1; I <= RowCount; ++I)
            Rows.push_back({QStringLiteral("Client %1").arg(I), Codes[I % 3], QDate(2024, 1, 1).addDays(I * 3),
                            I * 100.5 - (I == 7 ? 2000 : 0)});
        // Texts that a spreadsheet would run, and Romanian letters (the table's
        // code page holds the cedilla forms; the condition line has both).
        Rows[2].Name = QStringLiteral("=SUM(A1:A9)");
        Rows[3].Name = QStringLiteral("+40 744 000 000");
        Rows[4].Name = QStringLiteral("-");
        Rows[5].Name = QStringLiteral("@cmd");
        Rows[8].Name = QStringLiteral("Ţară şi ţară, Ăâî");

        ASSERT_TRUE(DataDir.isValid());
        TPxTableInfo Info;
        Info.CodePage = 1250;
        Info.Fields = {PxField("Cod", TPxFieldType::Long, 4), PxField("Nume", TPxFieldType::Alpha, 40),
                       PxField("CodFiscal", TPxFieldType::Alpha, 20), PxField("Data", TPxFieldType::Date, 4),
                       PxField("Sold", TPxFieldType::Number, 8)};
        QList<TPxRecord> Records;
        for (int I = 0; I < RowCount; ++I)
            Records.append({I + 1, Rows[size_t(I)].Name, Rows[size_t(I)].TaxCode, Rows[size_t(I)].Since,
                            Rows[size_t(I)].Balance});
        PxWriteTable(DataDir.filePath(QStringLiteral("CLIENTI.DB")), Info, Records);
        Database.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database.Params().append(QStringLiteral("PATH=") + DataDir.path());
        Database.Open();
        Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Query.SetSQL({QStringLiteral("SELECT Nume, CodFiscal, Data, Sold FROM \"Clienti.DB\" ORDER BY Cod")});
        Query.Open();
        BuildReport();
    }
    void TearDown() override
    {
        if (FSaved)
            FormatSettings() = FSavedFormat;
    }

    template <class T>
    T* Add(TQRCustomBand* Band, int Left, int Top, int Width, TAlignment Alignment = taLeftJustify)
    {
        auto* P = new T(&Report);
        P->Left = Left;
        P->Top = Top;
        P->Width = Width;
        P->Alignment = Alignment;
        P->SetParent(Band);
        return P;
    }
    TQRCustomBand* Band(TQRBandType Type, int Height)
    {
        auto* B = new TQRBand(&Report);
        B->BandType = Type;
        B->Height = Height;
        B->SetParentReport(&Report);
        return B;
    }
    void Label(TQRCustomBand* B, int Left, int Top, int Width, const QString& Caption, TAlignment A = taLeftJustify)
    {
        Add<TQRLabel>(B, Left, Top, Width, A)->Caption = Caption;
    }
    TQRDBText* Field(TQRCustomBand* B, int Left, int Width, const QString& Name, TAlignment A = taLeftJustify)
    {
        auto* T = Add<TQRDBText>(B, Left, 2, Width, A);
        T->DataSet = &Query;
        T->DataField = Name;
        return T;
    }

    void BuildReport()
    {
        Report.DataSet = &Query;
        Report.ReportTitle = QStringLiteral("Lista clienți");
        TQRCustomBand* Header = Band(rbPageHeader, 100);
        Label(Header, 0, 0, 300, QStringLiteral("SC Exemplu & Fiii SRL"));
        auto* PageNo = Add<TQRSysData>(Header, 500, 0, 200, taRightJustify);
        PageNo->Data = qrsPageNumber;
        PageNo->Text = QStringLiteral("Pag. ");
        Add<TQRSysData>(Header, 0, 25, 700, taCenter)->Data = qrsReportTitle;
        Label(Header, 0, 48, 400, QStringLiteral("Județ: Brașov, Timişoara; Perioada: 01.01.2024 - 31.12.2024"));
        Label(Header, 2, 75, 50, QStringLiteral("Nr CRT"));
        Label(Header, 60, 75, 190, QStringLiteral("Denumire"));
        Label(Header, 260, 75, 110, QStringLiteral("Cod fiscal"));
        Label(Header, 380, 75, 100, QStringLiteral("Data"));
        Label(Header, 500, 75, 195, QStringLiteral("Sold"), taRightJustify);

        TQRCustomBand* Detail = Band(rbDetail, 24);
        auto* G = Add<TQRPrintableGrid>(Detail, 0, 0, 700);
        G->Height = Detail->Height;
        for (int X : {55, 255, 375, 495})
            G->AddColLine(X);
        Add<TQRExpr>(Detail, 2, 2, 50)->Expression = QStringLiteral("COUNT");
        Field(Detail, 60, 190, QStringLiteral("Nume"));
        Field(Detail, 260, 110, QStringLiteral("CodFiscal"));
        Field(Detail, 380, 100, QStringLiteral("Data"));
        Field(Detail, 500, 195, QStringLiteral("Sold"), taRightJustify)->Mask = QStringLiteral("#,##0.00");

        TQRCustomBand* Summary = Band(rbSummary, 24);
        Label(Summary, 60, 2, 190, QStringLiteral("Total"));
        auto* Total = Add<TQRExpr>(Summary, 500, 2, 195, taRightJustify);
        Total->Expression = QStringLiteral("SUM(Sold)");
        Total->Mask = QStringLiteral("#,##0.00");
    }

    // Exports the report and reads the workbook back.
    QJsonObject Export()
    {
        const QString Path = Dir.filePath(QStringLiteral("clienti.xlsx"));
        TQRXlsxExportFilter Filter(Path);
        Pages = QRExportReport(Report, Filter);
        return ReadWorkbook(Path);
    }
    // The rows of the sheet.
    static QJsonArray SheetRows(const QJsonObject& Book) { return Book.value(QStringLiteral("rows")).toArray(); }
    // Row R's cell in column C; an empty object when the cell is empty.
    static QJsonObject Cell(const QJsonArray& Rows, int R, int C)
    {
        return Rows.at(R).toArray().at(C).toObject();
    }

    std::vector<TClient> Rows;
    QTemporaryDir DataDir;
    TDatabase Database;
    TQuery Query;
    TQuickRep Report;
    QTemporaryDir Dir;
    int Pages = 0;

private:
    TFormatSettings FSavedFormat;
    bool FSaved = false;
};

// The heading texts of the first page (each in a row of its own), the
// captions and the data: rows of the sheet.
constexpr int CaptionRow = 4;
constexpr int FirstDataRow = 5;

TEST_F(XlsxExport, OneSheetHoldsTheHeadingOnceAndEveryRowInOrder)
{
    const QJsonObject Book = Export();
    EXPECT_GE(Pages, 3);
    EXPECT_EQ(Book.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("Raport")});
    const QJsonArray Sheet = SheetRows(Book);
    ASSERT_EQ(Sheet.size(), FirstDataRow + RowCount + 1);

    const auto Texts = [&](int R) {
        QStringList Out;
        for (const QJsonValue& C : Sheet.at(R).toArray())
            Out << C.toObject().value(QStringLiteral("v")).toVariant().toString();
        return Out;
    };
    // Side by side in the report, one under the other in the sheet, so that
    // a long one is not cut by its neighbour.
    EXPECT_EQ(Texts(0), QStringList{QStringLiteral("SC Exemplu & Fiii SRL")});
    EXPECT_EQ(Texts(1), QStringList{QStringLiteral("Pag. 1")});
    EXPECT_EQ(Texts(2), QStringList{QStringLiteral("Lista clienți")});
    EXPECT_EQ(Texts(3), QStringList{QStringLiteral("Județ: Brașov, Timişoara; Perioada: 01.01.2024 - 31.12.2024")});
    EXPECT_EQ(Texts(CaptionRow), (QStringList{QStringLiteral("Nr CRT"), QStringLiteral("Denumire"),
                                              QStringLiteral("Cod fiscal"), QStringLiteral("Data"),
                                              QStringLiteral("Sold")}));
    for (const QJsonValue& C : Sheet.at(CaptionRow).toArray())
        EXPECT_TRUE(C.toObject().value(QStringLiteral("b")).toBool()) << "caption not bold";
    EXPECT_FALSE(Cell(Sheet, FirstDataRow, 1).value(QStringLiteral("b")).toBool());

    // The page heading and the captions of the later pages are not repeated.
    int Headings = 0, Captions = 0;
    for (int R = 0; R < Sheet.size(); ++R) {
        Headings += Texts(R).contains(QStringLiteral("SC Exemplu & Fiii SRL"));
        Captions += Texts(R).contains(QStringLiteral("Denumire"));
    }
    EXPECT_EQ(Headings, 1);
    EXPECT_EQ(Captions, 1);
    for (int I = 0; I < RowCount; ++I)
        EXPECT_EQ(Cell(Sheet, FirstDataRow + I, 1).value(QStringLiteral("v")).toString(), Rows[size_t(I)].Name)
            << "data row " << I + 1;

    EXPECT_EQ(Book.value(QStringLiteral("freeze")).toString(), QStringLiteral("A6"));
    // Printed from the spreadsheet: A4 in the report's orientation, the
    // columns on one page's width.
    const QJsonObject Printed = Book.value(QStringLiteral("printed")).toObject();
    EXPECT_EQ(Printed.value(QStringLiteral("paper")).toVariant().toInt(), 9);
    EXPECT_TRUE(Printed.value(QStringLiteral("fitToPage")).toBool());
    EXPECT_EQ(Printed.value(QStringLiteral("fitWidth")).toVariant().toInt(), 1);
    EXPECT_EQ(Printed.value(QStringLiteral("fitHeight")).toVariant().toInt(), 0);
    EXPECT_EQ(Book.value(QStringLiteral("filter")).toString(), QStringLiteral("A5:E%1").arg(FirstDataRow + RowCount));
    // Columns as wide as the report's: the name column is wider than the row number's.
    const QJsonObject Widths = Book.value(QStringLiteral("widths")).toObject();
    EXPECT_GT(Widths.value(QStringLiteral("B")).toDouble(), 2 * Widths.value(QStringLiteral("A")).toDouble());
    EXPECT_GT(Widths.value(QStringLiteral("E")).toDouble(), Widths.value(QStringLiteral("D")).toDouble());
}

TEST_F(XlsxExport, CellsKeepTheTypesAndFormatsTheReportPrintedThemIn)
{
    const QJsonArray Sheet = SheetRows(Export());
    ASSERT_EQ(Sheet.size(), FirstDataRow + RowCount + 1);
    struct TColumnCase {
        int Column;
        const char* Type;   // openpyxl's: n number, d date, s string
        const char* Format; // the number format code
    };
    const TColumnCase Columns[] = {
        {0, "n", "General"},           // the row number
        {1, "s", "General"},           // the name
        {2, "s", "General"},           // the tax code, a text of digits in part
        {3, "d", "dd\\.mm\\.yyyy"},    // the short date format, its dots literal
        {4, "n", "#,##0.00"},          // the balance's mask
    };
    for (int I = 0; I < RowCount; ++I) {
        const TClient& C = Rows[size_t(I)];
        for (const TColumnCase& K : Columns) {
            const QJsonObject Got = Cell(Sheet, FirstDataRow + I, K.Column);
            EXPECT_EQ(Got.value(QStringLiteral("t")).toString(), QLatin1String(K.Type)) << "row " << I + 1 << " column " << K.Column;
            EXPECT_EQ(Got.value(QStringLiteral("f")).toString(), QLatin1String(K.Format)) << "row " << I + 1 << " column " << K.Column;
        }
        const QJsonValue Number = Cell(Sheet, FirstDataRow + I, 0).value(QStringLiteral("v"));
        EXPECT_TRUE(Number.isDouble() && Number.toDouble() == I + 1) << "row " << I + 1;
        EXPECT_EQ(Cell(Sheet, FirstDataRow + I, 2).value(QStringLiteral("v")).toString(), C.TaxCode);
        EXPECT_EQ(Cell(Sheet, FirstDataRow + I, 3).value(QStringLiteral("v")).toString(), C.Since.toString(Qt::ISODate));
        EXPECT_DOUBLE_EQ(Cell(Sheet, FirstDataRow + I, 4).value(QStringLiteral("v")).toDouble(), C.Balance);
    }
}

TEST_F(XlsxExport, TotalIsTheSumOfItsColumn)
{
    const QJsonArray Sheet = SheetRows(Export());
    ASSERT_EQ(Sheet.size(), FirstDataRow + RowCount + 1);
    double Sum = 0;
    for (int I = 0; I < RowCount; ++I)
        Sum += Cell(Sheet, FirstDataRow + I, 4).value(QStringLiteral("v")).toDouble();
    const int Last = int(Sheet.size()) - 1;
    EXPECT_EQ(Cell(Sheet, Last, 1).value(QStringLiteral("v")).toString(), QStringLiteral("Total"));
    const QJsonObject Total = Cell(Sheet, Last, 4);
    EXPECT_EQ(Total.value(QStringLiteral("t")).toString(), QStringLiteral("n"));
    EXPECT_EQ(Total.value(QStringLiteral("f")).toString(), QStringLiteral("#,##0.00"));
    EXPECT_NEAR(Total.value(QStringLiteral("v")).toDouble(), Sum, 1e-6);
}

struct TTextCase {
    const char* Label;
    int DataRow;   // from 0; the heading lines above the captions from -4
    int Column;
    const char* Text;
};

class XlsxTextCell : public XlsxExport, public testing::WithParamInterface<TTextCase> {};

TEST_P(XlsxTextCell, StaysTheTextThatWasPrinted)
{
    const QJsonArray Sheet = SheetRows(Export());
    ASSERT_EQ(Sheet.size(), FirstDataRow + RowCount + 1);
    const QJsonObject Got = Cell(Sheet, FirstDataRow + GetParam().DataRow, GetParam().Column);
    EXPECT_EQ(Got.value(QStringLiteral("t")).toString(), QStringLiteral("s"));
    EXPECT_EQ(Got.value(QStringLiteral("v")).toString(), QString::fromUtf8(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxTextCell,
    testing::Values(
        // Digits with spaces, as a phone number is written.
        TTextCase{"Phone", 0, 2, "0268 412 345"},
        // A leading zero that a number would lose.
        TTextCase{"LeadingZero", 1, 2, "0123"},
        TTextCase{"TaxCode", 2, 2, "RO123"},
        // What a spreadsheet would take for a formula.
        TTextCase{"Equals", 2, 1, "=SUM(A1:A9)"},
        TTextCase{"Plus", 3, 1, "+40 744 000 000"},
        TTextCase{"Minus", 4, 1, "-"},
        TTextCase{"At", 5, 1, "@cmd"},
        // Cedilla and comma-below letters as they are.
        TTextCase{"CedillaLetters", 8, 1, "Ţară şi ţară, Ăâî"},
        TTextCase{"BothFormsInTheConditionLine", -2, 0, "Județ: Brașov, Timişoara; Perioada: 01.01.2024 - 31.12.2024"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

struct TFailCase {
    const char* Label;
    const char* Target;     // in the test's folder
    qint64 SizeLimit;       // 0 for none
    const char* Reason;
};

class XlsxExportFailure : public XlsxExport, public testing::WithParamInterface<TFailCase> {
protected:
    bool ReadsBack() const override { return false; }
};

TEST_P(XlsxExportFailure, RaisesTheWritersErrorAndLeavesTheOlderFile)
{
    const QString Target = Dir.filePath(QString::fromLatin1(GetParam().Target));
    const QByteArray Old("older workbook");
    if (QFileInfo(Target).dir().exists()) {
        QFile F(Target);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }
    const auto Export = [&] {
        TQRXlsxExportFilter Filter(Target);
        std::optional<TFileSizeLimit> Limit;
        if (GetParam().SizeLimit)
            Limit.emplace(rlim_t(GetParam().SizeLimit));
        QRExportReport(Report, Filter);
    };
    EXPECT_ERROR(Export(), EInOutError,
                 QStringLiteral("Cannot write file \"%1\": %2").arg(Target, QLatin1String(GetParam().Reason)));
    if (QFileInfo(Target).dir().exists()) {
        QFile F(Target);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), Old);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(Target).fileName()})
            << "temporary file left behind";
    } else {
        EXPECT_FALSE(QFile::exists(Target));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxExportFailure,
    testing::Values(
        // Raised at the start, before any page is made.
        TFailCase{"MissingFolder", "nu-exista/clienti.xlsx", 0, "No such file or directory"},
        // The workbook is larger than the files this process may write, as on a full disk.
        TFailCase{"FileTooLarge", "clienti.xlsx", 4096, "File too large"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

} // namespace
