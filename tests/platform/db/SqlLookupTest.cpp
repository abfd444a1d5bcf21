// Statements whose equalities look rows up in the files' scans answer as
// the same statements over loaded tables do.
#include "support/DbFixture.h"

#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlStatement.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct TLookupCase {
    const char* Name;
    const char* Statement;
    std::vector<const char*> Expected; // rows, fields joined by "|"
};

void PrintTo(const TLookupCase& C, std::ostream* Os) { *Os << C.Name; }

class SqlLookups : public ::testing::TestWithParam<TLookupCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FData.isValid());
        // Parti is keyed by Cod; Grupa repeats and has nulls; Oras is alpha
        // with a letter of its own (ş), case and nulls; Cont holds numbers
        // far apart.
        WritePx(FData.path() + "/Parti.DB",
                {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 20),
                 PxField("Grupa", TPxFieldType::Short), PxField("Oras", TPxFieldType::Alpha, 20),
                 PxField("Cont", TPxFieldType::Long)},
                {{1, "Alfa", 1, QString::fromUtf8("Iaşi"), 7000000},
                 {2, "Beta", 2, QString::fromUtf8("Braşov"), -5},
                 {3, "Gama", 1, QString::fromUtf8("iaşi"), 7000000},
                 {4, "5", QVariant(), QVariant(), QVariant()},
                 {5, "05", 2, QString::fromUtf8("Iaşi"), 123456789},
                 {6, "Zeta", QVariant(), "Cluj", 0}},
                1);
        WritePx(FData.path() + "/Miscari.DB",
                {PxField("Nr", TPxFieldType::Long), PxField("CodParte", TPxFieldType::Long),
                 PxField("Oras", TPxFieldType::Alpha, 20)},
                {{10, 1, QString::fromUtf8("Iaşi")},
                 {11, 2, QString::fromUtf8("Braşov")},
                 {12, 1, "Cluj"},
                 {13, QVariant(), QString::fromUtf8("Iaşi")},
                 {14, 7, QVariant()},
                 {15, 5, QString::fromUtf8("IAŞI")}});
    }

    static QStringList Answer(TSqlConnection& ASql, const QString& AStatement, QString* APlan = nullptr)
    {
        const std::unique_ptr<TSqlStatement> St = ASql.Prepare(AStatement);
        if (APlan) {
            const QByteArray Explain = "EXPLAIN QUERY PLAN " + St->SqliteText().toUtf8();
            sqlite3_stmt* Plan = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(ASql.Handle(), Explain.constData(), -1, &Plan, nullptr), SQLITE_OK);
            while (sqlite3_step(Plan) == SQLITE_ROW)
                *APlan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Plan, 3))) + '\n';
            sqlite3_finalize(Plan);
        }
        QStringList Rows;
        while (St->Step()) {
            QStringList Cells;
            for (int I = 0; I < St->ColumnCount(); ++I)
                Cells.append(St->Value(I).toString());
            Rows.append(Cells.join('|'));
        }
        return Rows;
    }

    QTemporaryDir FData;
};

TEST_P(SqlLookups, AnswerAsTheLoadedTables)
{
    const TLookupCase& C = GetParam();
    QStringList Expected;
    for (const char* Row : C.Expected)
        Expected.append(QString::fromUtf8(Row));
    TSqlConnection Looked(FData.path());
    QString Plan;
    EXPECT_EQ(Answer(Looked, QString::fromUtf8(C.Statement), &Plan), Expected);
    EXPECT_TRUE(QRegularExpression("VIRTUAL TABLE INDEX [1-9]").match(Plan).hasMatch()) << Plan.toStdString();
    // The same statement once a join no column looks up has loaded both
    // tables, every column.
    TSqlConnection Loaded(FData.path());
    Answer(Loaded, "SELECT * FROM Parti P, Miscari M WHERE M.Nr > P.Cod");
    QString LoadedPlan;
    EXPECT_EQ(Answer(Loaded, QString::fromUtf8(C.Statement), &LoadedPlan), Expected);
    EXPECT_FALSE(LoadedPlan.contains("VIRTUAL TABLE")) << LoadedPlan.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlLookups, ::testing::Values(
    // A key column, a whole number given as a number, a text or a real.
    TLookupCase{"Key", "SELECT Nume FROM Parti WHERE Cod = 2", {"Beta"}},
    TLookupCase{"KeyAsText", "SELECT Nume FROM Parti WHERE Cod = '2'", {"Beta"}},
    TLookupCase{"KeyAsReal", "SELECT Nume FROM Parti WHERE Cod = 2.0", {"Beta"}},
    TLookupCase{"KeyAsFraction", "SELECT Nume FROM Parti WHERE Cod = 2.5", {}},
    TLookupCase{"KeyAsWord", "SELECT Nume FROM Parti WHERE Cod = 'doi'", {}},
    TLookupCase{"NoMatch", "SELECT Nume FROM Parti WHERE Cod = 99", {}},
    TLookupCase{"BelowTheSmallest", "SELECT Nume FROM Parti WHERE Cod = -1", {}},
    // Numbers far apart (looked up through a hash), negative too.
    TLookupCase{"FarApart", "SELECT Cod FROM Parti WHERE Cont = 7000000", {"1", "3"}},
    TLookupCase{"FarApartNegative", "SELECT Cod FROM Parti WHERE Cont = -5", {"2"}},
    TLookupCase{"FarApartNoMatch", "SELECT Cod FROM Parti WHERE Cont = 7000001", {}},
    // A column that repeats, with nulls: rows in record order; NULL equals
    // nothing.
    TLookupCase{"NonKey", "SELECT Cod FROM Parti WHERE Grupa = 1", {"1", "3"}},
    TLookupCase{"Null", "SELECT Cod FROM Parti WHERE Grupa = NULL", {}},
    TLookupCase{"InAList", "SELECT Cod FROM Parti WHERE Grupa IN (2, 1, 2) ORDER BY Cod", {"1", "2", "3", "5"}},
    // Alpha by the collation: ș (comma below) is ş, case counts; a number
    // compared as text.
    TLookupCase{"Alpha", "SELECT Cod FROM Parti WHERE Oras = 'Iași' ORDER BY Cod", {"1", "5"}},
    TLookupCase{"AlphaNoMatch", "SELECT Cod FROM Parti WHERE Oras = 'Iasi'", {}},
    TLookupCase{"AlphaAgainstNumber", "SELECT Cod FROM Parti WHERE Nume = 5", {"4"}},
    // Joins on a key column (a null and a missing key join nothing) and on
    // an alpha column.
    TLookupCase{"JoinOnKey", "SELECT M.Nr, P.Nume FROM Miscari M, Parti P WHERE P.Cod = M.CodParte ORDER BY M.Nr",
                {"10|Alfa", "11|Beta", "12|Alfa", "15|05"}},
    TLookupCase{"JoinOnAlpha",
                "SELECT M.Nr, P.Cod FROM Miscari M, Parti P WHERE M.Oras = P.Oras ORDER BY M.Nr, P.Cod",
                {"10|1", "10|5", "11|2", "12|6", "13|1", "13|5"}},
    TLookupCase{"JoinWithAConstant",
                "SELECT DISTINCT P.Nume FROM Miscari M, Parti P WHERE P.Cod = M.CodParte AND P.Oras = 'Iaşi'",
                {"05", "Alfa"}}));

// A key field is taken as unique without reading it; where a file breaks
// that, a lookup by it and a join on it still find every row.
TEST(SqlKeyLookups, RepeatedKeyValuesAreAllFound)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    WritePx(Data.path() + "/Parti.DB", {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 20)},
            {{1, "Alfa"}, {2, "Beta"}, {3, "Beta bis"}, {4, "Gama"}}, 1);
    // The writer refuses a repeated key: the third record's key made 2 in
    // the file (stored big-endian, the sign bit flipped).
    QFile File(Data.path() + "/Parti.DB");
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    QByteArray Bytes = File.readAll();
    const QByteArray Three("\x80\x00\x00\x03", 4);
    ASSERT_EQ(Bytes.count(Three), 1);
    Bytes.replace(Three, QByteArray("\x80\x00\x00\x02", 4));
    ASSERT_TRUE(File.seek(0));
    ASSERT_EQ(File.write(Bytes), Bytes.size());
    File.close();
    WritePx(Data.path() + "/Miscari.DB", {PxField("Nr", TPxFieldType::Long), PxField("CodParte", TPxFieldType::Long)},
            {{10, 2}, {11, 4}});
    TSqlConnection Sql(Data.path());
    const auto Answer = [&](const char* AStatement) {
        const std::unique_ptr<TSqlStatement> St = Sql.Prepare(QString::fromUtf8(AStatement));
        QStringList Rows;
        while (St->Step())
            Rows.append(St->Value(0).toString());
        return Rows;
    };
    EXPECT_EQ(Answer("SELECT Nume FROM Parti WHERE Cod = 2"), QStringList({"Beta", "Beta bis"}));
    EXPECT_EQ(Answer("SELECT P.Nume FROM Miscari M, Parti P WHERE P.Cod = M.CodParte ORDER BY M.Nr, P.Nume"),
              QStringList({"Beta", "Beta bis", "Gama"}));
}

} // namespace
