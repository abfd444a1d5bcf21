// A report over a real query on a Paradox table written by our codec.
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQuickRep.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a small Paradox table to a temporary folder, reads it back through an SQL query and lays
// it out with a detail band of four field texts and a summary band with a total. The expected
// texts depend on the query's order, the print masks and the global format settings together.
// Those settings are changed before Prepare and put back right after it, since the comparison
// needs only the texts already made.
TEST(QueryReport, PrintsTheQueryRowsWithMasksDatesAndTotals)
{
    QTemporaryDir Dir;
    {
        TTable Table;
        Table.SetDatabaseName(Dir.path());
        Table.SetTableName(QStringLiteral("Stoc.DB"));
        Table.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Table.FieldDefs().Add(QStringLiteral("Denumire"), ftString, 30);
        Table.FieldDefs().Add(QStringLiteral("Pret"), ftFloat);
        Table.FieldDefs().Add(QStringLiteral("Data"), ftDate);
        Table.CreateTable();
        Table.Open();
        // The rows go in out of order, so only ORDER BY can put Cod 1 first. 99.999 prints as
        // 100,00, and the total 1234.5 + 99.999 = 1334.499 prints as 1.334,50; the null price adds
        // nothing.
        Table.AppendRecord({2, QStringLiteral("Pere"), 99.999, QDate(2024, 12, 1)});
        Table.AppendRecord({1, QStringLiteral("Mere ionatan"), 1234.5, QDate(2024, 2, 29)});
        Table.AppendRecord({3, QStringLiteral("Prune"), QVariant(), QVariant()});
        Table.Close();
    }
    // A copy, because the calls below change the shared settings in place.
    TFormatSettings Saved = FormatSettings();
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QLatin1Char('.');
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");

    TComponent Form;
    auto* Query = new TQuery(&Form);
    Query->SetDatabaseName(Dir.path());
    Query->SetSQLText(QStringLiteral("SELECT Cod, Denumire, Pret, Data FROM \"Stoc.DB\" ORDER BY Cod"));
    auto* Report = new TQuickRep(&Form);
    Report->DataSet = Query;
    auto* Detail = new TQRBand(&Form);
    Detail->BandType = rbDetail;
    Detail->Height = 24;
    Detail->SetParentReport(Report);
    int Left = 0;
    for (const char* Field : {"Cod", "Denumire", "Pret", "Data"}) {
        auto* T = new TQRDBText(&Form);
        T->DataSet = Query;
        T->DataField = QLatin1String(Field);
        // Only the price has a mask. The date falls back on ShortDateFormat, giving 29/02/2024.
        T->Mask = QLatin1String(Field) == QLatin1String("Pret") ? QStringLiteral("#,##0.00") : QString();
        T->Left = Left;
        T->Width = 150;
        T->SetParent(Detail);
        Left += 160;
    }
    auto* Summary = new TQRBand(&Form);
    Summary->BandType = rbSummary;
    Summary->SetParentReport(Report);
    auto* Total = new TQRDBCalc(&Form);
    Total->SetDataField(QStringLiteral("Pret"));
    Total->PrintMask = QStringLiteral("#,##0.00");
    Total->Width = 150;
    Total->SetParent(Summary);

    Report->Prepare(); // opens the query
    FormatSettings() = Saved;
    // Stops here on a wrong count, since first() below needs a page.
    ASSERT_EQ(Report->PageCount(), 1);
    QStringList Texts;
    for (const TQRPageText& T : Report->Pages().first().Texts)
        Texts << T.Text;
    // The empty price and date of the third row keep their places as empty texts.
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("1"), QStringLiteral("Mere ionatan"), QStringLiteral("1.234,50"),
                                  QStringLiteral("29/02/2024"), QStringLiteral("2"), QStringLiteral("Pere"),
                                  QStringLiteral("100,00"), QStringLiteral("01/12/2024"), QStringLiteral("3"),
                                  QStringLiteral("Prune"), QString(), QString(), QStringLiteral("1.334,50")}));
}

} // namespace
