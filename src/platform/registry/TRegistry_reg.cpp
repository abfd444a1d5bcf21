// TRegistry on a .reg text file (every platform but Windows).
#ifndef _WIN32
#include "platform/registry/TRegistry.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"
#include "platform/components/TRegularFile.h"
#include "platform/registry/ERegistryException.h"
#include "platform/registry/TRegistryStore_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace RegistryStore {
std::function<void()> BeforeCommit;

namespace {
// The store of a business holds some thousands of keys, a few MB at most; a
// file past this is not a store, and is refused before it is read.
constexpr qint64 MaxStoreSize = qint64(64) * 1024 * 1024;
} // namespace

TRegFile Load(const QString& AFileName)
{
    // exists() follows links: a link to nowhere is a missing file too.
    if (!QFileInfo::exists(AFileName))
        return {};
    QByteArray Bytes;
    try {
        Bytes = ReadRegularFile(AFileName, MaxStoreSize);
    } catch (const EInOutError& E) {
        throw ERegistryException(E.Message());
    }
    return TRegFile::Parse(Bytes, AFileName);
}

namespace {
// A writer killed between making a lock file and writing its owner into it
// leaves the file empty, and QLockFile takes such a lock for stale only by
// its age: 10 s for ours, 30 s for the ".rmlock" it makes while it breaks a
// stale lock (and that one's ".rmlock"), while writers wait or give up. A
// live writer fills its lock file at once, so an empty one older than a
// second is a dead writer's.
void RemoveEmptyLocks(const QString& ALock)
{
    const QDateTime Before = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (QString P = ALock; P.size() < ALock.size() + 70; P += QStringLiteral(".rmlock")) {
        const QFileInfo Fi(P);
        if (Fi.exists() && Fi.size() == 0 && Fi.lastModified().toUTC() < Before)
            QFile::remove(P);
    }
}
} // namespace

void Modify(const QString& AFileName, const std::function<bool(TRegFile&)>& AChange)
{
    const QFileInfo Info(AFileName);
    if (!QDir().mkpath(Info.absolutePath()))
        throw ERegistryException(
            QStringLiteral("Cannot write the registry file '%1': cannot make its folder").arg(AFileName));
    QLockFile Lock(AFileName + QStringLiteral(".lock"));
    // A writer holds the lock for milliseconds; one that has held it this
    // long has died with it.
    Lock.setStaleLockTime(10000);
    RemoveEmptyLocks(AFileName + QStringLiteral(".lock"));
    if (!Lock.tryLock(15000))
        throw ERegistryException(
            QStringLiteral("The registry file '%1' is locked by another program").arg(AFileName));
    // Read again under the lock: another process may have written since.
    TRegFile Registry = Load(AFileName);
    if (!AChange(Registry))
        return;
    try {
        TFileWriter Out(AFileName);
        Out.Write(Registry.Serialize());
        if (BeforeCommit)
            BeforeCommit(); // the unwinding writer discards the temporary file
        Out.Commit(); // and removes dead writers' temporaries
    } catch (const EInOutError& E) {
        throw ERegistryException(E.Message());
    }
    // Under the lock no other writer is at work: QLockFile's own
    // ".lock.rmlock" (and the ".rmlock" of that, and so on) left beside the
    // file is a dead writer's.
    // Any depth of them may be left without the levels above it, so the
    // folder is searched rather than the chain walked.
    const QDir Folder = Info.absoluteDir();
    const QString RmPrefix = Info.fileName() + QStringLiteral(".lock.rmlock");
    for (const QString& Name : Folder.entryList({RmPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        if (Name.startsWith(RmPrefix) && QStringView(Name).mid(RmPrefix.size()).toString().remove(QStringLiteral(".rmlock")).isEmpty())
            QFile::remove(Folder.filePath(Name));
}
} // namespace RegistryStore

namespace {
const char* RootName(HKEY AKey)
{
    switch (AKey) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
    }
    return "HKEY_LOCAL_MACHINE";
}
} // namespace

QString TRegistry::DefaultFileName()
{
    const QString Setting = qEnvironmentVariable("CALVORO_REGISTRY");
    if (!Setting.isEmpty())
        return Setting;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/calvoro/registry.reg");
}

TRegistry::TRegistry() : FFileName(DefaultFileName()) {}

TRegistry::TRegistry(const QString& AFileName) : FFileName(AFileName) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY ARootKey)
{
    CloseKey();
    FRootKey = ARootKey;
}

QStringList TRegistry::CurrentFull() const { return QStringList{QLatin1String(RootName(FRootKey))} + FCurrent; }

QStringList TRegistry::Resolve(const QString& AKey) const
{
    const QStringList Parts = TRegFile::SplitPath(AKey);
    if (AKey.startsWith(QLatin1Char('\\')) || !FOpen)
        return QStringList{QLatin1String(RootName(FRootKey))} + Parts;
    return CurrentFull() + Parts;
}

bool TRegistry::OpenKey(const QString& AKey, bool ACanCreate)
{
    const QStringList Path = Resolve(AKey);
    TRegFile Registry = RegistryStore::Load(FFileName);
    bool Exists = Path.size() == 1 || Registry.KeyExists(Path);
    if (!Exists && ACanCreate) {
        RegistryStore::Modify(FFileName, [&](TRegFile& R) {
            if (R.KeyExists(Path))
                return false;
            R.EnsureKey(Path);
            return true;
        });
        Registry = RegistryStore::Load(FFileName); // as made, or as another process made it
        Exists = true;
    }
    if (!Exists)
        return false;
    FCurrent = Registry.StoredPath(Path).mid(1);
    FOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& AKey)
{
    if (!OpenKey(AKey, false))
        return false;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrent.clear();
    FOpen = false;
    FReadOnly = false;
}

bool TRegistry::KeyExists(const QString& AKey) const
{
    const QStringList Path = Resolve(AKey);
    return Path.size() == 1 || RegistryStore::Load(FFileName).KeyExists(Path);
}

bool TRegistry::ValueExists(const QString& AName) const
{
    TRegFile R = RegistryStore::Load(FFileName);
    TRegKey* Key = R.FindKey(CurrentFull());
    return Key && TRegFile::FindValue(*Key, AName);
}

QString TRegistry::ReadString(const QString& AName) const
{
    TRegFile R = RegistryStore::Load(FFileName);
    TRegKey* Key = R.FindKey(CurrentFull());
    const TRegValue* Value = Key ? TRegFile::FindValue(*Key, AName) : nullptr;
    if (!Value)
        return {};
    if (!Value->IsString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(AName));
    return Value->Data;
}

void TRegistry::WriteString(const QString& AName, const QString& AValue)
{
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(AName));
    const QStringList Path = CurrentFull();
    RegistryStore::Modify(FFileName, [&](TRegFile& R) {
        TRegKey& Key = R.EnsureKey(Path);
        TRegValue* Value = TRegFile::FindValue(Key, AName);
        if (Value && Value->IsString && Value->Data == AValue)
            return false;
        if (!Value) {
            Key.Values.append(TRegValue{AName, {}, true, {}});
            Value = &Key.Values.last();
        }
        Value->IsString = true;
        Value->Data = AValue;
        Value->Raw.clear();
        return true;
    });
}

bool TRegistry::DeleteValue(const QString& AName)
{
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("Failed to delete the value '%1'").arg(AName));
    bool Deleted = false;
    const QStringList Path = CurrentFull();
    RegistryStore::Modify(FFileName, [&](TRegFile& R) {
        TRegKey* Key = R.FindKey(Path);
        Deleted = Key && Key->Values.removeIf([&](const TRegValue& V) {
                             return V.Name.compare(AName, Qt::CaseInsensitive) == 0;
                         }) > 0;
        return Deleted;
    });
    return Deleted;
}

void TRegistry::GetKeyNames(QStringList& AStrings) const { AStrings = GetKeyNames(); }

QStringList TRegistry::GetKeyNames() const { return RegistryStore::Load(FFileName).SubKeyNames(CurrentFull()); }

bool TRegistry::DeleteKey(const QString& AKey)
{
    const QStringList Path = Resolve(AKey);
    if (Path.size() == 1)
        throw ERegistryException(QStringLiteral("Cannot delete the root key %1").arg(Path.first()));
    bool Deleted = false;
    RegistryStore::Modify(FFileName, [&](TRegFile& R) { return Deleted = R.DeleteTree(Path); });
    if (Deleted && FOpen && TRegFile::IsUnder(CurrentFull(), Path))
        CloseKey();
    return Deleted;
}
#endif
