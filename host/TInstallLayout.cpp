#include "TInstallLayout.h"

#include <QDir>
#include <QFileInfo>

QString DefaultAddOnFile(const QString& AProgramDir)
{
    const QDir Program(AProgramDir);
    // The versioned name: a host loads the ABI it was built for, and a
    // runtime-only install need not have the unversioned link.
    const QString Installed = QDir::cleanPath(
        Program.filePath(QStringLiteral(CALVORO_BIN_TO_LIBDIR "/" CALVORO_ADDON_SONAME_FILE)));
    if (QFileInfo(Installed).isFile())
        return Installed;
#if defined(_WIN32)
    const QString Name = QStringLiteral("calvoro.dll");
#elif defined(__APPLE__)
    const QString Name = QStringLiteral("libcalvoro.dylib");
#else
    const QString Name = QStringLiteral("libcalvoro.so");
#endif
    return Program.filePath(Name);
}

QString DefaultDataDirectory(const QString& AProgramDir, const QString& AFallback)
{
    const QDir Program(AProgramDir);
    for (const QString& Candidate : {QStringLiteral(CALVORO_BIN_TO_DATADIR "/data"), QStringLiteral("../examples/data")}) {
        const QString Dir = QDir::cleanPath(Program.filePath(Candidate));
        if (QFileInfo(Dir).isDir())
            return Dir;
    }
    return AFallback;
}
