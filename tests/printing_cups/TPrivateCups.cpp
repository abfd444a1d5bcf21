/*
 * Runs a private cupsd for a test, and the CUPS client programs against it. Start() lays out a
 * temporary folder, writes two configuration files there, launches the scheduler and polls it
 * until lpstat reports it running. It has to come first, because it sets the socket path that
 * Environment() hands to the clients. Queues, spool and log live in that same folder, where the
 * other methods find them by name. Stop() ends the process and also runs from the destructor.
 */
#include "TPrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Looks on the PATH first, then in the system folders, because an ordinary user's PATH often lacks
// the sbin folders where cupsd and lpadmin are installed. The result is empty when the program is
// in neither.
QString FindProgram(const QString& Name)
{
    const QString OnPath = QStandardPaths::findExecutable(Name);
    if (!OnPath.isEmpty())
        return OnPath;
    return QStandardPaths::findExecutable(Name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

bool WriteText(const QString& Path, const QString& Text)
{
    QFile F(Path);
    // Compares bytes, not characters: "ţ" is one QChar but two bytes in UTF-8. A short write
    // counts as a failure.
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Text.toUtf8()) == Text.toUtf8().size();
}

// A port of 127.0.0.1 that nothing listens on now.
int FreePort()
{
    const int S = socket(AF_INET, SOCK_STREAM, 0);
    if (S < 0)
        return 0;
    // The zeroed port asks the kernel to choose one; getsockname then tells which. A failure at
    // any step leaves Port at 0, which Start() reports.
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Len = sizeof A;
    int Port = 0;
    if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 &&
        getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len) == 0)
        Port = ntohs(A.sin_port);
    close(S);
    return Port;
}

} // namespace

TPrivateCups::~TPrivateCups()
{
    // The body runs before the members are destroyed, so the scheduler has ended before its folder
    // is removed.
    Stop();
}

bool TPrivateCups::Start(QString& Why)
{
    const QString Cupsd = FindProgram(QStringLiteral("cupsd"));
    if (Cupsd.isEmpty()) {
        Why = QStringLiteral("no cupsd on this machine (Debian's package cups)");
        return false;
    }
    for (const char* Tool : {"lpadmin", "lpstat"})
        if (FindProgram(QString::fromLatin1(Tool)).isEmpty()) {
            Why = QStringLiteral("no %1 on this machine").arg(QString::fromLatin1(Tool));
            return false;
        }
    if (!FDir.isValid()) {
        Why = QStringLiteral("cannot make a temporary folder for the scheduler");
        return false;
    }
    // The filters run as the scheduler's user (lp when it runs as root): they
    // must reach the spool through the folder.
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    // mkpath makes the parents too, so "etc/ppd" also gives etc, and "spool/temp" gives spool.
    for (const char* Sub : {"etc/ppd", "spool/temp", "log", "cache", "state", "out"})
        if (!QDir().mkpath(Path(QString::fromLatin1(Sub)))) {
            Why = QStringLiteral("cannot make the scheduler's folders in %1").arg(FDir.path());
            return false;
        }
    // The file devices write as the scheduler's user too.
    QFile::setPermissions(Path(QStringLiteral("out")), QFileDevice::Permissions(0x7777));
    FPort = FreePort();
    if (FPort == 0) {
        Why = QStringLiteral("cannot find a free port on 127.0.0.1");
        return false;
    }
    // Set before the configuration is written and before the first Client() call, as both use it.
    FSocket = Path(QStringLiteral("cups.sock"));
    QString User = QStringLiteral("lp"), Group = QStringLiteral("lp"), SystemGroup = QStringLiteral("root");
    if (geteuid() != 0) {
        // Not root: the scheduler and its filters run as whoever starts it.
        const passwd* Pw = getpwuid(geteuid());
        const group* Gr = getgrgid(getegid());
        // A numeric id may have no entry in the user or group database, as happens in containers;
        // the configuration needs names, so Start() gives up here.
        if (!Pw || !Gr) {
            Why = QStringLiteral("cannot name the user or group running the tests");
            return false;
        }
        User = QString::fromLocal8Bit(Pw->pw_name);
        Group = SystemGroup = QString::fromLocal8Bit(Gr->gr_name);
    }
    // FileDevice must be on, or the scheduler refuses the file: devices that AddQueue() sets. The
    // arg() with four strings replaces the places in one pass, so a "%" in the folder's path is
    // not taken for another place.
    const QString Files = QStringLiteral(
                              "FileDevice Yes\n"
                              "Printcap %1/printcap\n"
                              "User %2\nGroup %3\nSystemGroup %4\n"
                              "ServerRoot %1/etc\nStateDir %1/state\nCacheDir %1/cache\n"
                              "RequestRoot %1/spool\nTempDir %1/spool/temp\n"
                              "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                              .arg(FDir.path(), User, Group, SystemGroup);
    // No browsing, no web pages, and every operation open to every client
    // of the two private addresses.
    const QString Conf = QStringLiteral(
                             "Listen 127.0.0.1:%1\nListen %2\n"
                             "Browsing Off\nWebInterface No\nLogLevel debug\nMaxLogSize 0\n"
                             "PreserveJobHistory Yes\nPreserveJobFiles Yes\n"
                             "<Policy default>\n<Limit All>\nOrder Allow,Deny\nAllow all\n</Limit>\n</Policy>\n")
                             .arg(FPort)
                             .arg(FSocket);
    if (!WriteText(Path(QStringLiteral("cups-files.conf")), Files) || !WriteText(Path(QStringLiteral("cupsd.conf")), Conf)) {
        Why = QStringLiteral("cannot write the scheduler's configuration in %1").arg(FDir.path());
        return false;
    }
    // Puts cupsd's error output into the text that readAll() returns below, so Why can say what
    // stopped it.
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    // The -f keeps cupsd in the foreground. Without it the process started here would fork and
    // exit, and FServer could neither watch nor stop the real scheduler.
    FServer.start(Cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), Path(QStringLiteral("cupsd.conf")),
                          QStringLiteral("-s"), Path(QStringLiteral("cups-files.conf"))});
    if (!FServer.waitForStarted(10000)) {
        Why = QStringLiteral("cupsd did not start: %1").arg(FServer.errorString());
        return false;
    }
    QDeadlineTimer Deadline(20000);
    while (!Deadline.hasExpired()) {
        if (FServer.state() != QProcess::Running) {
            FServer.waitForFinished(1000);
            Why = QStringLiteral("cupsd stopped at once: %1 %2")
                      .arg(QString::fromLocal8Bit(FServer.readAll()).trimmed(), LogTail());
            return false;
        }
        // The file test comes first, so no lpstat is started before the socket exists. The socket
        // alone is not enough: the scheduler must also answer.
        if (QFileInfo::exists(FSocket) &&
            Client(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("scheduler is running")))
            return true;
        // A pause of up to 100 ms that ends early if cupsd exits; it also lets QProcess notice the
        // exit, which the state test above relies on.
        FServer.waitForFinished(100);
    }
    Why = QStringLiteral("cupsd did not answer within 20 seconds: %1").arg(LogTail());
    Stop();
    return false;
}

// Asks the scheduler to end and kills it only after ten seconds. A second call, or one before
// Start(), returns at once.
void TPrivateCups::Stop()
{
    if (FServer.state() == QProcess::NotRunning)
        return;
    FServer.terminate();
    if (!FServer.waitForFinished(10000)) {
        FServer.kill();
        FServer.waitForFinished(5000);
    }
}

QProcessEnvironment TPrivateCups::Environment() const
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("CUPS_SERVER"), FSocket);
    // No user or system client.conf may send the client elsewhere.
    Env.insert(QStringLiteral("CUPS_USER"), QStringLiteral("calvoro-test"));
    // These two name a default queue, which the user's session may have set for a printer this
    // scheduler does not know.
    Env.remove(QStringLiteral("PRINTER"));
    Env.remove(QStringLiteral("LPDEST"));
    return Env;
}

QString TPrivateCups::OutputFile(const QString& Queue) const
{
    return Path(QStringLiteral("out/%1.out").arg(Queue));
}

QString TPrivateCups::AddQueue(const QString& Name, const QString& Ppd)
{
    int Code = -1;
    const QString Said = Client(QStringLiteral("lpadmin"),
                                {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                 QStringLiteral("file://") + OutputFile(Name), QStringLiteral("-P"), Ppd},
                                &Code);
    return Code == 0 ? QString() : QStringLiteral("lpadmin failed (%1): %2").arg(Code).arg(Said);
}

// The text returned holds standard output and error together, so a failed lpadmin explains itself.
// A program that is not found, crashes or takes over 30 seconds gives -1 in Code.
QString TPrivateCups::Client(const QString& Program, const QStringList& Args, int* Code) const
{
    QProcess P;
    P.setProcessEnvironment(Environment());
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(FindProgram(Program), Args);
    const bool Done = P.waitForFinished(30000);
    if (!Done)
        P.kill(), P.waitForFinished(5000);
    if (Code)
        *Code = Done && P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return QString::fromLocal8Bit(P.readAll());
}

bool TPrivateCups::WaitUntilIdle(const QString& Queue, int TimeoutMs) const
{
    QDeadlineTimer Deadline(TimeoutMs);
    do {
        int Code = -1;
        const QString Pending = Client(QStringLiteral("lpstat"), {QStringLiteral("-o"), Queue}, &Code);
        // An lpstat that failed may also print nothing, so an empty list counts as idle only with
        // exit code 0. The loop asks at least once, even with a timeout of 0.
        if (Code == 0 && Pending.trimmed().isEmpty())
            return true;
        QThread::msleep(200);
    } while (!Deadline.hasExpired());
    return false;
}

// Works after printing because the configuration sets PreserveJobFiles. The scheduler names
// documents like d00001-001, with the job number padded by zeros, so sorting by name gives the
// order of the jobs; its control files begin with c and are left out.
QStringList TPrivateCups::JobDocuments() const
{
    QStringList Files;
    for (const QString& Name : QDir(Path(QStringLiteral("spool"))).entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        Files << Path(QStringLiteral("spool/") + Name);
    return Files;
}

// Gives at most the last 3000 bytes, the whole log when it is shorter, and an empty text when
// there is no log yet. MaxLogSize 0 turns rotation off, so the end is always in this one file.
QString TPrivateCups::LogTail() const
{
    QFile F(Path(QStringLiteral("log/error_log")));
    if (!F.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray All = F.readAll();
    return QString::fromLocal8Bit(All.right(3000));
}
