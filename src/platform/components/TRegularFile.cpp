#include "platform/components/TRegularFile.h"

#include "platform/components/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

QString Shown(const QString& APath) { return QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath()); }

QString Reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The files of /proc and /sys pass for regular ones, but their size says
// nothing of what they hold (mostly 0 for a text that is there when read).
bool OnPseudoFileSystem(int AFd)
{
#ifdef __linux__
    struct statfs Fs {};
    return ::fstatfs(AFd, &Fs) == 0 && (Fs.f_type == PROC_SUPER_MAGIC || Fs.f_type == SYSFS_MAGIC);
#else
    Q_UNUSED(AFd);
    return false;
#endif
}

} // namespace

QString NotRegularFileMessage(const QString& APath)
{
    return QStringLiteral("%1 is not a regular file").arg(Shown(APath));
}

int OpenRegularFile(const QString& APath, qint64& ASize)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int Fd = ::open(QFile::encodeName(APath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        throw EInOutError(QStringLiteral("Cannot read file '%1': %2").arg(Shown(APath), Reason()));
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || OnPseudoFileSystem(Fd)) {
        ::close(Fd);
        throw EInOutError(NotRegularFileMessage(APath));
    }
    // Reads of a regular file do not block; clear the flag all the same so
    // the descriptor behaves like any other.
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags >= 0)
        ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    ASize = qint64(St.st_size);
    return Fd;
}

QByteArray ReadRegularFile(const QString& APath, qint64 AMaxSize)
{
    qint64 Size = 0;
    const int Fd = OpenRegularFile(APath, Size);
    if (Size > AMaxSize) {
        ::close(Fd);
        throw EInOutError(QStringLiteral("Cannot read file '%1': the file is larger than %2 MB").arg(Shown(APath)).arg(AMaxSize / (1024 * 1024)));
    }
    QByteArray Data(qsizetype(Size), Qt::Uninitialized);
    qint64 Done = 0;
    while (Done < Size) {
        const ssize_t N = ::read(Fd, Data.data() + Done, size_t(Size - Done));
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0) {
            const QString Why = Reason();
            ::close(Fd);
            throw EInOutError(QStringLiteral("Cannot read file '%1': %2").arg(Shown(APath), Why));
        }
        if (N == 0)
            break; // shrank since it was opened
        Done += N;
    }
    ::close(Fd);
    Data.truncate(qsizetype(Done));
    return Data;
}
