// TFileWriter on the Win32 API.
#ifdef _WIN32
#include "platform/components/TFileWriter.h"

#include "platform/components/Exception.h"
#include "platform/components/TRegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>
#include <windows.h>

namespace {

// The marker and the suffix frame the temporary names: for report.xml, process 1234 and the random
// number 0x9f3c1a the name is .report.xml.~calvoro-1234-9f3c1a.tmp. IsTemporaryName parses this
// form, so it and the constructor must change together.
const QLatin1String Marker(".~calvoro-");
const QLatin1String Suffix(".tmp");

QString Reason(DWORD ACode)
{
    // FormatMessageW allocates the text, so LocalFree has to release it. When the system has no
    // text for the code, Text stays null, the number is shown instead and LocalFree accepts the
    // null.
    wchar_t* Text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ACode, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
    const QString R = Text ? QString::fromWCharArray(Text).trimmed() : QStringLiteral("error %1").arg(ACode);
    LocalFree(Text);
    return R;
}

std::wstring Native(const QString& APath) { return QDir::toNativeSeparators(APath).toStdWString(); }

// Guards the set of temporaries this process has open. RemoveStaleTemporaries needs that set
// because its own process id does not tell a file in use from a leftover.
std::mutex OpenLock;
QSet<QString>& OpenTemporaries()
{
    static QSet<QString> Set;
    return Set;
}

// Windows file names ignore case, and one file may be named by a relative path here and by a
// folder listing there, so both are brought to one form.
QString Key(const QString& APath) { return QFileInfo(APath).absoluteFilePath().toLower(); }

void SetOpen(const QString& APath, bool AOpen)
{
    std::lock_guard<std::mutex> Guard(OpenLock);
    if (AOpen)
        OpenTemporaries().insert(Key(APath));
    else
        OpenTemporaries().remove(Key(APath));
}

bool IsOpenHere(const QString& APath)
{
    std::lock_guard<std::mutex> Guard(OpenLock);
    return OpenTemporaries().contains(Key(APath));
}

bool ProcessRuns(qint64 APid)
{
    HANDLE H = OpenProcess(SYNCHRONIZE, FALSE, DWORD(APid));
    // A process that refuses access still exists and counts as running; any other failure counts
    // as ended.
    if (!H)
        return GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle becomes signalled when the process ends, so a zero wait that times out
    // means it still runs.
    const bool Runs = WaitForSingleObject(H, 0) == WAIT_TIMEOUT;
    CloseHandle(H);
    return Runs;
}

HANDLE Handle(int AFd) { return reinterpret_cast<HANDLE>(intptr_t(AFd)); }

} // namespace

QString TFileWriter::Message(const QString& APath, const QString& AReason)
{
    return QStringLiteral("Cannot write file \"%1\": %2")
        .arg(QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath()), AReason);
}

// Windows has no SIGXFSZ; links are followed by QFileInfo (shortcuts are
// not links).
TFileWriter::TFileWriter(const QString& ATarget) : FTarget(ATarget)
{
    const QFileInfo Fi(ATarget);
    // Working on the target of a link leaves the link itself in place when Commit replaces the
    // file.
    FResolved = Fi.isSymLink() ? Fi.symLinkTarget() : Fi.absoluteFilePath();
    const DWORD Attr = GetFileAttributesW(Native(FResolved).c_str());
    if (Attr != INVALID_FILE_ATTRIBUTES && (Attr & FILE_ATTRIBUTE_DIRECTORY))
        throw EInOutError(NotRegularFileMessage(FTarget));
    const QFileInfo R(FResolved);
    // The temporary lies in the target's own folder so that the move in Commit stays on one
    // volume; MoveFileExW is not told there that it may copy.
    const QString Stem = R.absolutePath() + QStringLiteral("/.") + R.fileName() + Marker
                         + QString::number(qint64(GetCurrentProcessId())) + QLatin1Char('-');
    HANDLE H = INVALID_HANDLE_VALUE;
    for (int Try = 0; H == INVALID_HANDLE_VALUE; ++Try) {
        FTemporary = Stem + QString::number(QRandomGenerator::global()->generate(), 16) + Suffix;
        H = CreateFileW(Native(FTemporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another random number; other errors, or a taken name
        // once Try has passed 100, end the loop with an exception.
        if (H == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || Try > 100)) {
            const DWORD E = GetLastError();
            FTemporary.clear();
            throw EInOutError(Message(FTarget, Reason(E)));
        }
    }
    // Windows handles have only 32 significant bits, so an int holds one and Handle widens it
    // back.
    FFd = int(reinterpret_cast<intptr_t>(H));
    SetOpen(FTemporary, true);
}

TFileWriter::~TFileWriter() { Discard(); }

void TFileWriter::Close()
{
    if (FFd >= 0) {
        CloseHandle(Handle(FFd));
        FFd = -1;
        SetOpen(FTemporary, false);
    }
}

void TFileWriter::Discard()
{
    if (FFd < 0)
        return;
    // The file was opened without sharing, so it must be closed before it can be deleted. Close
    // leaves FTemporary set, which the delete needs.
    Close();
    DeleteFileW(Native(FTemporary).c_str());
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
        DWORD N = 0;
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        if (!WriteFile(Handle(FFd), AData + Done, DWORD(qMin<qint64>(ASize - Done, qint64(1) << 30)), &N, nullptr))
            Fail(Reason(GetLastError()));
        // A successful call that wrote nothing would repeat this loop forever, so it is reported
        // as a full disk.
        if (N == 0)
            Fail(Reason(ERROR_DISK_FULL));
        Done += N;
    }
    FSize += ASize;
}

QString TFileWriter::Detach()
{
    if (FFd < 0)
        throw EInOutError(Message(FTarget, QStringLiteral("the file is not open")));
    // The data must be on disk before the caller renames the file over the old one.
    if (!FlushFileBuffers(Handle(FFd)))
        Fail(Reason(GetLastError()));
    SetOpen(FTemporary, false);
    CloseHandle(Handle(FFd));
    FFd = -1;
    // The caller now owns the file: with FFd at -1 and the name gone, the destructor no longer
    // deletes it.
    return std::exchange(FTemporary, QString());
}

void TFileWriter::Commit()
{
    const QString Temporary = Detach();
    if (!MoveFileExW(Native(Temporary).c_str(), Native(FResolved).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The code is saved first because DeleteFileW may overwrite it.
        const DWORD E = GetLastError();
        DeleteFileW(Native(Temporary).c_str());
        throw EInOutError(Message(FTarget, Reason(E)));
    }
    RemoveStaleTemporaries(FResolved);
}

void TFileWriter::SyncFolder(const QString&) {} // MOVEFILE_WRITE_THROUGH does it

bool TFileWriter::IsTemporaryName(const QString& AFileName, const QString& ATargetName, qint64* APid)
{
    const QString Head = QLatin1Char('.') + ATargetName + Marker;
    if (ATargetName.isEmpty() || !AFileName.startsWith(Head, Qt::CaseInsensitive) || !AFileName.endsWith(Suffix))
        return false;
    // Head ends in a dash, which Suffix does not contain, so the two cannot overlap in a name that
    // passed the test and the length here is not negative.
    const QStringView Rest = QStringView(AFileName).mid(Head.size(), AFileName.size() - Head.size() - Suffix.size());
    const qsizetype Dash = Rest.indexOf(QLatin1Char('-'));
    if (Dash <= 0 || Dash == Rest.size() - 1)
        return false;
    bool Ok = false;
    const qint64 Pid = Rest.left(Dash).toLongLong(&Ok);
    bool Hex = false;
    Rest.mid(Dash + 1).toULongLong(&Hex, 16);
    if (!Ok || !Hex)
        return false;
    if (APid)
        *APid = Pid;
    return true;
}

void TFileWriter::RemoveStaleTemporaries(const QString& ATarget)
{
    const QFileInfo Target(ATarget);
    const QDir Dir = Target.absoluteDir();
    const qint64 Self = qint64(GetCurrentProcessId());
    for (const QString& Entry : Dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        qint64 Pid = 0;
        if (!IsTemporaryName(Entry, Target.fileName(), &Pid))
            continue;
        const QString Path = Dir.filePath(Entry);
        // A file with this process's id is kept only while it is registered as open; one with
        // another id is kept while that process runs.
        if (Pid == Self ? IsOpenHere(Path) : ProcessRuns(Pid))
            continue;
        DeleteFileW(Native(Path).c_str());
    }
}
#endif
