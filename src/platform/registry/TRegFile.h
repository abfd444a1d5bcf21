#pragma once
// TRegFile: the registry store file in memory, in the text form regedit
// exports and imports:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Calvoro\Rapoarte\Clienti]
//   "ReportDef"="C:\\Rapoarte\\Clienti.rpt"
//   @="default value"
//
// one section per key, string values with backslashes and quotes escaped
// as regedit does. Values of other types (dword:, hex:, hex(n):, with "\"
// continuation lines) are kept as written; hex(1) and hex(2) values are
// strings in UTF-16LE and read as such. A string holding a control
// character (a line break) is written as hex(1), which regedit reads back
// as the same string. The file is UTF-8 (a BOM is skipped; "REGEDIT4" is
// accepted as the header too); lines end in CR LF when written, CR LF or
// LF when read; ";" starts a comment line.
//
// Key paths are full ("HKEY_LOCAL_MACHINE\SOFTWARE\x"), their parts
// compared case-insensitively and kept in the case they were created with.
// A key exists when it has a section or a key below it has one.
//
// Lookups go through indexes kept beside Keys (folded paths to keys, to the
// case of each path's parts, to the subkeys in order), so that reading,
// finding and listing stay near linear in the size of the file.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct TRegValue {
    QString Name;     // "" for the default value (@)
    QString Data;     // the text of a string value
    bool IsString = true;
    QString Raw;      // the text after "=" of a value of another type
};

struct TRegKey {
    QStringList Path; // root name first
    QList<TRegValue> Values;
};

class TRegFile {
public:
    // Raises ERegistryException "Registry file 'AFileName', line N: ..." when
    // the text is not a registry file.
    static TRegFile Parse(const QByteArray& ABytes, const QString& AFileName);
    QByteArray Serialize() const;

    // Splits a path on runs of backslashes: "A\\\B\" is {"A", "B"}.
    static QStringList SplitPath(const QString& APath);
    static bool SamePath(const QStringList& A, const QStringList& B);
    // True when APath is AParent or lies below it.
    static bool IsUnder(const QStringList& APath, const QStringList& AParent);

    TRegKey* FindKey(const QStringList& APath);
    bool KeyExists(const QStringList& APath) const;
    // APath in the case the existing keys spell it (parts not found as given).
    QStringList StoredPath(const QStringList& APath) const;
    // The key's section, made when missing.
    TRegKey& EnsureKey(const QStringList& APath);
    // The names of the keys right below APath, in case-insensitive order.
    QStringList SubKeyNames(const QStringList& APath) const;
    // Removes the key and everything below it; false when none existed.
    bool DeleteTree(const QStringList& APath);

    static TRegValue* FindValue(TRegKey& AKey, const QString& AName);

    // AName case-folded one character at a time, as QString::compare with
    // Qt::CaseInsensitive folds it: two names compare equal exactly when
    // their folded forms are equal, and in the order of their folded forms.
    static QString Folded(QStringView AName);

    // In the order of the file. Read it freely and change values in place;
    // keys are added and removed only through EnsureKey and DeleteTree,
    // which keep the indexes.
    QList<TRegKey> Keys;

private:
    // Adds Keys[AIndex] to the indexes; AFolded: its path's folded prefixes.
    void Index(qsizetype AIndex, const QStringList& AFolded);
    void Reindex();
    // APath spelt as the keys there spell it; AFolded: its folded prefixes.
    QStringList Spelt(const QStringList& APath, const QStringList& AFolded) const;

    // Paths in these indexes are folded parts joined by backslashes. Every
    // key is made through EnsureKey, which spells a path's parts as the keys
    // already there do, so that one path has one spelling in all keys.
    QHash<QString, qsizetype> FKeyAt;   // a section's path -> its index in Keys
    QHash<QString, QString> FPartCase;  // every path a key lies at or below -> its last part
    QHash<QString, QStringList> FSubKeys; // a path -> the last parts of those one level below
                                          // it, in the order of Keys
};
