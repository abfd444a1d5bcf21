// Dates and times of a table as statements see them: text that sorts like the
// value ("2024-02-29", "12:34:56.789"), the same whether the date is near or
// far, the leap days where the calendar has them.
#include "support/DbFixture.h"

#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlStatement.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>

namespace {

// Every value of the one column of T.DB as the text a statement reads.
QStringList Texts(const QList<TPxRecord>& ARecords, TPxFieldType AType)
{
    QTemporaryDir Dir;
    WritePx(Dir.filePath(QStringLiteral("T.DB")), {PxField(QStringLiteral("V"), AType)}, ARecords);
    TSqlConnection Sql(Dir.path());
    const auto Stmt = Sql.Prepare(QStringLiteral("SELECT \"V\" || '' FROM \"T.DB\""));
    QStringList Out;
    while (Stmt->Step())
        Out << Stmt->Value(0).toString();
    return Out;
}

struct TDateCase {
    const char* Label;
    QDate Value;
    const char* Text;
};

void PrintTo(const TDateCase& C, std::ostream* Os) { *Os << C.Label; }

class ScanDates : public ::testing::TestWithParam<TDateCase> {};

TEST_P(ScanDates, ReadAsIsoText)
{
    EXPECT_EQ(Texts({{GetParam().Value}}, TPxFieldType::Date), QStringList{GetParam().Text});
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ScanDates,
    ::testing::Values(
        // The first day a table can hold in four digits, and the last.
        TDateCase{"FirstDayOfYearOne", QDate(1, 1, 1), "0001-01-01"},
        TDateCase{"LastDayOfYear9999", QDate(9999, 12, 31), "9999-12-31"},
        // Leap days: every fourth year, not every hundredth, every 400th.
        TDateCase{"LeapDayOfYearFour", QDate(4, 2, 29), "0004-02-29"},
        TDateCase{"DayAfterFebruaryOfYear100", QDate(100, 3, 1), "0100-03-01"},
        TDateCase{"LeapDayOf1600", QDate(1600, 2, 29), "1600-02-29"},
        TDateCase{"DayAfterFebruaryOf1900", QDate(1900, 3, 1), "1900-03-01"},
        TDateCase{"LeapDayOf2000", QDate(2000, 2, 29), "2000-02-29"},
        TDateCase{"LastDayOfALeapYear", QDate(2024, 12, 31), "2024-12-31"},
        // Past four digits.
        TDateCase{"Year10000", QDate(10000, 1, 1), "10000-01-01"}),
    [](const auto& I) { return std::string(I.param.Label); });

// Every day of years around century turns, against the calendar's own text.
TEST(ScanDateDays, EveryDayAroundCenturyTurnsReadsAsTheCalendarWritesIt)
{
    QList<TPxRecord> Records;
    QStringList Expected;
    for (const int From : {1899, 1999, 2099})
        for (QDate D(From, 1, 1); D < QDate(From + 3, 1, 1); D = D.addDays(1)) {
            Records.append({D});
            Expected << D.toString(QStringLiteral("yyyy-MM-dd"));
        }
    EXPECT_EQ(Texts(Records, TPxFieldType::Date), Expected);
}

struct TTimeCase {
    const char* Label;
    QTime Value;
    const char* Text;
};

void PrintTo(const TTimeCase& C, std::ostream* Os) { *Os << C.Label; }

class ScanTimes : public ::testing::TestWithParam<TTimeCase> {};

TEST_P(ScanTimes, ReadAsText)
{
    EXPECT_EQ(Texts({{GetParam().Value}}, TPxFieldType::Time), QStringList{GetParam().Text});
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ScanTimes,
    ::testing::Values(
        // Whole seconds leave the milliseconds out.
        TTimeCase{"WholeSecond", QTime(12, 34, 56), "12:34:56"},
        TTimeCase{"FirstSecond", QTime(0, 0, 1), "00:00:01"},
        TTimeCase{"LastSecond", QTime(23, 59, 59), "23:59:59"},
        // Otherwise three digits of them.
        TTimeCase{"FirstMillisecond", QTime(0, 0, 0, 1), "00:00:00.001"},
        TTimeCase{"TensOfMilliseconds", QTime(12, 34, 56, 50), "12:34:56.050"},
        TTimeCase{"LastMillisecond", QTime(23, 59, 59, 999), "23:59:59.999"}),
    [](const auto& I) { return std::string(I.param.Label); });

// Numbers and logicals of every sign, and the empty ones, as stored.
TEST(ScanNumbers, ReadAsStoredWithNullsKept)
{
    QTemporaryDir Dir;
    WritePx(Dir.filePath(QStringLiteral("N.DB")),
            {PxField(QStringLiteral("S"), TPxFieldType::Short), PxField(QStringLiteral("I"), TPxFieldType::Long),
             PxField(QStringLiteral("L"), TPxFieldType::Logical), PxField(QStringLiteral("M"), TPxFieldType::Money)},
            {
                {-32767, -2147483647, false, -0.5},      // the lowest
                {-1, -1, true, -1234.25},                // just below zero
                {0, 0, false, 0.0},                      // zero
                {1, 1, true, 0.01},                      // just above
                {32767, 2147483647, true, 1e12},         // the highest
                {QVariant(), QVariant(), QVariant(), QVariant()}, // empty
            });
    TSqlConnection Sql(Dir.path());
    const auto Stmt = Sql.Prepare(QStringLiteral(
        "SELECT quote(\"S\") || '|' || quote(\"I\") || '|' || quote(\"L\") || '|' || quote(\"M\") FROM \"N.DB\""));
    QStringList Rows;
    while (Stmt->Step())
        Rows << Stmt->Value(0).toString();
    EXPECT_EQ(Rows, (QStringList{"-32767|-2147483647|0|-0.5", "-1|-1|1|-1234.25", "0|0|0|0.0", "1|1|1|0.01",
                                 "32767|2147483647|1|1000000000000.0", "NULL|NULL|NULL|NULL"}));
}

// Dates over every year, and times of whole seconds beside others, read as
// the calendar writes them: by one connection twice, and by statements that
// hold values from row to row (the least and the greatest, a GROUP BY).
TEST(ScanDateDays, DatesOfEveryYearAndTimesReadAsTheCalendarWritesThem)
{
    QList<TPxRecord> Records;
    QStringList Dates, Times;
    int I = 0;
    for (QDate D(1, 1, 1); D.year() <= 9999; D = D.addDays(37), ++I) {
        // Two times in three of whole seconds.
        const int Ms = int((quint64(I) * 2654435761u) % 86400000u);
        const QTime T = QTime(0, 0).addMSecs(I % 3 ? Ms / 1000 * 1000 : Ms);
        Records.append({D, T});
        Dates << D.toString(QStringLiteral("yyyy-MM-dd"));
        Times << (T.msec() ? T.toString(QStringLiteral("HH:mm:ss.zzz")) : T.toString(QStringLiteral("HH:mm:ss")));
    }
    QTemporaryDir Dir;
    WritePx(Dir.filePath(QStringLiteral("T.DB")), {PxField(QStringLiteral("D"), TPxFieldType::Date), PxField(QStringLiteral("T"), TPxFieldType::Time)},
            Records);
    TSqlConnection Sql(Dir.path());
    for (int Pass = 0; Pass < 2; ++Pass) {
        const auto Stmt = Sql.Prepare(QStringLiteral("SELECT D || '', T || '' FROM \"T.DB\""));
        QStringList GotDates, GotTimes;
        while (Stmt->Step()) {
            GotDates << Stmt->Value(0).toString();
            GotTimes << Stmt->Value(1).toString();
        }
        ASSERT_EQ(GotDates, Dates) << "pass " << Pass;
        ASSERT_EQ(GotTimes, Times) << "pass " << Pass;
    }
    QStringList SortedTimes = Times;
    SortedTimes.sort();
    const auto Extremes = Sql.Prepare(QStringLiteral("SELECT MIN(D), MAX(D), MIN(T), MAX(T) FROM \"T.DB\""));
    ASSERT_TRUE(Extremes->Step());
    EXPECT_EQ(Extremes->Value(0).toString(), Dates.first());
    EXPECT_EQ(Extremes->Value(1).toString(), Dates.last());
    EXPECT_EQ(Extremes->Value(2).toString(), SortedTimes.first());
    EXPECT_EQ(Extremes->Value(3).toString(), SortedTimes.last());
    const auto Groups = Sql.Prepare(QStringLiteral("SELECT substr(D, 1, 2), MIN(D), MAX(T) FROM \"T.DB\" GROUP BY 1"));
    int Centuries = 0;
    while (Groups->Step()) {
        const QString Century = Groups->Value(0).toString();
        EXPECT_EQ(Groups->Value(1).toString(), *std::find_if(Dates.begin(), Dates.end(), [&](const QString& D) { return D.startsWith(Century); }));
        ++Centuries;
    }
    EXPECT_EQ(Centuries, 100);
}

} // namespace
