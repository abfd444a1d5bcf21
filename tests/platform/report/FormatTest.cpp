#include "platform/report/TFormatSettings.h"

#include <gtest/gtest.h>

namespace {

struct TMaskCase {
    const char* Mask;
    double Value;
    char Decimal, Thousands;
    const char* Expected;
};

class FormatFloat : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(FormatFloat, GivesTheMaskedText)
{
    const TMaskCase& C = GetParam();
    TFormatSettings S;
    S.DecimalSeparator = QLatin1Char(C.Decimal);
    S.ThousandSeparator = QLatin1Char(C.Thousands);
    EXPECT_EQ(QRFormatFloat(QString::fromUtf8(C.Mask), C.Value, S).toStdString(), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, FormatFloat, ::testing::Values(
    TMaskCase{"#,##0.00", 1234567.891, '.', ',', "1,234,567.89"},
    // Romanian separators: the locale's, not the mask's characters.
    TMaskCase{"#,##0.00", 1234567.891, ',', '.', "1.234.567,89"},
    TMaskCase{"#,##0.00", 0, ',', '.', "0,00"},
    TMaskCase{"#,##0.00", 999.995, '.', ',', "1,000.00"},   // rounds into a new group
    TMaskCase{"#,##0.00", -1234.5, '.', ',', "-1,234.50"},
    TMaskCase{"#,##0.00", -0.001, '.', ',', "0.00"},        // rounds to zero: no sign
    TMaskCase{"#,##0.00", 12.5, '.', ',', "12.50"},         // no separator under a thousand
    TMaskCase{"0.###", 2.5, '.', ',', "2.5"},               // '#' decimals are dropped when zero
    TMaskCase{"000", 7, '.', ',', "007"},
    TMaskCase{"#.##", 0.5, '.', ',', ".5"},                 // no forced integer digit
    TMaskCase{"#,##0.00 \"lei\"", 1500, ',', '.', "1.500,00 lei"},
    TMaskCase{"0.00;(0.00);zero", -3, '.', ',', "(3.00)"},
    TMaskCase{"0.00;(0.00);zero", 0, '.', ',', "zero"},
    TMaskCase{"", 1234.5, ',', '.', "1234,5"},              // no mask: shortest form
    TMaskCase{"", 3, ',', '.', "3"},
    TMaskCase{"", -42, ',', '.', "-42"},                    // whole numbers: their digits
    TMaskCase{"", 100000, ',', '.', "100000"},
    TMaskCase{"", 999999999999999, ',', '.', "999999999999999"},
    TMaskCase{"", 1e15, ',', '.', "1000000000000000"},      // past fifteen digits: still plain
    TMaskCase{"", -0.0, ',', '.', "0"},
    TMaskCase{"", 0.25, ',', '.', "0,25"},
    // Halfway between two texts: rounded up; just below halfway: down.
    TMaskCase{"0.00", 0.125, '.', ',', "0.13"},
    TMaskCase{"0", 2.5, '.', ',', "3"},
    TMaskCase{"#,##0.00", 1385632.625, '.', ',', "1,385,632.63"},
    TMaskCase{"0.00", 0.145, '.', ',', "0.14"},                // 0.14499999...
    TMaskCase{"0.0", 0.25, '.', ',', "0.3"},
    // Large values and many decimals.
    TMaskCase{"#,##0.00", 1e20, '.', ',', "100,000,000,000,000,000,000.00"},
    TMaskCase{"0.00", 999999999999999.9, '.', ',', "999999999999999.88"},
    TMaskCase{"0.0000000000000000", 0.1, '.', ',', "0.1000000000000000"}));

// Masks are read once and kept: more masks in turn than are kept give each
// its own text, the first ones again after the others pushed them out.
TEST(FormatFloatMasks, ManyMasksInTurnEachGiveTheirText)
{
    TFormatSettings S;
    for (int Round = 0; Round < 2; ++Round) {
        for (int Decimals = 1; Decimals <= 12; ++Decimals) {
            const QString Mask = QStringLiteral("#,##0.") + QString(Decimals, QLatin1Char('0')) + QStringLiteral(";(0);-");
            const QString Digits = QString(Decimals, QLatin1Char('0'));
            EXPECT_EQ(QRFormatFloat(Mask, 1234, S), QStringLiteral("1,234.") + Digits) << Mask.toStdString();
            EXPECT_EQ(QRFormatFloat(Mask, -7, S), QStringLiteral("(7)")) << Mask.toStdString();
            EXPECT_EQ(QRFormatFloat(Mask, 0, S), QStringLiteral("-")) << Mask.toStdString();
        }
    }
}

// Dates give QDate's own text in every format, read straight or not; the
// formats in turn, each read again after the other.
TEST(FormatDate, GivesQDatesText)
{
    const char* Formats[] = {
        "dd/MM/yyyy", "dd.MM.yyyy", "yyyy-MM-dd", "dd/MM/yyyy - dd", // read straight
        "d/M/yyyy", "dd MMM yyyy", "dd/MM/yy", "'Ziua' dd", "dddd dd",   // through QDate
    };
    const QDate Dates[] = {QDate(2024, 3, 5), QDate(1999, 12, 31), QDate(999, 1, 2), QDate(12345, 6, 7), QDate()};
    for (int Round = 0; Round < 2; ++Round)
        for (const char* Format : Formats)
            for (const QDate& Date : Dates)
                EXPECT_EQ(QRFormatDate(Date, QString::fromUtf8(Format)), Date.toString(QString::fromUtf8(Format)))
                    << Format << " " << Date.toString(Qt::ISODate).toStdString();
}

} // namespace
