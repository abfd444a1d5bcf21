/*
 * Checks the conversions between text and values that the runner's parameters go through, calling
 * each function directly with no form, file or table. Failure takes three forms that callers must
 * handle differently: TextToBoolean returns false, TextToInteger and TextToFloat raise
 * EConvertError, and ArgumentToDateTime returns an invalid QDateTime. The decimal separator and
 * the date format are passed in as arguments, so the expected texts don't hang on the machine's
 * locale.
 */
#include "runner/ParamText.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

namespace {

// Each underscore becomes one blank and nothing is trimmed or merged, so "__x" starts with two
// blanks.
TEST(ParamText, DisplayNameBlanksEveryUnderscore)
{
    EXPECT_EQ(DisplayName(QStringLiteral("DATA_DE_LA")), QStringLiteral("DATA DE LA"));
    EXPECT_EQ(DisplayName(QStringLiteral("__x")), QStringLiteral("  x"));
    EXPECT_EQ(DisplayName(QStringLiteral("Judet")), QStringLiteral("Judet"));
}

// Value has a meaning only where Recognised is true.
struct TBoolCase {
    const char* Text;
    bool Recognised;
    bool Value;
};

class ParamTextBoolean : public ::testing::TestWithParam<TBoolCase> {};

TEST_P(ParamTextBoolean, AcceptsTheThreeSpellingsInAnyCase)
{
    // Starts as the opposite of the expected value, so a conversion that returns true without
    // setting it fails the test.
    bool Value = !GetParam().Value;
    EXPECT_EQ(TextToBoolean(QString::fromUtf8(GetParam().Text), Value), GetParam().Recognised);
    if (GetParam().Recognised) {
        EXPECT_EQ(Value, GetParam().Value);
    }
}

// The pairs are True/False, Da/Nu and 1/0. Outer blanks are ignored, but the whole text must
// match: "Dap" is not taken for "Da", nor "01" for "1".
INSTANTIATE_TEST_SUITE_P(Cases, ParamTextBoolean,
                         ::testing::Values(TBoolCase{"True", true, true}, TBoolCase{"false", true, false},
                                           TBoolCase{"TRUE", true, true}, TBoolCase{"Da", true, true},
                                           TBoolCase{"nu", true, false}, TBoolCase{"DA", true, true},
                                           TBoolCase{"1", true, true}, TBoolCase{"0", true, false},
                                           TBoolCase{" Nu ", true, false},
                                           // refused
                                           TBoolCase{"", false, false}, TBoolCase{"yes", false, false},
                                           TBoolCase{"2", false, false}, TBoolCase{"Dap", false, false},
                                           TBoolCase{"01", false, false}));

// 2147483647 is the largest 32-bit value and one more is refused, not wrapped. Blanks around the
// number are dropped, but not the one inside "- 3".
TEST(ParamText, IntegerAcceptsDigitsOnly)
{
    EXPECT_EQ(TextToInteger(QStringLiteral("42")), 42);
    EXPECT_EQ(TextToInteger(QStringLiteral(" -7 ")), -7);
    EXPECT_EQ(TextToInteger(QStringLiteral("2147483647")), 2147483647);
    for (const char* Bad : {"12a", "", "1.5", "2147483648", "0x10", "- 3"}) {
        SCOPED_TRACE(Bad);
        EXPECT_ERROR(TextToInteger(QString::fromUtf8(Bad)), EConvertError,
                     QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(Bad)));
    }
}

// With a comma as separator "12.5" raises, so it can't slip through as 125. "1e999" is too large
// for a double and raises as well, instead of giving infinity.
TEST(ParamText, FloatTakesOnlyTheLocaleSeparator)
{
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("12,5"), QLatin1Char(',')), 12.5);
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("12.5"), QLatin1Char('.')), 12.5);
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("-3"), QLatin1Char(',')), -3.0);
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("1,5E3"), QLatin1Char(',')), 1500.0);
    EXPECT_ERROR(TextToFloat(QStringLiteral("12.5"), QLatin1Char(',')), EConvertError,
                 QStringLiteral("'12.5' is not a valid floating point value"));
    EXPECT_THROW(TextToFloat(QStringLiteral("1e999"), QLatin1Char('.')), EConvertError);
    EXPECT_THROW(TextToFloat(QStringLiteral("abc"), QLatin1Char('.')), EConvertError);
}

// "1/2/2024" is 1 February. "01/31/2024" is invalid because day and month are never swapped to
// make a date fit. A date without a time means midnight.
TEST(ParamText, ArgumentDatesDayFirstOrIso)
{
    EXPECT_EQ(ArgumentToDateTime(QStringLiteral("31/01/2024")), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(ArgumentToDateTime(QStringLiteral("1/2/2024")), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(ArgumentToDateTime(QStringLiteral("2024-01-31")), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(ArgumentToDateTime(QStringLiteral("2024-01-31T10:20:30")),
              QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    EXPECT_FALSE(ArgumentToDateTime(QStringLiteral("31/13/2024")).isValid());
    EXPECT_FALSE(ArgumentToDateTime(QStringLiteral("01/31/2024")).isValid());
    EXPECT_FALSE(ArgumentToDateTime(QStringLiteral("tomorrow")).isValid());
    EXPECT_FALSE(ArgumentToDateTime(QString()).isValid());
}

// Numbers get no thousands separator and no padding zeros. The time is added only when it isn't
// midnight, with two digits for each part.
TEST(ParamText, ValuesAsTextForTheConditions)
{
    EXPECT_EQ(FloatToText(1234.5, QLatin1Char(',')), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToText(0.1, QLatin1Char('.')), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToText(3, QLatin1Char(',')), QStringLiteral("3"));
    const QString Fmt = QStringLiteral("dd/MM/yyyy");
    EXPECT_EQ(DateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), Fmt), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), Fmt),
              QStringLiteral("05/03/2024 09:07:02"));
}

} // namespace

namespace {

// The last entry keeps its comma and blanks too. Names stay raw, without DisplayName, and an empty
// value still leaves the blank after its name, hence "Judet ,  ".
TEST(ParamText, ConditionsTextEndsEveryEntryWithCommaAndTwoBlanks)
{
    EXPECT_EQ(ConditionsText({}), QString());
    EXPECT_EQ(ConditionsText({{QStringLiteral("DATA_DE_LA"), QStringLiteral("01/01/2024")},
                              {QStringLiteral("Judet"), QString()}}),
              QStringLiteral("DATA_DE_LA 01/01/2024,  Judet ,  "));
}

} // namespace
