#pragma once
// TRegistry: keys and string values below a root key (HKEY_LOCAL_MACHINE
// unless RootKey says otherwise).
//
//   TRegistry Reg;
//   if (Reg.OpenKey(AddOnKeyPath + "\\" + Name, false))
//       FileName = Reg.ReadString("ReportDef");
//   Reg.CloseKey();
//
// Paths: a path starting with "\" is taken from the root key; any other is
// taken from the key now open (from the root key when none is). A run of
// backslashes is one separator, and leading or trailing ones are ignored.
// Key and value names compare case-insensitively and keep the case they
// were made with. GetKeyNames lists the subkeys of the open key in
// case-insensitive alphabetical order, as the Windows registry does.
//
// Store: a .reg text file (see TRegFile; TRegistry_reg.cpp), the only
// store there is: the project builds on Linux, and a store on the Windows
// system registry is not written. Its path is the environment variable
// CALVORO_REGISTRY, else "calvoro/registry.reg" under the user's XDG config
// directory. Every operation reads the file afresh; every change takes the
// lock file "<file>.lock", reads the file again under the lock, applies
// itself and writes the file to a temporary file renamed over the old one,
// so two processes never lose each other's entries and a failed write
// leaves the old file whole. A file that cannot be parsed raises
// ERegistryException naming the file and the line, and is never
// overwritten. A missing file is an empty registry.
#include <QString>
#include <QStringList>

#ifndef _WIN32
// The root keys, as the Windows headers name them.
enum HKEY {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_CURRENT_CONFIG,
};
#endif

class TRegistry {
public:
    // On the store named by the setting (see above).
    TRegistry();
    // On the store file AFileName (the .reg store only).
    explicit TRegistry(const QString& AFileName);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY ARootKey);

    // The open key's path below the root, parts joined by "\"; empty when none.
    QString CurrentPath() const { return FCurrent.join(QLatin1Char('\\')); }

    // Opens the key, making it (and the keys above it) when it is missing
    // and ACanCreate is true. False when it is missing and may not be made;
    // the open key then stays as it was.
    bool OpenKey(const QString& AKey, bool ACanCreate);
    // Opens an existing key for reading; writes to it then raise.
    bool OpenKeyReadOnly(const QString& AKey);
    void CloseKey();

    bool KeyExists(const QString& AKey) const;
    bool ValueExists(const QString& AName) const;
    // A missing value reads as empty text; a value that is not a string raises.
    QString ReadString(const QString& AName) const;
    void WriteString(const QString& AName, const QString& AValue);
    // False when the value did not exist.
    bool DeleteValue(const QString& AName);
    // The names of the open key's subkeys, in case-insensitive order.
    void GetKeyNames(QStringList& AStrings) const;
    QStringList GetKeyNames() const;
    // Deletes the key with everything under it; false when it did not exist.
    bool DeleteKey(const QString& AKey);

    // The store file.
    const QString& FileName() const { return FFileName; }
    // The store file named by the setting.
    static QString DefaultFileName();

private:
    // The full path (root name first) of AKey, taken as the rules above say.
    QStringList Resolve(const QString& AKey) const;
    QStringList CurrentFull() const;

    QString FFileName;
    HKEY FRootKey = HKEY_LOCAL_MACHINE;
    QStringList FCurrent; // the open key below the root; empty when none
    bool FOpen = false;
    bool FReadOnly = false;
};
