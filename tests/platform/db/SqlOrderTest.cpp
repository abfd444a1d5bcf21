// Statements whose ORDER BY (or GROUP BY, or the order a DISTINCT gets) a
// file's scan gives itself answer as the same statements over loaded tables
// do: the same rows in the same order, rows that tie in record order, the
// same row kept for a group.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlStatement.h"

#include <sqlite3.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

namespace {

struct TOrderCase {
    const char* Name;
    const char* Statement;
    bool Ordered; // the scan gives the order (else SQLite sorts)
};

void PrintTo(const TOrderCase& C, std::ostream* Os) { *Os << C.Name; }

QString PlanOf(TSqlConnection& ASql, const TSqlStatement& AStatement)
{
    QString Plan;
    const QByteArray Explain = "EXPLAIN QUERY PLAN " + AStatement.SqliteText().toUtf8();
    sqlite3_stmt* Stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(ASql.Handle(), Explain.constData(), -1, &Stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(Stmt) == SQLITE_ROW)
        Plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 3))) + '\n';
    sqlite3_finalize(Stmt);
    return Plan;
}

QStringList Answer(TSqlStatement& AStatement)
{
    QStringList Rows;
    while (AStatement.Step()) {
        QStringList Cells;
        for (int I = 0; I < AStatement.ColumnCount(); ++I) {
            const QVariant V = AStatement.Value(I);
            Cells.append(V.isNull() ? QStringLiteral("<null>") : V.toString());
        }
        Rows.append(Cells.join('|'));
    }
    return Rows;
}

class SqlOrders : public ::testing::TestWithParam<TOrderCase> {
protected:
    static void SetUpTestSuite()
    {
        Data = new QTemporaryDir;
        ASSERT_TRUE(Data->isValid());
        // Enough records that SQLite's own sort spills to runs it merges.
        // Values repeat (ties), with nulls in every column and -0.0 beside
        // 0; memos reach past the record into the .MB file.
        const QStringList Names = {"Popescu", "ionescu", "Ionescu", "Ăla", "Ana", "ana", "Zeta", "Şerban",
                                   "Serban", "Ţara", "Tara", "Înalt", "Inalt", "Ábel", "#1", "10", "9"};
        const QStringList Towns = {QString::fromUtf8("Iaşi"), "Iasi", QString::fromUtf8("IAŞI"), "Cluj",
                                   QString::fromUtf8("Braşov"), QString::fromUtf8("Bacău"), "Bacau", "cluj"};
        QList<TPxRecord> Records;
        for (int I = 0; I < 40000; ++I) {
            TPxRecord R;
            R << I + 1;
            R << (I % 31 == 0 ? QVariant() : QVariant(Names[(I * 7) % Names.size()] + QString(" %1").arg(I % 3)));
            R << (I % 17 == 0 ? QVariant() : QVariant(Towns[(I * 5) % Towns.size()]));
            R << (I % 11 == 0   ? QVariant()
                  : I % 13 == 0 ? QVariant(-0.0)
                                : QVariant(((I * 37) % 101 - 50) * 1.25));
            R << (I % 19 == 0 ? QVariant() : QVariant(QDate(2020, 1, 1).addDays((I * 13) % 400)));
            R << (I % 23 == 0 ? QVariant() : QVariant(QTime(0, 0).addSecs((I * 7919) % 86400)));
            R << (I % 29 == 0 ? QVariant() : QVariant(I % 5));
            R << (I % 3 == 0 ? QVariant() : QVariant(I % 2 == 0));
            R << (I % 7 == 0 ? QVariant() : QVariant(QString("nota %1 ").arg(I % 9).repeated(1 + I % 4)));
            R << (I % 41 == 0 ? QVariant() : QVariant(double(I % 6) / 4 - 0.5));
            Records << R;
        }
        WritePx(Data->path() + "/Parti.DB",
                {PxField("Nr", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 20),
                 PxField("Oras", TPxFieldType::Alpha, 20), PxField("Suma", TPxFieldType::Money),
                 PxField("Data", TPxFieldType::Date), PxField("Ora", TPxFieldType::Time),
                 PxField("Cod", TPxFieldType::Short), PxField("Activ", TPxFieldType::Logical),
                 PxField("Nota", TPxFieldType::Memo, 15), PxField("Valoare", TPxFieldType::Number)},
                Records);
    }
    static void TearDownTestSuite() { delete Data; }
    static QTemporaryDir* Data;
};

QTemporaryDir* SqlOrders::Data = nullptr;

TEST_P(SqlOrders, AnswerAsTheLoadedTables)
{
    const TOrderCase& C = GetParam();
    TSqlConnection Scanned(Data->path());
    const auto St = Scanned.Prepare(QString::fromUtf8(C.Statement));
    const QString Plan = PlanOf(Scanned, *St);
    EXPECT_EQ(Plan.contains("VIRTUAL TABLE INDEX 0:order:"), C.Ordered) << Plan.toStdString();
    if (C.Ordered) {
        EXPECT_FALSE(Plan.contains("TEMP B-TREE FOR ORDER BY")) << Plan.toStdString();
    }
    const QStringList Got = Answer(*St);
    // The same statement once a join no column looks up has loaded the
    // table, every column.
    TSqlConnection Loaded(Data->path());
    Loaded.Prepare("SELECT * FROM Parti A, Parti B WHERE A.Nr > B.Nr");
    const auto Reference = Loaded.Prepare(QString::fromUtf8(C.Statement));
    EXPECT_FALSE(PlanOf(Loaded, *Reference).contains("VIRTUAL TABLE"));
    const QStringList Expected = Answer(*Reference);
    ASSERT_EQ(Got.size(), Expected.size());
    for (int I = 0; I < Got.size(); ++I)
        ASSERT_EQ(Got[I], Expected[I]) << "row " << I;
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlOrders, ::testing::Values(
    // The report's DISTINCT, ordered on its select list.
    TOrderCase{"Distinct", "SELECT DISTINCT Oras, Nume FROM Parti", true},
    TOrderCase{"DistinctOfEveryKind",
               "SELECT DISTINCT Oras, Suma, Data, Ora, Cod, Activ, Nota, Valoare FROM Parti", true},
    // Ties keep record order; descending terms, numbers, dates, times.
    TOrderCase{"TiesInRecordOrder", "SELECT Nr, Oras FROM Parti ORDER BY Oras", true},
    TOrderCase{"Descending", "SELECT Nr, Nume, Oras FROM Parti ORDER BY Oras DESC, Nume", true},
    TOrderCase{"Money", "SELECT Nr, Suma FROM Parti ORDER BY Suma DESC", true},
    TOrderCase{"DateAndTime", "SELECT Nr, Data, Ora FROM Parti ORDER BY Data, Ora DESC", true},
    TOrderCase{"ShortAndLogical", "SELECT Nr FROM Parti ORDER BY Activ DESC, Cod", true},
    TOrderCase{"Number", "SELECT Nr, Valoare FROM Parti ORDER BY Valoare", true},
    TOrderCase{"Memo", "SELECT Nr, Nota FROM Parti ORDER BY Nota", true},
    TOrderCase{"ByAColumnNotSelected", "SELECT Nr FROM Parti ORDER BY Nume DESC", true},
    // Groups: the row a bare column comes from, aggregates.
    TOrderCase{"GroupWithABareColumn", "SELECT Oras, Nr, Nume FROM Parti GROUP BY Oras", true},
    TOrderCase{"GroupWithAggregates", "SELECT Nume, count(*), total(Suma) FROM Parti GROUP BY Nume ORDER BY Nume",
               true},
    TOrderCase{"GroupWithMinAndMax", "SELECT Oras, min(Nume), max(Nota) FROM Parti GROUP BY Oras", true},
    // An ordered subquery read by an outer one; a window's order.
    TOrderCase{"OrderedSubquery",
               "SELECT Oras, group_concat(Nume, ',') FROM (SELECT Oras, Nume FROM Parti ORDER BY Oras, Nume DESC) "
               "GROUP BY Oras",
               true},
    TOrderCase{"Window", "SELECT Nr, Nume, row_number() OVER (ORDER BY Nume) FROM Parti ORDER BY Nume", true},
    // Left to SQLite: a LIMIT, an order by an expression, a lookup.
    TOrderCase{"Limit", "SELECT Nr, Oras FROM Parti ORDER BY Oras LIMIT 20 OFFSET 5", false},
    TOrderCase{"Expression", "SELECT Nr FROM Parti ORDER BY Suma + 1, Nr", false},
    TOrderCase{"LookedUp", "SELECT DISTINCT Nume FROM Parti WHERE Cod = 3", false}));

// An empty table, and one whose ordered column holds nothing but nulls.
TEST(SqlOrder, EmptyAndNullColumnsAnswerAsTheLoadedTables)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    const QList<TPxFieldDef> Fields = {PxField("Nr", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 10)};
    WritePx(Data.path() + "/Gol.DB", Fields, {});
    WritePx(Data.path() + "/Nule.DB", Fields, {{3, QVariant()}, {1, QVariant()}, {2, QVariant()}});
    for (const char* Statement : {"SELECT Nr FROM Gol ORDER BY Nume", "SELECT DISTINCT Nume, Nr FROM Gol",
                                  "SELECT Nr FROM Nule ORDER BY Nume DESC", "SELECT DISTINCT Nume, Nr FROM Nule"}) {
        TSqlConnection Scanned(Data.path());
        const auto St = Scanned.Prepare(QString::fromUtf8(Statement));
        EXPECT_TRUE(PlanOf(Scanned, *St).contains("VIRTUAL TABLE INDEX 0:order:")) << Statement;
        TSqlConnection Loaded(Data.path());
        Loaded.Prepare("SELECT * FROM Gol A, Gol B, Nule C, Nule D WHERE A.Nr > B.Nr AND C.Nr > D.Nr");
        const auto Reference = Loaded.Prepare(QString::fromUtf8(Statement));
        EXPECT_EQ(Answer(*St), Answer(*Reference)) << Statement;
    }
}

TEST(SqlOrder, AnOrderedScanPastTheMemoryLimitStopsTheStatement)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    QList<TPxRecord> Records;
    for (int I = 0; I < 20000; ++I)
        Records << TPxRecord{QString("%1").arg(I * 7919 % 20000, 200, 10, QLatin1Char('x'))};
    WritePx(Data.path() + "/Mare.DB", {PxField("Text", TPxFieldType::Alpha, 200)}, Records);
    TSqlConnection Sql(Data.path());
    Sql.SetMemoryLimit(2);
    const auto St = Sql.Prepare("SELECT Text FROM Mare ORDER BY Text");
    ASSERT_TRUE(PlanOf(Sql, *St).contains("VIRTUAL TABLE INDEX 0:order:"));
    EXPECT_ERROR(St->Step(), EDatabaseError, "Statement stopped: it needs more than 2 MB of memory");
}

// A DISTINCT without an ORDER BY is ordered on every item of its select
// list, whatever shape the list has; the items are counted from the text
// where it tells them, else SQLite expands the list. A statement in error
// is told in its own words, not in those of the ORDER BY added to it.
TEST(SqlOrder, ADistinctIsOrderedOnEveryItemOfItsSelectList)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    WritePx(Data.path() + "/Mic.DB",
            {PxField("Nr", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 10), PxField("Cod", TPxFieldType::Short)},
            {{2, "b", 1}, {1, "a, c", 2}, {3, "b", 1}});
    const struct {
        const char* Statement;
        int Items;
    } Cases[] = {
        {"SELECT DISTINCT Nume, substr(Nume, 1, 2), Cod FROM Mic", 3},
        {"SELECT DISTINCT (SELECT count(*) FROM Mic B WHERE B.Cod = A.Cod), Nume FROM Mic A", 2},
        {"SELECT DISTINCT CASE WHEN Cod > 1 THEN 'x, y' ELSE 'z' END, Cod * 2 FROM Mic", 2},
        {"SELECT DISTINCT Nume AS \"a, b\", 'p, q' FROM Mic LIMIT 2", 2},
        {"SELECT DISTINCT * FROM Mic", 3},
        {"SELECT DISTINCT A.*, B.Nr FROM Mic A, Mic B WHERE A.Nr = B.Nr", 4},
        {"SELECT DISTINCT 1, 2", 2},
    };
    for (const auto& C : Cases) {
        TSqlConnection Sql(Data.path());
        const auto St = Sql.Prepare(QString::fromUtf8(C.Statement));
        ASSERT_EQ(St->ColumnCount(), C.Items) << C.Statement;
        QStringList Order;
        for (int I = 1; I <= C.Items; ++I)
            Order << QString::number(I);
        const QString By = "ORDER BY " + Order.join(", ");
        EXPECT_TRUE(St->SqliteText().endsWith(By) || St->SqliteText().contains(By + "\n")) << St->SqliteText().toStdString();
        EXPECT_FALSE(Answer(*St).isEmpty()) << C.Statement;
    }
    TSqlConnection Sql(Data.path());
    EXPECT_ERROR(Sql.Prepare("SELECT DISTINCT Nume FROM Mic WHERE"), EDatabaseError,
                 "Syntax error in statement: incomplete input");
    EXPECT_ERROR(Sql.Prepare("SELECT DISTINCT Nume, Lipsa FROM Mic"), EDatabaseError,
                 "Unknown column in statement: no such column: Lipsa");
}

} // namespace
