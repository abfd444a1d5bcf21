#include "TRuntimeDirectory.h"

#include <QByteArray>
#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void EnsureRuntimeDirectory()
{
#if !defined(Q_OS_WIN)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // The folder Qt would fall back to, so that both agree on one place.
    QByteArray Temp = qgetenv("TMPDIR");
    if (Temp.isEmpty())
        Temp = "/tmp";
    while (Temp.size() > 1 && Temp.endsWith('/'))
        Temp.chop(1);
    const uid_t Uid = getuid();
    const passwd* User = getpwuid(Uid);
    const QByteArray Name = User && User->pw_name && *User->pw_name ? QByteArray(User->pw_name) : QByteArray::number(Uid);
    const QByteArray Dir = Temp + "/runtime-" + Name;

    if (mkdir(Dir.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // Another user's folder, or a link planted under that name, is not ours.
    struct stat Info {};
    if (lstat(Dir.constData(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != Uid)
        return;
    if ((Info.st_mode & 0777) != 0700 && chmod(Dir.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", Dir);
#endif
}
