// Tables a statement defines itself (WITH ... AS) are never files of the
// folder, also when they carry a table's name.
#include "support/DbFixture.h"

#include "platform/db/TQuery.h"

namespace {

struct TDefinedCase {
    const char* Statement;
    QStringList Rows;
};

class DefinedTables : public DbFixture, public ::testing::WithParamInterface<TDefinedCase> {};

TEST_P(DefinedTables, AreReadAsTheStatementDefinesThem)
{
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam().Statement)});
    Q->Open();
    EXPECT_EQ(Rows(*Q), GetParam().Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, DefinedTables,
    ::testing::Values(
        // a name of its own
        TDefinedCase{"WITH t AS (SELECT Nume FROM Clienti WHERE Cod < 3) SELECT Nume FROM t ORDER BY Nume",
                     {"Alfa Construct", "Ştefan SRL"}},
        // a table's name, over no table
        TDefinedCase{"WITH Clienti AS (SELECT 1 AS Cod UNION ALL SELECT 2) SELECT count(*) FROM Clienti", {"2"}},
        // a table's name, over another table
        TDefinedCase{"WITH Clienti AS (SELECT * FROM Facturi WHERE Total > 100) SELECT count(*) FROM Clienti", {"3"}},
        // recursive
        TDefinedCase{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) SELECT sum(x) FROM n",
                     {"15"}},
        // recursive, with a table's name
        TDefinedCase{"WITH RECURSIVE Facturi(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM Facturi WHERE x < 3) "
                     "SELECT count(*) FROM Facturi",
                     {"3"}},
        // nested: outside its select the name is the table's again
        TDefinedCase{"SELECT (SELECT count(*) FROM (WITH Facturi AS (SELECT 1) SELECT * FROM Facturi)), count(*) FROM Facturi",
                     {"1|5"}},
        // the second reads the first; qualifiers and correlation names
        TDefinedCase{"WITH a AS (SELECT Cod, Nume FROM Clienti), "
                     "b AS (SELECT a.Nume, F.Total FROM a, Facturi F WHERE a.Cod = F.CodClient) "
                     "SELECT b.Nume, sum(b.Total) FROM b GROUP BY b.Nume ORDER BY 2 DESC LIMIT 1",
                     {"Beta Trans|3000"}},
        // quoted names and a column list
        TDefinedCase{"WITH \"t\"(\"n\") AS (SELECT Cod FROM Clienti WHERE Cod = 1) SELECT \"n\" FROM \"t\" AS x", {"1"}}));

} // namespace
