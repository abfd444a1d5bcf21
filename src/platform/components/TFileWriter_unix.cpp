// TFileWriter on POSIX calls (every platform but Windows).
#ifndef _WIN32
#include "platform/components/TFileWriter.h"

#include "platform/components/Exception.h"
#include "platform/components/TRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QLatin1String Marker(".~calvoro-");
const QLatin1String Suffix(".tmp");

QString Reason(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// The temporaries this process's writers have open, by path: a stale-file
// sweep of this process must not take them.
std::mutex OpenLock;
QSet<QString>& OpenTemporaries()
{
    static QSet<QString> Set;
    return Set;
}

// Kept by their path with links followed, so that any spelling of the
// folder finds them. Only called while the file exists.
QString Key(const QString& APath)
{
    const QString Canonical = QFileInfo(APath).canonicalFilePath();
    return Canonical.isEmpty() ? QFileInfo(APath).absoluteFilePath() : Canonical;
}

void SetOpen(const QString& APath, bool AOpen)
{
    const QString K = Key(APath);
    std::lock_guard<std::mutex> Guard(OpenLock);
    if (AOpen)
        OpenTemporaries().insert(K);
    else
        OpenTemporaries().remove(K);
}

bool IsOpenHere(const QString& APath)
{
    const QString K = Key(APath);
    std::lock_guard<std::mutex> Guard(OpenLock);
    return OpenTemporaries().contains(K);
}

// SIGXFSZ at its default action ends the process on a write past the file
// size limit; ignored, the write fails with EFBIG and is reported.
void IgnoreFileSizeSignal()
{
    struct sigaction Old {};
    if (::sigaction(SIGXFSZ, nullptr, &Old) != 0 || (Old.sa_flags & SA_SIGINFO) || Old.sa_handler != SIG_DFL)
        return;
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    ::sigaction(SIGXFSZ, &Ignore, nullptr);
}

// The file a chain of symbolic links ends at; the path itself when it is
// not a link. An empty string with AErrno set when the chain cannot be
// followed (a loop, an unreadable link).
QString FollowLinks(const QString& APath, int& AErrno)
{
    QString Path = QFileInfo(APath).absoluteFilePath();
    for (int Hops = 0; Hops < 40; ++Hops) {
        struct stat St {};
        if (::lstat(QFile::encodeName(Path).constData(), &St) != 0 || !S_ISLNK(St.st_mode))
            return Path; // not there (made new) or not a link
        QByteArray Target(4096, Qt::Uninitialized);
        const ssize_t N = ::readlink(QFile::encodeName(Path).constData(), Target.data(), size_t(Target.size()));
        if (N < 0 || N >= Target.size()) {
            AErrno = N < 0 ? errno : ENAMETOOLONG;
            return QString();
        }
        Target.truncate(N);
        const QString Next = QFile::decodeName(Target);
        Path = QDir::cleanPath(QDir::isAbsolutePath(Next) ? Next : QFileInfo(Path).absolutePath() + QLatin1Char('/') + Next);
    }
    AErrno = ELOOP;
    return QString();
}

bool ProcessRuns(qint64 APid)
{
    if (APid <= 0 || APid != qint64(pid_t(APid)))
        return false;
    return ::kill(pid_t(APid), 0) == 0 || errno == EPERM;
}

} // namespace

QString TFileWriter::Message(const QString& APath, const QString& AReason)
{
    return QStringLiteral("Cannot write file \"%1\": %2")
        .arg(QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath()), AReason);
}

TFileWriter::TFileWriter(const QString& ATarget) : FTarget(ATarget)
{
    IgnoreFileSizeSignal();
    int Err = 0;
    FResolved = FollowLinks(ATarget, Err);
    if (FResolved.isEmpty())
        throw EInOutError(Message(FTarget, Reason(Err)));
    // stat, not open: a FIFO or a device is never opened, so never waited on.
    struct stat St {};
    mode_t Mode = 0666;
    bool Replaces = false;
    if (::stat(QFile::encodeName(FResolved).constData(), &St) == 0) {
        if (!S_ISREG(St.st_mode))
            throw EInOutError(NotRegularFileMessage(FTarget));
        Mode = St.st_mode & 07777;
        Replaces = true;
    } else if (errno != ENOENT) {
        throw EInOutError(Message(FTarget, Reason(errno)));
    }
    const QFileInfo Fi(FResolved);
    const QString Stem = Fi.absolutePath() + QStringLiteral("/.") + Fi.fileName() + Marker
                         + QString::number(qint64(::getpid())) + QLatin1Char('-');
    for (int Try = 0; FFd < 0; ++Try) {
        FTemporary = Stem + QString::number(QRandomGenerator::global()->generate(), 16) + Suffix;
        FFd = ::open(QFile::encodeName(FTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, Mode);
        if (FFd < 0 && (errno != EEXIST || Try > 100)) {
            const int E = errno;
            FTemporary.clear();
            throw EInOutError(Message(FTarget, Reason(E)));
        }
    }
    SetOpen(FTemporary, true);
    // The umask narrowed the mode of the new file; a replaced file keeps its own.
    if (Replaces && ::fchmod(FFd, Mode) != 0)
        Fail(Reason(errno));
}

TFileWriter::~TFileWriter() { Discard(); }

void TFileWriter::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
        SetOpen(FTemporary, false);
    }
}

void TFileWriter::Discard()
{
    if (FFd < 0)
        return;
    Close();
    ::unlink(QFile::encodeName(FTemporary).constData());
    FTemporary.clear();
}

void TFileWriter::Fail(const QString& AReason)
{
    Discard();
    throw EInOutError(Message(FTarget, AReason));
}

void TFileWriter::Write(const char* AData, qint64 ASize)
{
    if (FFd < 0)
        throw EInOutError(Message(FTarget, QStringLiteral("the file is not open")));
    qint64 Done = 0;
    while (Done < ASize) {
        // A short write (the disk filled, the size limit reached) is tried
        // again for the rest, and that attempt gives the reason.
        const ssize_t N = ::write(FFd, AData + Done, size_t(qMin<qint64>(ASize - Done, qint64(1) << 30)));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            Fail(Reason(errno));
        if (N == 0)
            Fail(Reason(ENOSPC));
        Done += N;
    }
    FSize += ASize;
}

QString TFileWriter::Detach()
{
    if (FFd < 0)
        throw EInOutError(Message(FTarget, QStringLiteral("the file is not open")));
    if (::fsync(FFd) != 0)
        Fail(Reason(errno));
    const int Fd = FFd;
    FFd = -1;
    SetOpen(FTemporary, false);
    if (::close(Fd) != 0) {
        const int E = errno;
        ::unlink(QFile::encodeName(FTemporary).constData());
        FTemporary.clear();
        throw EInOutError(Message(FTarget, Reason(E)));
    }
    return std::exchange(FTemporary, QString());
}

void TFileWriter::Commit()
{
    const QString Temporary = FTemporary;
    Detach();
    if (::rename(QFile::encodeName(Temporary).constData(), QFile::encodeName(FResolved).constData()) != 0) {
        const int E = errno;
        ::unlink(QFile::encodeName(Temporary).constData());
        throw EInOutError(Message(FTarget, Reason(E)));
    }
    SyncFolder(FResolved);
    RemoveStaleTemporaries(FResolved);
}

void TFileWriter::SyncFolder(const QString& APath)
{
    const int Fd = ::open(QFile::encodeName(QFileInfo(APath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd);
        ::close(Fd);
    }
}

bool TFileWriter::IsTemporaryName(const QString& AFileName, const QString& ATargetName, qint64* APid)
{
    const QString Head = QLatin1Char('.') + ATargetName + Marker;
    if (ATargetName.isEmpty() || !AFileName.startsWith(Head) || !AFileName.endsWith(Suffix))
        return false;
    // <pid>-<random hex>
    const QStringView Rest = QStringView(AFileName).mid(Head.size(), AFileName.size() - Head.size() - Suffix.size());
    const qsizetype Dash = Rest.indexOf(QLatin1Char('-'));
    if (Dash <= 0 || Dash == Rest.size() - 1)
        return false;
    const QStringView PidText = Rest.left(Dash), Random = Rest.mid(Dash + 1);
    if (!std::all_of(PidText.begin(), PidText.end(), [](QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }))
        return false;
    if (!std::all_of(Random.begin(), Random.end(), [](QChar C) {
            return (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || (C >= QLatin1Char('a') && C <= QLatin1Char('f'));
        }))
        return false;
    bool Ok = false;
    const qint64 Pid = PidText.toLongLong(&Ok);
    if (!Ok)
        return false;
    if (APid)
        *APid = Pid;
    return true;
}

void TFileWriter::RemoveStaleTemporaries(const QString& ATarget)
{
    const QFileInfo Target(ATarget);
    const QDir Dir = Target.absoluteDir();
    const QString Name = Target.fileName();
    const qint64 Self = qint64(::getpid());
    // Matched by hand: the target's name may hold wildcard characters.
    for (const QString& Entry : Dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        qint64 Pid = 0;
        if (!IsTemporaryName(Entry, Name, &Pid))
            continue;
        const QString Path = Dir.filePath(Entry);
        if (Pid == Self ? IsOpenHere(Path) : ProcessRuns(Pid))
            continue; // a live writer's
        struct stat St {};
        if (::lstat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISREG(St.st_mode))
            ::unlink(QFile::encodeName(Path).constData());
    }
}
#endif
