/*
 * Starts a throwaway PostgreSQL server and talks to it through its own command-line programs. The
 * constructor finds the programs, prepares the folder, runs initdb and then pg_ctl, and leaves at
 * the first failure with FWhy set and FRunning still false. Run starts those programs, as postgres
 * when FAsPostgres is set, so that flag must be settled before the first Run. Psql connects with
 * the string from ConnInfo, whose host is the temporary folder holding the socket.
 */
#include "TPgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

QString FindBin()
{
    const QString InPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    // Links are resolved so that pg_ctl and psql are then looked for beside the real initdb.
    if (!InPath.isEmpty())
        return QFileInfo(InPath).canonicalPath();
    const QStringList Versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Walking the sorted names backwards tries 16 before 15; a folder without initdb, such as one
    // with just the client, is passed over.
    for (auto It = Versions.crbegin(); It != Versions.crend(); ++It) {
        const QString Bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*It);
        if (QFileInfo::exists(Bin + QLatin1String("/initdb")))
            return Bin;
    }
    return {};
}

} // namespace

TPgServer::TPgServer() : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/calvoro-pg-XXXXXX")))
{
    FBin = FindBin();
    if (FBin.isEmpty()) {
        FWhy = QStringLiteral("no PostgreSQL server programs (initdb) on this machine");
        return;
    }
    if (!FDir->isValid()) {
        FWhy = QStringLiteral("no temporary folder");
        return;
    }
    if (::geteuid() == 0) {
        // The server refuses to run as root: it runs as postgres.
        const passwd* Pw = ::getpwnam("postgres");
        if (!Pw || QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
            FWhy = QStringLiteral("running as root without a postgres user and runuser");
            return;
        }
        // QTemporaryDir opens the folder to its owner alone, so initdb running as postgres could
        // not write there otherwise.
        if (::chown(QFile::encodeName(FDir->path()).constData(), Pw->pw_uid, Pw->pw_gid) != 0) {
            FWhy = QStringLiteral("cannot give the temporary folder to postgres");
            return;
        }
        FAsPostgres = true;
    }
    const QString Data = FDir->path() + QLatin1String("/data");
    QString Out;
    if (!Run(FBin + QLatin1String("/initdb"),
             {QStringLiteral("-D"), Data, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")},
             &Out)) {
        FWhy = QStringLiteral("initdb failed: ") + Out;
        return;
    }
    // With -w pg_ctl returns once the server answers, so FRunning means ready. Without TCP the
    // port merely names the socket file, so servers in different folders do not collide.
    if (!Run(FBin + QLatin1String("/pg_ctl"),
             {QStringLiteral("-D"), Data, QStringLiteral("-l"), FDir->path() + QLatin1String("/log"), QStringLiteral("-w"),
              QStringLiteral("-o"),
              QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off").arg(FDir->path()).arg(Port),
              QStringLiteral("start")},
             &Out)) {
        FWhy = QStringLiteral("the server did not start: ") + Out;
        // A start that timed out can leave a process behind, so a stop is tried and its result
        // ignored.
        Run(FBin + QLatin1String("/pg_ctl"), {QStringLiteral("-D"), Data, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
        return;
    }
    FRunning = true;
}

TPgServer::~TPgServer()
{
    // The body runs before FDir is destroyed, so the data folder outlives the server.
    if (FRunning)
        Run(FBin + QLatin1String("/pg_ctl"), {QStringLiteral("-D"), FDir->path() + QLatin1String("/data"), QStringLiteral("-m"),
                                              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool TPgServer::Run(const QString& AProgram, const QStringList& AArgs, QString* AOut) const
{
    QProcess P;
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.setWorkingDirectory(FDir->path());
    if (FAsPostgres)
        P.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), AProgram} + AArgs);
    else
        P.start(AProgram, AArgs);
    const bool Done = P.waitForFinished(120000);
    // Filled on failure too, since the constructor puts this text into FWhy.
    if (AOut)
        *AOut = QString::fromLocal8Bit(P.readAll());
    return Done && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
}

QString TPgServer::ConnInfo(const QString& ADatabase) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres").arg(FDir->path()).arg(Port).arg(ADatabase);
}

QString TPgServer::Psql(const QString& ASql, bool* AOk, const QString& ADatabase) const
{
    QProcess P;
    // -X skips the user's psqlrc, which could change the output.
    P.start(FBin + QLatin1String("/psql"), {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), ASql, ConnInfo(ADatabase)});
    const bool Done = P.waitForFinished(60000);
    const bool Ok = Done && P.exitCode() == 0;
    if (AOk)
        *AOk = Ok;
    return Ok ? QString::fromUtf8(P.readAllStandardOutput()).trimmed() : QString();
}
