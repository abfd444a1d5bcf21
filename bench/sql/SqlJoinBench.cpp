// calvoro_bench_sql: the demo's two-table join (SELECT DISTINCT over
// customers and invoices joined in WHERE, one parameter) on the benchmark
// data (100 000 customers, 500 000 invoices), timed three ways:
//   - ours, cold: a new connection reads Clienti.DB and Facturi.DB (the
//     join looks the rows up by the columns it compares, in indexes made
//     from the files), then runs the query and fetches every row;
//   - ours, warm: the same query again on the same connection (files read,
//     indexes made);
//   - the sqlite3 shell running the same query (the same SQL after our
//     rewriting, the parameter bound with .parameter) on the same data
//     already in an SQLite file, output to /dev/null; process wall time.
// Also a 100 000-row result (every customer) fetched through our cursor
// against the shell. Each figure is the best of several runs.
//
// usage: calvoro_bench_sql [--runs N] [--regenerate]
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/paradox/TParadox.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList JoinStatement = {
    "SELECT DISTINCT ",
    "   Clienti.Denumire AS Client, ",
    "   Clienti.Localitate AS Localitate, ",
    "   Facturi.Nr_Factura AS Nr, ",
    "   Facturi.Data AS Data, ",
    "   Facturi.Total AS Total",
    "From ",
    "   \"Clienti.DB\" Clienti, ",
    "   \"Facturi.DB\" Facturi",
    "WHERE ",
    "(Clienti.Cod_Client = Facturi.Cod_Client)",
    "AND ",
    "(Clienti.Judet = :Judet)",
};
const char* const JudetValue = "Cluj";
const QStringList AllCustomers = {"SELECT Cod_Client, Denumire, Judet, Localitate FROM Clienti"};

// Writes the Paradox tables into an SQLite file: the same values, dates as
// ISO text, the plain SQLite types.
void WriteSqliteFile(const QString& ADir, const QString& AFile)
{
    QFile::remove(AFile);
    sqlite3* Db = nullptr;
    sqlite3_open(AFile.toUtf8().constData(), &Db);
    sqlite3_exec(Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (const char* Name : {"Clienti", "Facturi"}) {
        TPxReader R(ADir + "/" + Name + ".DB");
        QStringList Cols, Marks;
        for (const TPxFieldDef& F : R.Info().Fields) {
            QString Type = "TEXT";
            switch (F.Type) {
            case TPxFieldType::Short:
            case TPxFieldType::Long:
            case TPxFieldType::AutoInc:
            case TPxFieldType::Logical: Type = "INTEGER"; break;
            case TPxFieldType::Money:
            case TPxFieldType::Number:
            case TPxFieldType::Bcd: Type = "REAL"; break;
            default: break;
            }
            Cols.append("\"" + F.Name + "\" " + Type);
            Marks.append("?");
        }
        sqlite3_exec(Db, QString("CREATE TABLE %1 (%2)").arg(Name, Cols.join(", ")).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
        sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* Ins = nullptr;
        sqlite3_prepare_v2(Db, QString("INSERT INTO %1 VALUES (%2)").arg(Name, Marks.join(",")).toUtf8().constData(),
                           -1, &Ins, nullptr);
        R.ForEach([&](const TPxRecord& Rec) {
            for (int C = 0; C < Rec.size(); ++C) {
                const QVariant& V = Rec[C];
                if (V.isNull())
                    sqlite3_bind_null(Ins, C + 1);
                else if (V.typeId() == QMetaType::Int || V.typeId() == QMetaType::Bool)
                    sqlite3_bind_int64(Ins, C + 1, V.toLongLong());
                else if (V.typeId() == QMetaType::Double)
                    sqlite3_bind_double(Ins, C + 1, V.toDouble());
                else {
                    const QByteArray T = V.typeId() == QMetaType::QDate ? V.toDate().toString(Qt::ISODate).toUtf8()
                                         : V.typeId() == QMetaType::QTime ? V.toTime().toString("HH:mm:ss").toUtf8()
                                                                          : V.toString().toUtf8();
                    sqlite3_bind_text(Ins, C + 1, T.constData(), int(T.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(Ins);
            sqlite3_reset(Ins);
            return true;
        });
        sqlite3_finalize(Ins);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(Db);
}

struct TRun {
    double Ms;
    int Rows;
};

TRun RunOurs(TDatabase& ADb, const QStringList& AStatement, bool AParam, bool AForget)
{
    if (AForget) {
        ADb.Close();
        ADb.Open();
    }
    QElapsedTimer T;
    T.start();
    TQuery Q;
    Q.SetDatabaseName(ADb.DatabaseName());
    Q.SetSQL(AStatement);
    if (AParam)
        Q.ParamByName("Judet").SetAsString(JudetValue);
    Q.Open();
    int Rows = 0;
    const int N = Q.FieldCount();
    for (; !Q.Eof(); Q.Next()) {
        for (int C = 0; C < N; ++C)
            (void)Q.Fields()[C]->Value();
        ++Rows;
    }
    return {double(T.nsecsElapsed()) / 1e6, Rows};
}

double RunShell(const QString& AFile, const QString& AScript)
{
    QElapsedTimer T;
    T.start();
    QProcess P;
    P.setStandardOutputFile(QProcess::nullDevice());
    P.start(QStringLiteral(CALVORO_SQLITE3), {AFile});
    P.waitForStarted();
    P.write(AScript.toUtf8());
    P.closeWriteChannel();
    P.waitForFinished(-1);
    return double(T.nsecsElapsed()) / 1e6;
}

int CountShellRows(const QString& AFile, const QString& AScript)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_SQLITE3), {AFile});
    P.waitForStarted();
    P.write(AScript.toUtf8());
    P.closeWriteChannel();
    P.waitForFinished(-1);
    return int(P.readAllStandardOutput().count('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    int Runs = 5;
    bool Regenerate = false;
    const QStringList Args = App.arguments();
    for (int I = 1; I < Args.size(); ++I) {
        if (Args[I] == "--runs" && I + 1 < Args.size())
            Runs = qMax(1, Args[++I].toInt());
        else if (Args[I] == "--regenerate")
            Regenerate = true;
        else {
            std::fprintf(stderr, "usage: calvoro_bench_sql [--runs N] [--regenerate]\n");
            return 2;
        }
    }
    if (QString(CALVORO_SQLITE3).isEmpty() || !QFile::exists(CALVORO_SQLITE3)) {
        std::fprintf(stderr, "the sqlite3 shell is not installed\n");
        return 1;
    }
    const QString Dir = QStringLiteral(CALVORO_BENCH_DATA);
    const QString SqliteFile = Dir + "/bench.sqlite";
    try {
        if (Regenerate || !QFile::exists(Dir + "/Facturi.DB")) {
            QDir().mkpath(Dir);
            const int Status = QProcess::execute(CALVORO_DEMODATA, {"--data", Dir, "--catalog", Dir + "/catalog",
                                                                    "--size", "bench"});
            if (Status != 0) {
                std::fprintf(stderr, "calvoro_demodata failed (%d)\n", Status);
                return 1;
            }
        }
        if (Regenerate || !QFile::exists(SqliteFile))
            WriteSqliteFile(Dir, SqliteFile);

        TDatabase Db;
        Db.SetDatabaseName("BenchDB");
        Db.Params().append("PATH=" + Dir);
        Db.Open();

        // The same SQL for the shell: ours after rewriting, parameter bound.
        QString Rewritten;
        {
            TQuery Q;
            Q.SetDatabaseName("BenchDB");
            Q.SetSQL(JoinStatement);
            Q.ParamByName("Judet").SetAsString(JudetValue);
            Q.Open();
            Rewritten = Q.SqliteText();
        }
        // The shell has no PXALPHA: its columns compare as BINARY. Its
        // tables are ours by name, where ours reads the files' scans.
        Rewritten.replace("?1", ":Judet");
        Rewritten.replace(QRegularExpression(R"("([^"/]+)/scan\d+")"), R"("\1")");
        const QString JoinScript = QString(".parameter set :Judet '%1'\n%2;\n").arg(JudetValue, Rewritten);
        const QString AllScript = AllCustomers.first() + ";\n";

        std::vector<double> Cold, Warm, Shell, OursAll, ShellAll;
        int Rows = 0, AllRows = 0;
        for (int R = 0; R < Runs; ++R) {
            const TRun C = RunOurs(Db, JoinStatement, true, true);
            Cold.push_back(C.Ms);
            Rows = C.Rows;
            Warm.push_back(RunOurs(Db, JoinStatement, true, false).Ms);
            Shell.push_back(RunShell(SqliteFile, JoinScript));
            const TRun A = RunOurs(Db, AllCustomers, false, false);
            OursAll.push_back(A.Ms);
            AllRows = A.Rows;
            ShellAll.push_back(RunShell(SqliteFile, AllScript));
        }
        auto Best = [](std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); };
        const int ShellRows = CountShellRows(SqliteFile, JoinScript);
        std::printf("data: %s (100000 customers, 500000 invoices); best of %d runs\n", qPrintable(Dir), Runs);
        std::printf("join, Judet = '%s': %d rows (shell: %d)\n", JudetValue, Rows, ShellRows);
        std::printf("  ours, loading the Paradox files:  %8.1f ms   %.2fx the shell (goal <= 1.5x)\n", Best(Cold),
                    Best(Cold) / Best(Shell));
        std::printf("  ours, files already read:         %8.1f ms   %.2fx the shell (goal <= 1.1x)\n", Best(Warm),
                    Best(Warm) / Best(Shell));
        std::printf("  sqlite3 shell on an SQLite file:  %8.1f ms\n", Best(Shell));
        std::printf("every customer: %d rows\n", AllRows);
        std::printf("  ours, file already read:          %8.1f ms   %.2fx the shell\n", Best(OursAll),
                    Best(OursAll) / Best(ShellAll));
        std::printf("  sqlite3 shell on an SQLite file:  %8.1f ms\n", Best(ShellAll));
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
        return 1;
    }
    return 0;
}
