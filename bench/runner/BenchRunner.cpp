// calvoro run of a single-table definition (the demo customer list) over the
// benchmark-size demo data (100 000 customers) to CSV, side by side with the
// sqlite3 shell running the same statement on the same data in an SQLite
// file with ".mode csv". Prints both times (the best of seven runs each,
// taken in turns) and their ratio.
//
// Then the customer list and the invoices-by-county join to PDF, over the
// first 10 000 customers (their invoices with them) and over all 100 000,
// side by side with a bare program (bench_bare_pdf: libsqlite3 running the
// same statement on the SQLite copy, QPdfWriter painting the rows); the best
// of three runs each, and the ratios.
//
//   bench_runner [--keep DIR]      (CALVORO_BENCH_BIN: the folder of the programs to time)
// The data, the definition and the SQLite file are made in a temporary
// folder first (not timed).
#include "platform/db/paradox/TParadox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

// What the customer list's statement does, in the shell's words: our
// dialect sorts a SELECT DISTINCT without ORDER BY on its select list.
const char* const ShellStatement =
    "SELECT DISTINCT Clienti.Denumire, Clienti.Judet, Clienti.Localitate, Clienti.Telefon "
    "FROM Clienti Clienti ORDER BY 1, 2, 3, 4;";
// The invoices-by-county report's statement with its parameters in place.
const char* const JoinStatement =
    "SELECT DISTINCT Facturi.Data, Facturi.Nr_Factura, Clienti.Denumire, Clienti.Localitate, "
    "Facturi.Valoare, Facturi.TVA, Facturi.Total FROM Clienti Clienti, Facturi Facturi "
    "WHERE (Clienti.Cod_Client = Facturi.Cod_Client) AND Clienti.Judet = 'Cluj' "
    "AND Facturi.Data >= '2020-01-01' AND Facturi.Data <= '2030-12-31' ORDER BY 1, 2, 3, 4, 5, 6, 7";
const QStringList JoinParams = {"-p", "Judet=Cluj", "-p", "Data_De_La=2020-01-01", "-p", "Data_Pana_La=2030-12-31"};

bool Run(const QString& Program, const QStringList& Args, const QByteArray& Input = {}, QByteArray* Out = nullptr)
{
    QProcess P;
    P.setProgram(Program);
    P.setArguments(Args);
    P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    P.start();
    if (!P.waitForStarted())
        return false;
    if (!Input.isEmpty())
        P.write(Input);
    P.closeWriteChannel();
    P.waitForFinished(-1);
    const QByteArray Output = P.readAllStandardOutput();
    if (Out)
        *Out = Output;
    return P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
}

// Runs the steps in turn, Rounds times, and keeps each one's best time:
// taking turns keeps a change in the machine's load from favouring either.
std::vector<double> BestInTurns(const std::vector<std::function<bool()>>& Steps, int Rounds = 7)
{
    std::vector<double> Best(Steps.size(), 1e300);
    for (int R = 0; R < Rounds; ++R)
        for (size_t I = 0; I < Steps.size(); ++I) {
            QElapsedTimer T;
            T.start();
            if (!Steps[I]())
                return std::vector<double>(Steps.size(), -1);
            Best[I] = std::min(Best[I], T.nsecsElapsed() / 1e9);
        }
    return Best;
}

// A Paradox table, field for field, as SQLite columns of the table AName.
bool WriteSqlite(const QString& DbPath, const QString& TablePath, const QString& AName = QStringLiteral("Clienti"))
{
    TPxReader Reader(TablePath);
    sqlite3* Db = nullptr;
    if (sqlite3_open(QFile::encodeName(DbPath).constData(), &Db) != SQLITE_OK)
        return false;
    QStringList Columns, Marks;
    for (const TPxFieldDef& F : Reader.Info().Fields) {
        Columns.append(QLatin1Char('"') + F.Name + QLatin1Char('"'));
        Marks.append(QStringLiteral("?"));
    }
    const QByteArray Create = QStringLiteral("CREATE TABLE %1 (%2)").arg(AName, Columns.join(QStringLiteral(", "))).toUtf8();
    const QByteArray Insert =
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(AName, Marks.join(QStringLiteral(", "))).toUtf8();
    sqlite3_exec(Db, Create.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, Insert.constData(), -1, &Stmt, nullptr);
    Reader.ForEach([&](const TPxRecord& R) {
        for (int I = 0; I < R.size(); ++I) {
            const QVariant& V = R.at(I);
            if (V.isNull())
                sqlite3_bind_null(Stmt, I + 1);
            else if (V.typeId() == QMetaType::Int || V.typeId() == QMetaType::Bool)
                sqlite3_bind_int64(Stmt, I + 1, V.toLongLong());
            else if (V.typeId() == QMetaType::Double)
                sqlite3_bind_double(Stmt, I + 1, V.toDouble());
            else if (V.typeId() == QMetaType::QDate)
                sqlite3_bind_text(Stmt, I + 1, V.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(Stmt, I + 1, V.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(Stmt);
        sqlite3_reset(Stmt);
        return true;
    });
    sqlite3_finalize(Stmt);
    const bool Ok = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(Db);
    return Ok;
}

// The first ACustomers customers of ASource and their invoices, into ATarget.
void WriteSubset(const QString& ASource, const QString& ATarget, int ACustomers)
{
    QDir().mkpath(ATarget);
    QSet<qint64> Codes;
    {
        TPxReader Reader(ASource + QStringLiteral("/Clienti.DB"));
        QList<TPxRecord> Kept;
        Reader.ForEach([&](const TPxRecord& R) {
            Kept.append(R);
            return Kept.size() < ACustomers;
        });
        int Code = 0;
        for (int I = 0; I < Reader.Info().Fields.size(); ++I)
            if (Reader.Info().Fields.at(I).Name == QLatin1String("Cod_Client"))
                Code = I;
        for (const TPxRecord& R : std::as_const(Kept))
            Codes.insert(R.at(Code).toLongLong());
        PxWriteTable(ATarget + QStringLiteral("/Clienti.DB"), Reader.Info(), Kept);
    }
    TPxReader Reader(ASource + QStringLiteral("/Facturi.DB"));
    int Customer = 0;
    for (int I = 0; I < Reader.Info().Fields.size(); ++I)
        if (Reader.Info().Fields.at(I).Name == QLatin1String("Cod_Client"))
            Customer = I;
    QList<TPxRecord> Kept;
    Reader.ForEach([&](const TPxRecord& R) {
        if (Codes.contains(R.at(Customer).toLongLong()))
            Kept.append(R);
        return true;
    });
    PxWriteTable(ATarget + QStringLiteral("/Facturi.DB"), Reader.Info(), Kept);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QTextStream Out(stdout);
    QTemporaryDir Temp;
    QString Work = Temp.path();
    const QStringList Args = App.arguments();
    if (Args.size() == 3 && Args.at(1) == QLatin1String("--keep")) {
        Work = Args.at(2);
        QDir().mkpath(Work);
    }
    const QDir W(Work);
    // CALVORO_BENCH_BIN: another build's programs (to set two builds side by side).
    const QString Bin = qEnvironmentVariable("CALVORO_BENCH_BIN", QStringLiteral(CALVORO_BIN_DIR));

    Out << "making the benchmark data (100 000 customers) in " << Work << Qt::endl;
    if (!QFile::exists(W.filePath(QStringLiteral("data/Clienti.DB")))
        && !Run(Bin + QStringLiteral("/calvoro_demodata"),
                {QStringLiteral("--data"), W.filePath(QStringLiteral("data")), QStringLiteral("--catalog"),
                 W.filePath(QStringLiteral("catalog")), QStringLiteral("--size"), QStringLiteral("bench")})) {
        Out << "calvoro_demodata failed" << Qt::endl;
        return 1;
    }
    if (!Run(Bin + QStringLiteral("/calvoro_demoreports"), {QStringLiteral("--out"), W.filePath(QStringLiteral("reports"))})) {
        Out << "calvoro_demoreports failed" << Qt::endl;
        return 1;
    }
    const QString Sqlite = W.filePath(QStringLiteral("clienti.sqlite"));
    QFile::remove(Sqlite);
    if (!WriteSqlite(Sqlite, W.filePath(QStringLiteral("data/Clienti.DB")))) {
        Out << "could not write " << Sqlite << Qt::endl;
        return 1;
    }

    const QString Definition = W.filePath(QStringLiteral("reports/Lista_Clienti.rpt"));
    const QString CalvoroCsv = W.filePath(QStringLiteral("calvoro.csv"));
    const QString ShellCsv = W.filePath(QStringLiteral("sqlite3.csv"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's runtime folder, private to the run (Qt warns without one).
    const QString Runtime = W.filePath(QStringLiteral("runtime"));
    QDir().mkpath(Runtime);
    QFile::setPermissions(Runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime));
    const auto RunCalvoro = [&] {
        return Run(Bin + QStringLiteral("/calvoro"), {QStringLiteral("run"), Definition, QStringLiteral("--data"),
                                                      W.filePath(QStringLiteral("data")), QStringLiteral("-o"),
                                                      CalvoroCsv, QStringLiteral("--no-write-back")});
    };
    const QByteArray Script = QByteArray(".mode csv\n.output ") + QFile::encodeName(ShellCsv) + "\n" + ShellStatement + "\n";
    const auto RunShell = [&] { return Run(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), Sqlite}, Script); };
    const std::vector<double> Best = BestInTurns({RunCalvoro, RunShell});
    const double Calvoro = Best[0], Shell = Best[1];
    if (Calvoro < 0 || Shell < 0) {
        Out << (Calvoro < 0 ? "calvoro run" : "sqlite3") << " failed" << Qt::endl;
        return 1;
    }
    auto Rows = [](const QString& Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll().count('\n') : -1;
    };
    Out << QStringLiteral("calvoro run -> CSV   %1 s  (%2 lines)").arg(Calvoro, 0, 'f', 3).arg(Rows(CalvoroCsv)) << Qt::endl;
    Out << QStringLiteral("sqlite3 .mode csv    %1 s  (%2 lines)").arg(Shell, 0, 'f', 3).arg(Rows(ShellCsv)) << Qt::endl;
    Out << QStringLiteral("ratio                %1x  (goal: at most 1.2x)").arg(Calvoro / Shell, 0, 'f', 2) << Qt::endl;

    // Reports to PDF beside the bare program, at two sizes.
    WriteSubset(W.filePath(QStringLiteral("data")), W.filePath(QStringLiteral("data10k")), 10000);
    const QString Join = W.filePath(QStringLiteral("reports/Facturi_Judet_Perioada.rpt"));
    const QString OursPdf = W.filePath(QStringLiteral("calvoro.pdf"));
    const QString BarePdf = W.filePath(QStringLiteral("bare.pdf"));
    Out << QStringLiteral("report -> PDF         rows   calvoro s   bare s   ratio  (goal: at most 0.25x)") << Qt::endl;
    for (const auto& [Folder, Size] : {std::pair{QStringLiteral("data10k"), 10000}, std::pair{QStringLiteral("data"), 100000}}) {
        const QString Db = W.filePath(Folder + QStringLiteral(".sqlite"));
        QFile::remove(Db);
        if (!WriteSqlite(Db, W.filePath(Folder + QStringLiteral("/Clienti.DB")))
            || !WriteSqlite(Db, W.filePath(Folder + QStringLiteral("/Facturi.DB")), QStringLiteral("Facturi"))) {
            Out << "could not write " << Db << Qt::endl;
            return 1;
        }
        for (const auto& [Name, Report, Params, Statement] :
             {std::tuple{"customer list", Definition, QStringList(), ShellStatement},
              std::tuple{"join", Join, JoinParams, JoinStatement}}) {
            const auto Ours = [&] {
                return Run(Bin + QStringLiteral("/calvoro"), QStringList{QStringLiteral("run"), Report, QStringLiteral("--data"),
                                                                         W.filePath(Folder)}
                                                                 + Params
                                                                 + QStringList{QStringLiteral("-o"), OursPdf,
                                                                               QStringLiteral("--no-write-back")});
            };
            const auto Bare = [&] {
                return Run(QStringLiteral(CALVORO_BARE_PDF), {Db, QString::fromUtf8(Statement), BarePdf});
            };
            const std::vector<double> T = BestInTurns({Ours, Bare}, 3);
            if (T[0] < 0 || T[1] < 0) {
                Out << (T[0] < 0 ? "calvoro run" : "bench_bare_pdf") << " failed" << Qt::endl;
                return 1;
            }
            Out << QStringLiteral("%1 %2 %3 %4 %5x")
                       .arg(QString::fromLatin1(Name), -14)
                       .arg(Size, 12)
                       .arg(T[0], 11, 'f', 3)
                       .arg(T[1], 8, 'f', 3)
                       .arg(T[0] / T[1], 7, 'f', 2)
                << Qt::endl;
        }
    }
    return 0;
}
