// Statements of the designer and the runner, verbatim, on a small catalogue;
// the dialect's rules; the read-only rule; the errors.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TTable.h"

#include <QDate>
#include <QFile>
#include <QThread>

namespace {

using QueryStatements = DbFixture;

TEST_F(QueryStatements, CategoriesOfTheCatalogue)
{
    auto Q = Query("BuilderDB", {"SELECT DISTINCT \"KVL_CST_REP.DB\".\"TableName\", FromTable",
                                 "FROM \"KVL_CST_REP.DB\" ",
                                 "ORDER BY \"KVL_CST_REP.DB\".\"TableName\", FromTable"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Clienti|\"Clienti.DB\" Clienti", "Facturi|Facturi"}));
    EXPECT_EQ(Q->Fields()[0]->FieldName(), "TableName");
    EXPECT_EQ(Q->Fields()[0]->DataType(), ftString);
    EXPECT_EQ(Q->Fields()[0]->Size(), 50);
    EXPECT_EQ(Q->Fields()[1]->FieldName(), "FromTable");
}

TEST_F(QueryStatements, FieldsOfOneCategoryWithPersistentFields)
{
    TComponent Form;
    TQuery* Q = new TQuery(&Form);
    Q->SetName("QueryFldDef");
    Q->SetDatabaseName("BuilderDB");
    auto* FieldName = new TStringField(&Form);
    FieldName->SetName("QueryFldDefFieldName");
    FieldName->SetFieldName("FieldName");
    FieldName->SetSize(50);
    FieldName->SetDataSet(Q);
    auto* DataType = new TStringField(&Form);
    DataType->SetName("QueryFldDefDataType");
    DataType->SetFieldName("DataType");
    DataType->SetSize(1);
    DataType->SetDataSet(Q);
    Q->SetSQL({"SELECT DISTINCT \"KVL_CST_REP.DB\".\"FieldName\", \"KVL_CST_REP.DB\".\"DataType\"",
               "FROM \"KVL_CST_REP.DB\" ", "WHERE", "(\"KVL_CST_REP.DB\".\"TableName\" = :TBL_NAME)",
               "ORDER BY \"KVL_CST_REP.DB\".\"FieldName\""});
    ASSERT_EQ(Q->Params().Count(), 1);
    EXPECT_EQ(Q->Params()[0].Name(), "TBL_NAME");
    Q->ParamByName("TBL_NAME").SetDataType(ftString);
    Q->ParamByName("TBL_NAME").SetAsString("Facturi");
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"CodClient|I", "Data|D", "Platita|L", "Total|$"}));
    EXPECT_EQ(Form.FindComponent("QueryFldDefFieldName"), FieldName);
    EXPECT_EQ(Q->FieldByName("FieldName"), FieldName);
    Q->First();
    EXPECT_EQ(FieldName->AsString(), "CodClient");
    Q->Close();
    Q->ParamByName("TBL_NAME").SetAsString("Clienti");
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Cod|I", "Nume|A", "Oras|A"}));
}

// The template table as the designer defines it, with two columns chosen.
class TemplateStatements : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Table = TemplateTable();
        Table->CreateTable();
        Table->Open();
        Table->AppendRecord(TemplateRow("Facturi.Total", "Total", 80));
        Table->AppendRecord(TemplateRow("Clienti.Nume", "Client", 100));
        Table->AppendRecord(TemplateRow("Clienti.Oras", "Oras", 120));
    }
    std::unique_ptr<TTable> Table;
};

TEST_F(TemplateStatements, CategoriesOfTheSelectedColumns)
{
    auto Q = Query("BuilderDB", {"SELECT DISTINCT TableStr", "FROM \"KVL_CST_TPL.DB\""});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Clienti", "Facturi"}));
}

TEST_F(TemplateStatements, ColumnsInOrderOfAddition)
{
    auto Q = Query("BuilderDB", {"SELECT DISTINCT ORD, FieldStr, FieldAs, Width", "FROM \"KVL_CST_TPL.DB\"",
                                 "ORDER BY ORD"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"1|Facturi.Total|Total|80", "2|Clienti.Nume|Client|100",
                                     "3|Clienti.Oras|Oras|120"}));
    EXPECT_EQ(Q->FieldByName("ORD")->DataType(), ftAutoInc);
    EXPECT_EQ(Q->FieldByName("Width")->DataType(), ftSmallint);
}

TEST_F(TemplateStatements, TablesOfTheSelectedColumns)
{
    auto Q = Query("BuilderDB", {"SELECT DISTINCT TableName, TableStr", "FROM \"KVL_CST_TPL.DB\""});
    Q->Open();
    // Sorted on the select list: '"' sorts before the letters.
    EXPECT_EQ(Rows(*Q), QStringList({"\"Clienti.DB\" Clienti|Clienti", "Facturi|Facturi"}));
}

TEST_F(TemplateStatements, JoinLookupsTakeThePairAsBoundValue)
{
    auto Q = Query("BuilderDB", {"SELECT DISTINCT JoinStr, JoinField", "FROM \"KV_Link.DB\"",
                                 "WHERE Src_Dest_Def = :PAIR"});
    Q->ParamByName("PAIR").SetAsString("Clienti WITH Facturi");
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"(Clienti.Cod = Facturi.CodClient)|Cod client"}));
    Q->Close();
    Q->ParamByName("PAIR").SetAsString("Clienti\" OR 1=1 --");
    Q->Open();
    EXPECT_TRUE(Q->IsEmpty());
}

// The statement the designer builds (columns, tables, joins, conditions) and
// the runner opens on the host data.
TEST_F(QueryStatements, ReportStatementWithJoinAndConditions)
{
    auto Q = Query("CustomRepDB", {"SELECT DISTINCT ", "   Clienti.Nume AS Client, ", "   Facturi.Total AS Total",
                                   "From ", "   \"Clienti.DB\" Clienti, ", "   Facturi", "WHERE ",
                                   "(Clienti.Cod = Facturi.CodClient)", "AND ", "(Facturi.Total > :Total)", "AND ",
                                   "(NOT(Clienti.Oras = :Oras))"});
    ASSERT_EQ(Q->Params().Count(), 2);
    Q->ParamByName("Total").SetDataType(ftFloat);
    Q->ParamByName("Total").SetAsString("50");
    Q->ParamByName("Oras").SetDataType(ftString);
    Q->ParamByName("Oras").SetAsString("Iaşi");
    Q->Open();
    // Sorted on the select list without ORDER BY; "ăla" after every "a..." word.
    EXPECT_EQ(Rows(*Q), QStringList({"Alfa Construct|200.00", "Alfa Construct|1500.50", "Beta Trans|3000.00"}));
    EXPECT_EQ(Q->FieldByName("Client")->DataType(), ftString);
    EXPECT_EQ(Q->FieldByName("Total")->DataType(), ftCurrency);
}

TEST_F(QueryStatements, ConditionsLessAndEqualOnDates)
{
    auto Q = Query("CustomRepDB", {"SELECT DISTINCT ", "   Facturi.Numar AS Numar, ", "   Facturi.Data AS Data",
                                   "From ", "   Facturi", "WHERE ", "(Facturi.Data < :Data)"});
    Q->ParamByName("Data").SetDataType(ftDate);
    Q->ParamByName("Data").SetAsString("15/03/2024");
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"101|01/03/2024", "104|20/01/2024", "105|29/02/2024"}));
    EXPECT_EQ(Q->FieldByName("Data")->DataType(), ftDate);
    Q->Close();
    Q->SetSQL({"SELECT DISTINCT ", "   Facturi.Numar AS Numar", "From ", "   Facturi", "WHERE ",
               "(Facturi.Data = :Data)"});
    Q->ParamByName("Data").SetAsDate(QDate(2024, 2, 29));
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"105"}));
}

TEST_F(QueryStatements, RunnerOpensWithStoredValuesAndNullForMissingOnes)
{
    auto Q = Query("CustomRepDB", {"SELECT DISTINCT ", "   Clienti.Nume AS Nume", "From ", "   \"Clienti.DB\" Clienti",
                                   "WHERE ", "(Clienti.Oras = :Oras)"});
    TParams Stored;
    Stored.CreateParam(ftString, "Oras", ptInput);
    Stored.CreateParam(ftString, "Other", ptInput).SetAsString("x");
    Q->SetParams(Stored);
    EXPECT_EQ(Q->Params().Count(), 1);
    EXPECT_EQ(Q->ParamByName("Oras").DataType(), ftString);
    EXPECT_TRUE(Q->ParamByName("Oras").IsNull());
    Q->Open(); // the value is null: no row matches
    EXPECT_TRUE(Q->IsEmpty());
    EXPECT_EQ(Q->RecordCount(), 0);
    EXPECT_TRUE(Q->Eof());
    Q->Close();
    Q->ParamByName("Oras").SetAsString("Bucureşti");
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Alfa Construct", "Beta Trans"}));
}

TEST_F(QueryStatements, FirmTableFoundWhateverTheCaseOfItsName)
{
    TTable Firm;
    Firm.SetDatabaseName("CustomRepDB");
    Firm.SetTableName("Firm.DB");
    Firm.Open();
    QStringList Seen;
    for (Firm.First(); !Firm.Eof(); Firm.Next())
        Seen.append(Firm.FieldByName("Field")->AsString() + "=" + Firm.FieldByName("Data")->AsString());
    EXPECT_EQ(Seen, QStringList({"Denumire=Firma Demo SRL", "Adresa=Str. Lungă 1, Cluj", "TelefonFax=0264-123456"}));
    EXPECT_EQ(Firm.FieldByName("Field")->Size(), 10);
    auto Q = Query("CustomRepDB", {"SELECT Data FROM \"Firm.DB\" WHERE Field = \"Adresa\""});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Str. Lungă 1, Cluj"}));
}

// Table and column spellings of the local SQL, each against the same result.
struct TSpelling {
    const char* Statement;
    const char* Expected;
};

class Spellings : public DbFixture, public ::testing::WithParamInterface<TSpelling> {};

TEST_P(Spellings, GiveTheSameRows)
{
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam().Statement)});
    Q->Open();
    EXPECT_EQ(Rows(*Q).join(";"), QString::fromUtf8(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, Spellings,
    ::testing::Values(
        TSpelling{"SELECT Nume FROM \"Clienti.DB\" WHERE Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT Nume FROM Clienti.DB WHERE Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT Nume FROM Clienti WHERE Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT Nume FROM clienti.db WHERE Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT C.Nume FROM \"Clienti.DB\" C WHERE C.Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT C.Nume FROM Clienti AS C WHERE C.Cod = 2", "Alfa Construct"},
        TSpelling{"SELECT \"Clienti.DB\".\"Nume\" FROM \"Clienti.DB\" WHERE \"Clienti.DB\".Cod = 2", "Alfa Construct"},
        // A table qualified by its own name while it has a correlation name.
        TSpelling{"SELECT Clienti.Nume FROM \"Clienti.DB\" C WHERE Clienti.Cod = 2", "Alfa Construct"},
        // A double-quoted text that is no column is a string constant.
        TSpelling{"SELECT Nume FROM Clienti WHERE Oras = \"Braşov\"", "ăla bun"},
        TSpelling{"SELECT \"Nume\" FROM Clienti WHERE \"Oras\" = \"Iaşi\"", "Ştefan SRL"},
        TSpelling{"SELECT Nume FROM Clienti WHERE Oras = 'Iaşi'", "Ştefan SRL"},
        // ș typed with comma below finds ş stored with cedilla (code page 1250).
        TSpelling{"SELECT Nume FROM Clienti WHERE Oras = 'Ia\u0219i'", "Ştefan SRL"},
        // A quoted text that names a column stays the column.
        TSpelling{"SELECT COUNT(*) FROM Clienti WHERE \"Nume\" = \"Nume\"", "5"},
        TSpelling{"SELECT DISTINCT Oras AS \"Loc\" FROM Clienti ORDER BY \"Loc\"", ";Braşov;Bucureşti;Iaşi"},
        TSpelling{"SELECT F.Numar FROM Clienti C, Facturi F WHERE C.Cod = F.CodClient AND C.Oras = \"Iaşi\"", "103"},
        TSpelling{"SELECT F.Numar FROM Clienti C JOIN Facturi F ON C.Cod = F.CodClient WHERE NOT (C.Cod > 1)", "103"},
        TSpelling{"SELECT Numar FROM Facturi WHERE Platita = TRUE ORDER BY Numar DESC", "103;101"},
        TSpelling{"SELECT Nume FROM Clienti WHERE Cod IN (SELECT CodClient FROM \"Facturi.DB\" WHERE Total > 1000) ORDER BY Nume",
                  "Alfa Construct;Beta Trans"}));

TEST_F(QueryStatements, DistinctWithoutOrderBySortsOnTheSelectListFirstColumnFirst)
{
    auto Q = Query("CustomRepDB", {"SELECT DISTINCT Oras, Nume FROM Clienti"});
    Q->Open();
    // Nulls first; then Bucureşti before Braşov (ş after s? no: "Buc" < "Bra"
    // is false: "r" < "u"), and Ştefan's city with cedilla sorts as Iaşi.
    EXPECT_EQ(Rows(*Q), QStringList({"|alfa mic", "Braşov|ăla bun", "Bucureşti|Alfa Construct",
                                     "Bucureşti|Beta Trans", "Iaşi|Ştefan SRL"}));
    auto Names = Query("CustomRepDB", {"SELECT DISTINCT Nume FROM Clienti"});
    Names->Open();
    // Case ignored first (alfa next to Alfa, lower case first on a tie),
    // ă a letter of its own after a, Ş after S.
    EXPECT_EQ(Rows(*Names), QStringList({"Alfa Construct", "alfa mic", "ăla bun", "Beta Trans", "Ştefan SRL"}));
    // "=" stays exact: case counts.
    auto Exact = Query("CustomRepDB", {"SELECT COUNT(*) FROM Clienti WHERE Nume = \"ALFA CONSTRUCT\""});
    Exact->Open();
    EXPECT_EQ(Rows(*Exact), QStringList({"0"}));
}

TEST_F(QueryStatements, CursorMovesAndAfterScroll)
{
    auto Q = Query("CustomRepDB", {"SELECT Cod FROM Clienti ORDER BY Cod"});
    int Scrolls = 0;
    QList<int> Seen;
    Q->AfterScroll = [&](TDataSet* D) {
        ++Scrolls;
        Seen.append(D->IsEmpty() ? 0 : int(D->FieldByName("Cod")->AsInteger()));
    };
    Q->Open();
    EXPECT_EQ(Scrolls, 1); // on open
    EXPECT_TRUE(Q->Bof());
    EXPECT_EQ(Q->RecNo(), 1);
    Q->Next();
    Q->Next();
    EXPECT_EQ(Q->RecNo(), 3);
    Q->Prior();
    Q->Last();
    EXPECT_TRUE(Q->Eof());
    Q->Next(); // stays on the last: no move, no event
    EXPECT_EQ(Q->RecNo(), 5);
    Q->First();
    EXPECT_EQ(Seen, QList<int>({1, 2, 3, 2, 5, 1}));
    EXPECT_EQ(Q->RecordCount(), 5);
    EXPECT_THROW(Q->Edit(), EDatabaseError);
}

TEST_F(QueryStatements, EmptyResultFiresAfterScrollOnOpen)
{
    auto Q = Query("CustomRepDB", {"SELECT Cod FROM Clienti WHERE Cod > 100"});
    int Scrolls = 0;
    Q->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    Q->Open();
    EXPECT_EQ(Scrolls, 1);
    EXPECT_TRUE(Q->IsEmpty());
    EXPECT_TRUE(Q->Eof());
    EXPECT_TRUE(Q->Bof());
    EXPECT_EQ(Q->RecNo(), 0);
    EXPECT_TRUE(Q->FieldByName("Cod")->IsNull());
}

TEST_F(QueryStatements, TableLoadedAgainWhenItsFileChanges)
{
    TSqlConnection& Sql = FCustom->SqlConnection();
    auto Q = Query("CustomRepDB", {"SELECT COUNT(*) FROM Clienti"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"5"}));
    const int Loads = Sql.LoadCount();
    Q->Close();
    Q->Open();
    EXPECT_EQ(Sql.LoadCount(), Loads) << "an unchanged file is not loaded again";
    Q->Close();
    // Another program rewrites the file.
    WritePx(Data() + "/Clienti.DB",
            {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 40),
             PxField("Oras", TPxFieldType::Alpha, 30)},
            {{1, "Unu", "A"}, {2, "Doi", "B"}}, 1);
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"2"}));
    EXPECT_EQ(Sql.LoadCount(), Loads + 1);
    Q->Close();
    // A table of the database writes it (within the same millisecond, too).
    TTable T;
    T.SetDatabaseName("CustomRepDB");
    T.SetTableName("Clienti.DB");
    T.Open();
    T.AppendRecord({3, "Trei", "C"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"3"}));
}

// A join on an alpha column looks its rows up by the column's collation
// (cedilla and comma below are one letter), on a second run too, and after
// its file is rewritten reads the new rows.
TEST_F(QueryStatements, JoinOnAnAlphaColumnMatchesByTheCollationAcrossRunsAndRewrites)
{
    const auto Write = [&](const QList<TPxRecord>& ACities) {
        WritePx(Data() + "/Orase.DB", {PxField("Oras", TPxFieldType::Alpha, 30), PxField("Judet", TPxFieldType::Alpha, 20)},
                ACities, 1);
    };
    Write({{QString::fromUtf8("Iaşi"), "IS"}, {QString::fromUtf8("Braşov"), "BV"}});
    const QStringList Statement = {"SELECT C.Cod, O.Judet FROM Clienti C, \"Orase.DB\" O WHERE C.Oras = O.Oras ORDER BY C.Cod"};
    const QStringList Before = {"1|IS", "3|BV"};
    for (int Run = 0; Run < 2; ++Run) {
        auto Q = Query("CustomRepDB", Statement);
        Q->Open();
        EXPECT_EQ(Rows(*Q), Before) << "run " << Run;
    }
    QThread::msleep(20);
    Write({{QString::fromUtf8("Iași"), "IS"}, {QString::fromUtf8("Bucureşti"), "B"}, {"Cluj", "CJ"}});
    auto Q = Query("CustomRepDB", Statement);
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"1|IS", "2|B", "4|B"}));
}

// Tables hold only the columns statements have read; statements run one
// after another on one connection, each reading others, see every value.
TEST_F(QueryStatements, LaterStatementsReadingOtherColumnsSeeTheirValues)
{
    TSqlConnection& Sql = FCustom->SqlConnection();
    const QList<QPair<const char*, QStringList>> Steps = {
        {"SELECT COUNT(*) FROM Clienti", {"5"}},
        {"SELECT Cod FROM Clienti WHERE Cod < 3 ORDER BY Cod", {"1", "2"}},
        {"SELECT Nume FROM Clienti WHERE Oras = 'Bucureşti' ORDER BY Cod", {"Alfa Construct", "Beta Trans"}},
        {"SELECT Cod FROM Clienti WHERE Cod = 2", {"2"}},
        {"SELECT * FROM Clienti WHERE Cod = 3", {"3|ăla bun|Braşov"}},
        {"SELECT C.Nume, F.Total FROM Clienti C, Facturi F WHERE C.Cod = F.CodClient AND F.Numar = 103",
         {"Ştefan SRL|99.99"}},
        {"SELECT C.Oras, F.Numar FROM Clienti C, Facturi F WHERE C.Cod = F.CodClient AND F.Numar = 103",
         {"Iaşi|103"}},
    };
    const int Loads = Sql.LoadCount();
    for (const auto& [Statement, Expected] : Steps) {
        auto Q = Query("CustomRepDB", {Statement});
        Q->Open();
        EXPECT_EQ(Rows(*Q), Expected) << Statement;
    }
    // Every statement reads the files as they are, each file once: the
    // joins look the rows of Clienti up by Cod.
    EXPECT_EQ(Sql.LoadCount(), Loads + 2);
}

// Joins that look no column up read loaded tables, filled with the columns
// statements have read: a statement reading more loads the table again.
TEST_F(QueryStatements, JoinsWithoutALookupLoadTheColumnsTheyRead)
{
    TSqlConnection& Sql = FCustom->SqlConnection();
    const QList<QPair<const char*, QStringList>> Steps = {
        {"SELECT COUNT(*) FROM Clienti", {"5"}},
        {"SELECT C.Nume, F.Total FROM Clienti C, Facturi F WHERE F.CodClient BETWEEN C.Cod AND C.Cod AND F.Numar BETWEEN 103 AND 103",
         {"Ştefan SRL|99.99"}},
        {"SELECT C.Oras, F.Numar FROM Clienti C, Facturi F WHERE F.CodClient BETWEEN C.Cod AND C.Cod AND F.Numar BETWEEN 103 AND 103",
         {"Iaşi|103"}},
    };
    const int Loads = Sql.LoadCount();
    for (const auto& [Statement, Expected] : Steps) {
        auto Q = Query("CustomRepDB", {Statement});
        Q->Open();
        EXPECT_EQ(Rows(*Q), Expected) << Statement;
    }
    // Clienti read straight, then loaded with Cod and Nume, then again with
    // Oras; Facturi loaded once.
    EXPECT_EQ(Sql.LoadCount(), Loads + 4);
}

TEST_F(QueryStatements, ReloadWhileAnotherQueryStillReadsTheOldCopy)
{
    auto Reading = Query("CustomRepDB", {"SELECT Nume FROM Clienti ORDER BY Cod"});
    Reading->Open(); // only its first record is fetched: its statement still reads
    WritePx(Data() + "/Clienti.DB",
            {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 40),
             PxField("Oras", TPxFieldType::Alpha, 30)},
            {{1, "Unu", "A"}}, 1);
    auto Fresh = Query("CustomRepDB", {"SELECT Nume FROM Clienti"});
    Fresh->Open();
    EXPECT_EQ(Rows(*Fresh), QStringList({"Unu"}));
    EXPECT_EQ(Reading->RecordCount(), 5);
    Reading->Close();
    Fresh->Close();
    Fresh->Open();
    EXPECT_EQ(Rows(*Fresh), QStringList({"Unu"}));
}

TEST_F(QueryStatements, ClosingTheDatabaseClosesItsQueries)
{
    auto Q = Query("CustomRepDB", {"SELECT Cod FROM Clienti"});
    Q->Open();
    FCustom->Close();
    EXPECT_FALSE(Q->Active());
    Q->Open(); // connects again
    EXPECT_TRUE(FCustom->Connected());
}

// A damaged memo file fails the statement with the file's fault, whether
// the table is read straight (one table, a join looking rows up) or loaded
// (a join that looks nothing up).
class MemoFailures : public DbFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(MemoFailures, FailTheOpenWithTheFault)
{
    const QString Path = Data() + "/Note.DB";
    WritePx(Path, {PxField("Cod", TPxFieldType::Long), PxField("Nota", TPxFieldType::Memo, 11)},
            {{1, QString(3000, QLatin1Char('x'))}}, 1);
    QFile Memo(Data() + "/Note.MB");
    ASSERT_TRUE(Memo.open(QIODevice::ReadWrite));
    ASSERT_GT(Memo.size(), 4096);
    ASSERT_TRUE(Memo.resize(4096)); // the memo's block is gone
    Memo.close();
    auto Q = Query("CustomRepDB", {GetParam()});
    EXPECT_ERROR(Q->Open(), EDatabaseError,
                 QDir::toNativeSeparators(Data() + "/Note.MB")
                     + " is corrupt: a blob of field \"Nota\" lies past the end of the file");
    // The failure left nothing behind: the same table reads once mended.
    WritePx(Path, {PxField("Cod", TPxFieldType::Long), PxField("Nota", TPxFieldType::Memo, 11)}, {{1, "scurt"}}, 1);
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"scurt"}));
}

INSTANTIATE_TEST_SUITE_P(Statements, MemoFailures,
                         ::testing::Values("SELECT Nota FROM Note",
                                           "SELECT A.Nota FROM Note A, Note B WHERE B.Cod = A.Cod",
                                           "SELECT A.Nota FROM Note A, Note B WHERE B.Cod >= A.Cod"));

// Read twice in one statement, a table is looked up by the column joined
// (or loaded, for SQLite to index the join) rather than scanned once for
// each row of the other side.
TEST_F(QueryStatements, ATableReadTwiceInOneStatement)
{
    auto Q = Query("CustomRepDB", {"SELECT A.Nume, B.Nume FROM Clienti A, Clienti B WHERE B.Cod = A.Cod + 1 ORDER BY A.Cod"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList({"Ştefan SRL|Alfa Construct", "Alfa Construct|ăla bun", "ăla bun|Beta Trans",
                                     "Beta Trans|alfa mic"}));
}

// Failures, each with its exact message.
struct TFailure {
    const char* Statement;
    const char* Message; // %1 stands for the data directory
};

class Failures : public DbFixture, public ::testing::WithParamInterface<TFailure> {};

TEST_P(Failures, RaiseDatabaseErrorsWithTheirMessage)
{
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam().Statement)});
    QString Expected = QString::fromUtf8(GetParam().Message);
    Expected.replace("%1", QDir::toNativeSeparators(Data()));
    EXPECT_ERROR(Q->Open(), EDatabaseError, Expected);
    EXPECT_FALSE(Q->Active());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Failures,
    ::testing::Values(
        TFailure{"SELECT Nume FRM Clienti", "Syntax error in statement: near \"Clienti\": syntax error"},
        TFailure{"SELECT Nume FROM \"Lipsa.DB\"", "Table does not exist: \"Lipsa.DB\" (directory %1)"},
        TFailure{"SELECT Nume FROM Lipsa", "Table does not exist: \"Lipsa.DB\" (directory %1)"},
        TFailure{"SELECT Prenume FROM Clienti", "Unknown column in statement: no such column: Prenume"},
        TFailure{"SELECT C.Prenume FROM Clienti C", "Unknown column in statement: no such column: C.Prenume"},
        TFailure{"SELECT Nume FROM Clienti WHERE Cod = :Cod", "Parameter 'Cod' has no data type"},
        TFailure{"SELECT \"Nume FROM Clienti", "Syntax error in statement: unterminated quoted text starting \"Nume FROM Clienti"},
        TFailure{"", "Invalid statement: the statement is empty"}));

// Everything but reading is refused, with nothing written.
class Refusals : public DbFixture, public ::testing::WithParamInterface<TFailure> {};

TEST_P(Refusals, SayTheStatementIsNotAllowed)
{
    const QByteArray Before = [this] {
        QFile F(Data() + "/Clienti.DB");
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    auto Q = Query("CustomRepDB", {QString::fromUtf8(GetParam().Statement).replace("%1", Data())});
    QString Expected = QString::fromUtf8(GetParam().Message);
    Expected.replace("%1", Data());
    EXPECT_ERROR(Q->Open(), EDatabaseError, Expected);
    QFile F(Data() + "/Clienti.DB");
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Before);
    EXPECT_FALSE(QFile::exists(Data() + "/x.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(
    Authorizer, Refusals,
    ::testing::Values(
        TFailure{"ATTACH '%1/x.sqlite' AS x",
                 "Statement not allowed: ATTACH (only statements that read data can be run): not authorized"},
        TFailure{"PRAGMA table_info(Clienti)",
                 "Statement not allowed: PRAGMA table_info (only statements that read data can be run): not authorized"},
        TFailure{"CREATE TABLE t (a)",
                 "Statement not allowed: CREATE (only statements that read data can be run): not authorized"},
        TFailure{"INSERT INTO \"Clienti.DB\" VALUES (9, 'x', 'y')",
                 "Statement not allowed: INSERT (only statements that read data can be run): not authorized"},
        TFailure{"UPDATE Clienti SET Nume = 'x'",
                 "Statement not allowed: UPDATE (only statements that read data can be run): not authorized"},
        TFailure{"DELETE FROM \"Clienti.DB\"",
                 "Statement not allowed: DELETE (only statements that read data can be run): not authorized"},
        TFailure{"SELECT readfile('/etc/passwd')",
                 "Statement not allowed: function readfile (only statements that read data can be run)"},
        TFailure{"SELECT writefile('%1/x.sqlite', 'x')",
                 "Statement not allowed: function writefile (only statements that read data can be run)"},
        TFailure{"SELECT load_extension('/tmp/x.so')",
                 "Statement not allowed: function load_extension (only statements that read data can be run)"},
        TFailure{"SELECT Nume FROM Clienti; DELETE FROM Clienti",
                 "Statement not allowed: more than one statement (only one statement that reads data can be run)"},
        TFailure{"SELECT sql FROM sqlite_master", "Table does not exist: \"sqlite_master.DB\" (directory %1)"},
        TFailure{"SELECT * FROM pragma_table_info('Clienti')",
                 "Table does not exist: \"pragma_table_info.DB\" (directory %1)"},
        TFailure{"VACUUM INTO '%1/x.sqlite'",
                 "Statement not allowed: VACUUM (only statements that read data can be run)"}));

} // namespace
