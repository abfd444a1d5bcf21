// Reports on a PostgreSQL server: the demo data copied there with
// copy-to-server, every demo report giving the same CSV as on the files, the
// read-only rules, streaming, the Romanian order and the password kept out of
// messages. A private server runs for the whole suite; where none can start,
// the suite says why and skips.
#include "TPgServer.h"

#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct TRun {
    int Status;
    QString Out;
    QString Err;
};

TRun RunTool(const QStringList& AArgs)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), AArgs);
    P.waitForFinished(120000);
    return {P.exitCode(), QString::fromUtf8(P.readAllStandardOutput()), QString::fromUtf8(P.readAllStandardError())};
}

const QString DemoData = QStringLiteral(CALVORO_BINARY_DIR "/examples/data");
const QString DemoReports = QStringLiteral(CALVORO_BINARY_DIR "/examples/reports");

class PgServer : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        Server = new TPgServer;
        if (!Server->Running())
            return;
        bool Ok = false;
        Server->Psql(QStringLiteral("CREATE DATABASE demo"), &Ok);
        if (!Ok)
            return;
        Copied = RunTool({"copy-to-server", "--data", DemoData, "--server", Server->ConnInfo("demo")});
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!Server->Running())
            GTEST_SKIP() << "No PostgreSQL server for these tests: " << Server->Why().toStdString();
        ASSERT_EQ(Copied.Status, 0) << Copied.Err.toStdString();
        Db = std::make_unique<TDatabase>();
        Db->SetDatabaseName(QStringLiteral("CustomRepDB"));
        Db->Params().append(QStringLiteral("PATH=") + Server->ConnInfo("demo"));
        Db->Open();
    }
    void TearDown() override { Db.reset(); }

    static TPgServer* Server;
    static TRun Copied;
    std::unique_ptr<TDatabase> Db;
};

TPgServer* PgServer::Server = nullptr;
TRun PgServer::Copied{1, {}, {}};

TEST_F(PgServer, CopyToServerCreatesTablesWithKeysAndRecords)
{
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Clienti\"", nullptr, "demo"), "40");
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Linii_Factura\"", nullptr, "demo"), "760");
    EXPECT_EQ(Server->Psql("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = '\"Clienti\"'::regclass "
                           "AND attname IN ('Denumire', 'Plafon_Credit', 'Activ', 'Data_Inreg') ORDER BY attnum",
                           nullptr, "demo"),
              "character varying(50)\ndate\ncalvoro_money\nboolean");
    EXPECT_EQ(Server->Psql("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = '\"Linii_Factura\"'::regclass "
                           "AND contype = 'p'",
                           nullptr, "demo"),
              "PRIMARY KEY (\"Nr_Factura\", \"Nr_Linie\")");
}

TEST_F(PgServer, CopyToServerRefusesAnExistingTableUnlessReplacing)
{
    const TRun Again = RunTool({"copy-to-server", "--data", DemoData, "--server", Server->ConnInfo("demo"), "Firm"});
    EXPECT_EQ(Again.Status, 1);
    EXPECT_EQ(Again.Err, "calvoro: Table \"Firm\" is on the server already (give --replace to replace it)\n");
    const TRun Replaced =
        RunTool({"copy-to-server", "--data", DemoData, "--server", Server->ConnInfo("demo"), "Firm.DB", "--replace"});
    EXPECT_EQ(Replaced.Status, 0) << Replaced.Err.toStdString();
    EXPECT_EQ(Replaced.Out, "Firm: 3 records\n");
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Firm\"", nullptr, "demo"), "3");
}

struct TReportCase {
    const char* File;
    QStringList Params;
};

class PgServerReports : public PgServer, public ::testing::WithParamInterface<TReportCase> {};

// The CSV of a run, the line with the time of the run left out.
QByteArray RunReport(const TReportCase& ACase, const QString& AData, const QString& AOut)
{
    QStringList Args = {"run", DemoReports + QLatin1Char('/') + QLatin1String(ACase.File), "--data", AData};
    for (const QString& P : ACase.Params)
        Args << "-p" << P;
    Args << "-o" << AOut << "--no-write-back";
    const TRun R = RunTool(Args);
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    QFile F(AOut);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    QByteArray Csv = F.readAll();
    static const QRegularExpression Stamp(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    return QString::fromUtf8(Csv).replace(Stamp, QStringLiteral("<time>")).toUtf8();
}

TEST_P(PgServerReports, GiveTheSameCsvAsOnTheFiles)
{
    QTemporaryDir Out;
    const QByteArray Files = RunReport(GetParam(), DemoData, Out.filePath("files.csv"));
    const QByteArray OnServer = RunReport(GetParam(), Server->ConnInfo("demo"), Out.filePath("server.csv"));
    ASSERT_GT(Files.count('\n'), 5) << Files.constData();
    EXPECT_EQ(OnServer, Files);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, PgServerReports,
    ::testing::Values(TReportCase{"Lista_Clienti.rpt", {}}, // DISTINCT sorted on Romanian names
                      // parameters of three types, a join, totals
                      TReportCase{"Facturi_Judet_Perioada.rpt", {"Judet=Cluj", "Data_De_La=01/01/2024", "Data_Pana_La=31/12/2024"}},
                      TReportCase{"Plafon_Credit_Clienti.rpt", {"Client_Activ=True"}}), // a logical parameter
    [](const auto& Info) { return QString::fromLatin1(Info.param.File).section('.', 0, 0).remove('_').toStdString(); });

struct TRefusedCase {
    const char* Sql;
    const char* Message;
};

class PgServerRefuses : public PgServer, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(PgServerRefuses, StatementsThatDoNotOnlyRead)
{
    TQuery Q;
    Q.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Q.SetSQLText(QString::fromUtf8(GetParam().Sql));
    try {
        Q.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message().toStdString(), std::string(GetParam().Message));
    }
    // Nothing changed on the server, and the session is still read-only.
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Clienti\" WHERE \"Judet\" <> 'x'", nullptr, "demo"), "40");
    EXPECT_EQ(Server->Psql("SELECT to_regclass('\"Copie\"') IS NULL", nullptr, "demo"), "t");
    TQuery Check;
    Check.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Check.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM Clienti"));
    Check.Open();
    EXPECT_EQ(Check.FieldByName("N")->AsInteger(), 40);
}

#define NOT_ALLOWED(W) "Statement not allowed: " W " (only statements that read data can be run)"
INSTANTIATE_TEST_SUITE_P(
    Sandbox, PgServerRefuses,
    ::testing::Values(
        TRefusedCase{"INSERT INTO Clienti (Cod_Client) VALUES (999)", NOT_ALLOWED("INSERT")},
        TRefusedCase{"UPDATE Clienti SET Judet = 'x'", NOT_ALLOWED("UPDATE")},
        TRefusedCase{"DELETE FROM \"Clienti.DB\"", NOT_ALLOWED("DELETE")},
        TRefusedCase{"DROP TABLE Clienti", NOT_ALLOWED("DROP")},
        TRefusedCase{"CREATE TABLE Copie (A int)", NOT_ALLOWED("CREATE")},
        TRefusedCase{"SET default_transaction_read_only = off", NOT_ALLOWED("SET")},
        TRefusedCase{"COPY \"Clienti\" TO '/tmp/calvoro-out'", NOT_ALLOWED("COPY")},
        // a second statement after a reading one
        TRefusedCase{"SELECT 1; DELETE FROM Clienti",
                     "Statement not allowed: more than one statement (only one statement that reads data can be run)"},
        // writes hidden in a reading statement: the read-only transaction stops them
        TRefusedCase{"WITH D AS (DELETE FROM Clienti RETURNING *) SELECT * FROM D", NOT_ALLOWED("WITH")},
        TRefusedCase{"SELECT * INTO Copie FROM Clienti", NOT_ALLOWED("SELECT")},
        // functions that reach files, settings or run text as SQL
        TRefusedCase{"SELECT pg_read_file('/etc/passwd')", NOT_ALLOWED("function pg_read_file")},
        // a quoted name is a string constant there: no call at all
        TRefusedCase{"SELECT \"pg_read_file\"('/etc/passwd')", "Syntax error in statement: syntax error at or near \"(\""},
        TRefusedCase{"SELECT pg_catalog.pg_ls_dir('.')", NOT_ALLOWED("function pg_ls_dir")},
        TRefusedCase{"SELECT set_config('default_transaction_read_only', 'off', false)", NOT_ALLOWED("function set_config")},
        TRefusedCase{"SELECT current_setting('password_encryption')", NOT_ALLOWED("function current_setting")},
        TRefusedCase{"SELECT query_to_xml('DELETE FROM \"Clienti\"', true, true, '')", NOT_ALLOWED("function query_to_xml")},
        TRefusedCase{"SELECT lo_import('/etc/passwd')", NOT_ALLOWED("function lo_import")}));

TEST_F(PgServer, FirmHeaderTableReadsFromTheServer)
{
    TTable Firm;
    Firm.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Firm.SetTableName(QStringLiteral("Firm.DB"));
    Firm.Open();
    QStringList Keys;
    for (Firm.First(); !Firm.Eof(); Firm.Next())
        Keys.append(Firm.FieldByName("Field")->AsString());
    // An unkeyed table: in the order its records were copied, as in the file.
    EXPECT_EQ(Keys.join(QLatin1Char(',')).toStdString(), "Denumire,Adresa,TelefonFax");
    Firm.Close();
    try {
        Firm.EmptyTable();
        FAIL() << "emptied";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message().toStdString(), "Table \"Firm.DB\" is on the database server, which is only read: it cannot be changed");
    }
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Firm\"", nullptr, "demo"), "3");
}

TEST_F(PgServer, CommaAndCedillaLettersFindTheSameRows)
{
    // The files hold "Argeş" (cedilla); what is typed has a comma below.
    TQuery Q;
    Q.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM Clienti WHERE Judet = :J OR Judet = \"Argeș\""));
    Q.ParamByName("J").SetAsString(QStringLiteral("Timiș"));
    Q.Open();
    const int Both = Q.FieldByName("N")->AsInteger();
    EXPECT_GT(Both, 0);
    EXPECT_EQ(Server->Psql("SELECT count(*) FROM \"Clienti\" WHERE \"Judet\" IN ('Argeş', 'Timiş')", nullptr, "demo").toInt(),
              Both);
}

TEST_F(PgServer, AlphaValuesSortInTheRomanianOrderOfTheFiles)
{
    // Words whose order on the files rests on the Romanian letters and case.
    const QStringList Words = {"Zebra", "ăla", "Ana", "ana", "âne", "Ban", "insulă", "îngheț", "Iaşi", "şase", "sac",
                               "ţară", "Tur", "Sz", "Ştefan", "Ță", "a b", "ab", "Abc", "zz"};
    // The words in a Paradox file, read through SQLite, and copied to the server.
    QTemporaryDir Dir;
    TPxTableInfo Info;
    Info.CodePage = 1250;
    Info.Fields = {TPxFieldDef{QStringLiteral("Cuvant"), TPxFieldType::Alpha, 20}};
    QList<TPxRecord> Records;
    for (const QString& W : Words)
        Records.append(TPxRecord{W});
    PxWriteTable(Dir.filePath(QStringLiteral("Cuvinte.DB")), Info, Records);
    const TRun Copy = RunTool({"copy-to-server", "--data", Dir.path(), "--server", Server->ConnInfo("demo"), "Cuvinte"});
    ASSERT_EQ(Copy.Status, 0) << Copy.Err.toStdString();
    const auto Ordered = [](const QString& AData) {
        TQuery Q;
        Q.SetDatabaseName(AData);
        Q.SetSQLText(QStringLiteral("SELECT DISTINCT Cuvant FROM Cuvinte"));
        Q.Open();
        QStringList Out;
        for (Q.First(); !Q.Eof(); Q.Next())
            Out.append(Q.FieldByName("Cuvant")->AsString());
        return Out;
    };
    const QStringList OnFiles = Ordered(Dir.path());
    const QStringList OnServer = Ordered(Server->ConnInfo("demo"));
    Server->Psql("DROP TABLE \"Cuvinte\"", nullptr, "demo");
    EXPECT_EQ(OnFiles.size(), Words.size());
    EXPECT_EQ(OnServer.join(QLatin1Char('|')).toStdString(), OnFiles.join(QLatin1Char('|')).toStdString());
}

TEST_F(PgServer, LargeResultsComeInBatchesBeforeTheLastRow)
{
    // The last row fails: a result read whole before the first record was
    // given would fail at Open.
    TQuery Q;
    Q.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Q.SetPrefetch(true);
    Q.SetSQLText(QStringLiteral("WITH RECURSIVE S(G) AS (SELECT 1 UNION ALL SELECT G + 1 FROM S WHERE G < 300000) "
                                "SELECT G, 1 / (300000 - G) AS D FROM S"));
    Q.Open();
    EXPECT_EQ(Q.FieldByName("G")->AsInteger(), 1);
    try {
        Q.RecordCount();
        FAIL() << "read to the end";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message().toStdString(), "Cannot read the result: division by zero");
    }
}

TEST_F(PgServer, PasswordNeverShowsInAMessage)
{
    const QString Url = QStringLiteral("postgresql://postgres:Sekr3t-pw@/nosuchdb?host=%1&port=%2")
                            .arg(Server->SocketDir())
                            .arg(TPgServer::Port);
    TDatabase Bad;
    Bad.SetDatabaseName(QStringLiteral("Bad"));
    Bad.Params().append(QStringLiteral("PATH=") + Url);
    try {
        Bad.Open();
        FAIL() << "connected";
    } catch (const EDatabaseError& E) {
        EXPECT_FALSE(E.Message().contains("Sekr3t-pw")) << E.Message().toStdString();
        EXPECT_TRUE(E.Message().contains("postgresql://postgres:***@/nosuchdb")) << E.Message().toStdString();
    }
    const TRun R = RunTool({"sql", "--data", Url, "SELECT 1"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_FALSE(R.Err.contains("Sekr3t-pw")) << R.Err.toStdString();
}

struct TMaskCase {
    const char* Given;
    const char* Masked;
};

class PgConnectionString : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(PgConnectionString, HidesThePassword) { EXPECT_EQ(TPgConnection::Masked(GetParam().Given), GetParam().Masked); }

INSTANTIATE_TEST_SUITE_P(
    Masks, PgConnectionString,
    ::testing::Values(TMaskCase{"postgresql://ana:pw@db.local:5432/firma", "postgresql://ana:***@db.local:5432/firma"},
                      TMaskCase{"postgres://ana@db.local/firma?password=pw&sslmode=off",
                                "postgres://ana@db.local/firma?password=***&sslmode=off"},
                      TMaskCase{"host=db dbname=firma password=pw user=ana", "host=db dbname=firma password=*** user=ana"},
                      TMaskCase{"host=db password = 'p w\\'x' dbname=firma", "host=db password = *** dbname=firma"},
                      TMaskCase{"host=db dbname=firma", "host=db dbname=firma"})); // nothing to hide

TEST(PgConnectionStringKind, TellsAServerFromADirectory)
{
    EXPECT_TRUE(TPgConnection::IsConnectionString("postgresql://localhost/firma"));
    EXPECT_TRUE(TPgConnection::IsConnectionString("host=/run/pg dbname=firma"));
    EXPECT_FALSE(TPgConnection::IsConnectionString("/home/ana/date"));
    EXPECT_FALSE(TPgConnection::IsConnectionString("C:\\Date\\host=1"));
}

} // namespace
