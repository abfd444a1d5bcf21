/*
 * Compiles report expressions and evaluates them against a lookup function that supplies field
 * values by name. Compile takes the text alone and reports syntax faults, while Value and Update
 * call the lookup, so an unknown field shows up only there. Aggregates gather rows through Update,
 * keep their state inside the TQRExpression and give the running result through Value until Reset
 * clears it.
 */
#include "platform/components/Exception.h"
#include "platform/report/TQRExpression.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

namespace {

struct TExprCase {
    const char* Text;
    const char* Expected; // the value as text
};

// Stands in for the current record: Amount is 12.5, Unit Price is 4 and City is Cluj. Other names
// raise, which the missing field test relies on.
TQRValue Fields(const QString& Name)
{
    if (Name == QLatin1String("Amount"))
        return TQRValue::FromNumber(12.5);
    if (Name == QLatin1String("Unit Price"))
        return TQRValue::FromNumber(4);
    if (Name == QLatin1String("City"))
        return TQRValue::FromText(QStringLiteral("Cluj"));
    throw EConvertError(QStringLiteral("Field '%1' not found").arg(Name));
}

class ExpressionValue : public ::testing::TestWithParam<TExprCase> {};

TEST_P(ExpressionValue, EvaluatesOnTheCurrentRecord)
{
    TQRExpression E;
    E.Compile(QString::fromUtf8(GetParam().Text));
    EXPECT_EQ(E.Value(Fields).AsText().toStdString(), GetParam().Expected);
}

// Brackets allow a field name with a space, and + joins as soon as one side is text. INT(12.5) +
// FRAC(0.25) is 12 + 0.25 = 12.25, and IF picks 'mic' because 12.5 is below 20.
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionValue, ::testing::Values(
    TExprCase{"1 + 2 * 3", "7"},
    TExprCase{"(1 + 2) * 3", "9"},
    TExprCase{"-Amount / 5", "-2.5"},
    TExprCase{"Amount * [Unit Price]", "50"},
    TExprCase{"Query1.Amount", "12.5"},          // the table part is left out
    TExprCase{"'Oras: ' + City", "Oras: Cluj"},
    TExprCase{"\"a\" + 1", "a1"},
    TExprCase{"Amount > 10", "True"},
    TExprCase{"City = 'Iasi' OR NOT (Amount < 1)", "True"},
    TExprCase{"IF(Amount >= 20, 'mare', 'mic')", "mic"},
    TExprCase{"UPPER(City)", "CLUJ"},
    TExprCase{"INT(Amount) + FRAC(0.25)", "12.25"},
    TExprCase{"1 / 0", ""},                      // no value rather than a failed report
    TExprCase{"", ""}));

TEST(Expression, AggregatesAdvanceOnUpdateAndReset)
{
    TQRExpression Count, Sum;
    Count.Compile(QStringLiteral("COUNT"));
    // The + 1 lies outside the aggregate, so it is added once on evaluation: 3 * 12.5 + 1 = 38.5,
    // not 40.5 as it would be if added per row.
    Sum.Compile(QStringLiteral("SUM(Amount) + 1"));
    for (int i = 0; i < 3; ++i) {
        Count.Update(Fields);
        Sum.Update(Fields);
    }
    EXPECT_EQ(Count.Value(Fields).Number, 3);
    EXPECT_EQ(Sum.Value(Fields).Number, 38.5);
    Sum.Reset();
    // After Reset the sum is 0 again and only the constant remains.
    EXPECT_EQ(Sum.Value(Fields).Number, 1);
}

TEST(Expression, EmptyValuesStayOutOfTotals)
{
    TQRExpression Avg;
    Avg.Compile(QStringLiteral("AVERAGE(X)"));
    int Row = 0;
    // Captures Row by reference, so each Update sees the current row: 0, an empty value, then 20.
    // The field name is ignored.
    auto Lookup = [&](const QString&) { return Row == 1 ? TQRValue() : TQRValue::FromNumber(Row * 10.0); };
    for (Row = 0; Row < 3; ++Row)
        Avg.Update(Lookup);
    // The empty row must not count in the divisor either; taken as zero it would give 20 / 3. Row
    // is 3 by now, so the result comes from the gathered rows and not from a new lookup.
    EXPECT_EQ(Avg.Value(Lookup).Number, 10); // (0 + 20) / 2
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

class ExpressionError : public ::testing::TestWithParam<TErrorCase> {};

// Compile itself must raise, before there is a record; the message quotes the whole expression and
// then names the fault.
TEST_P(ExpressionError, NamesTheExpressionAndTheFault)
{
    TQRExpression E;
    EXPECT_ERROR(E.Compile(QString::fromUtf8(GetParam().Text)), EConvertError, GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressionError, ::testing::Values(
    TErrorCase{"SUM(Amount", "Invalid expression \"SUM(Amount\": \")\" expected"},
    TErrorCase{"SUM", "Invalid expression \"SUM\": \"(\" expected after SUM"},
    TErrorCase{"IF(1, 2)", "Invalid expression \"IF(1, 2)\": IF takes 3 argument(s)"},
    TErrorCase{"'abc", "Invalid expression \"'abc\": unterminated text"},
    TErrorCase{"1 +", "Invalid expression \"1 +\": unexpected end"},
    TErrorCase{"2 3", "Invalid expression \"2 3\": unexpected \"3\""}));

TEST(Expression, MissingFieldRaisesAtEvaluation)
{
    TQRExpression E;
    // Compiling succeeds because no lookup is involved yet; the error from Fields then passes
    // through Value unchanged.
    E.Compile(QStringLiteral("Nope * 2"));
    EXPECT_ERROR(E.Value(Fields), EConvertError, QStringLiteral("Field 'Nope' not found"));
}

} // namespace
