#include "platform/db/paradox/TPxPendingWrite_p.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"
#include "platform/components/TRegularFile.h"

#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

namespace {

const char MarkerMagic[] = "calvoro px-commit 1";

QString Resolved(const QString& APath)
{
    const QString Canonical = QFileInfo(APath).canonicalFilePath();
    return Canonical.isEmpty() ? QFileInfo(APath).absoluteFilePath() : Canonical;
}

// Size of a regular file (links not followed), or -1.
qint64 RegularSize(const QString& APath)
{
    struct stat St {};
    if (::lstat(QFile::encodeName(APath).constData(), &St) != 0 || !S_ISREG(St.st_mode))
        return -1;
    return qint64(St.st_size);
}

bool PlainName(const QString& AName) { return !AName.isEmpty() && !AName.contains(QLatin1Char('/')) && AName != QLatin1String(".."); }

} // namespace

namespace PxFormat {

QString CommitMarkerPath(const QString& DbPath)
{
    const QFileInfo Fi(Resolved(DbPath));
    return Fi.absolutePath() + QStringLiteral("/.") + Fi.completeBaseName().toLower() + QStringLiteral(".px-commit");
}

QByteArray CommitMarkerText(const TPendingWrite& AWrite)
{
    QByteArray T(MarkerMagic);
    T += '\n';
    for (const QString& Line : {AWrite.Table, AWrite.DbTemp, QString::number(AWrite.DbSize), AWrite.Mb, AWrite.MbTemp,
                                QString::number(AWrite.MbSize), QStringLiteral("end")}) {
        T += Line.toUtf8();
        T += '\n';
    }
    return T;
}

TPendingState ReadPendingWrite(const QString& DbPath, TPendingWrite& AWrite)
{
    const QString Marker = CommitMarkerPath(DbPath);
    if (RegularSize(Marker) < 0)
        return TPendingState::None;
    QByteArray Text;
    try {
        Text = ReadRegularFile(Marker, 4096);
    } catch (const Exception&) {
        return TPendingState::None;
    }
    const QList<QByteArray> Lines = Text.split('\n');
    if (Lines.size() != 9 || Lines[0] != MarkerMagic || Lines[7] != "end" || !Lines[8].isEmpty())
        return TPendingState::None;
    TPendingWrite W;
    const QFileInfo Db(Resolved(DbPath));
    W.Folder = Db.absolutePath();
    W.Table = QString::fromUtf8(Lines[1]);
    W.DbTemp = QString::fromUtf8(Lines[2]);
    W.Mb = QString::fromUtf8(Lines[4]);
    W.MbTemp = QString::fromUtf8(Lines[5]);
    bool DbOk = false, MbOk = false;
    W.DbSize = Lines[3].toLongLong(&DbOk);
    W.MbSize = Lines[6].toLongLong(&MbOk);
    // The marker must be for this table, and name temporaries only our
    // writer makes, for this table's two files.
    if (!DbOk || !MbOk || W.Table.compare(Db.fileName(), Qt::CaseInsensitive) != 0 || !PlainName(W.Mb)
        || QFileInfo(W.Mb).completeBaseName().compare(Db.completeBaseName(), Qt::CaseInsensitive) != 0
        || QFileInfo(W.Mb).suffix().compare(QLatin1String("MB"), Qt::CaseInsensitive) != 0
        || !TFileWriter::IsTemporaryName(W.DbTemp, W.Table) || !TFileWriter::IsTemporaryName(W.MbTemp, W.Mb))
        return TPendingState::None;
    const QString At = W.Folder + QLatin1Char('/');
    if (RegularSize(At + W.DbTemp) != W.DbSize)
        return TPendingState::None;
    TPendingState State = TPendingState::None;
    if (RegularSize(At + W.MbTemp) == W.MbSize)
        State = TPendingState::BeforeRenames;
    else if (RegularSize(At + W.MbTemp) < 0 && RegularSize(At + W.Mb) == W.MbSize)
        State = TPendingState::BetweenRenames;
    if (State != TPendingState::None)
        AWrite = W;
    return State;
}

QString CommittedDbPath(const QString& DbPath)
{
    TPendingWrite W;
    if (ReadPendingWrite(DbPath, W) == TPendingState::BetweenRenames)
        return W.Folder + QLatin1Char('/') + W.DbTemp;
    return DbPath;
}

} // namespace PxFormat
