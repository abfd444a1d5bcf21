#pragma once
// TPersistenceManager: one report definition file, a sequence of named
// sections each holding the component text form of one component:
//
//   TORVANE RESOURCE START
//   <section name>
//   <text form lines>
//   TORVANE RESOURCE END
//
// The constructor reads every section into memory (creating a missing file
// with zero bytes); GetObject and PutObject work on the held sections only;
// Close rewrites the whole file from them, through a temporary file beside it
// renamed over it, so a failure leaves the old file whole. A manager
// destroyed without Close writes nothing. Lines are ended by CR LF when
// written and by CR LF, LF or CR when read; the bytes are those of the
// definition's code page and are kept as they are.
//
// Failures: EInOutError naming the file when it cannot be created, read or
// written, or is larger than MaxFileSize (64 MB); the streaming errors
// (EReadError) from GetObject and PutObject.
// Used on the user-interface thread, one manager per file at a time.
#include <QByteArray>
#include <QList>
#include <QString>

class TComponent;

struct ObjectHolder {
    QString Name;             // compared exactly, case-sensitive
    QList<QByteArray> Lines;  // the text form, one entry per line, without line ends
};

using ObjectHolderArray = QList<ObjectHolder>;

class TPersistenceManager {
public:
    // An empty path stands for "noname.cfg" in the current directory.
    explicit TPersistenceManager(const QString& APath);
    ~TPersistenceManager() = default;
    TPersistenceManager(const TPersistenceManager&) = delete;
    TPersistenceManager& operator=(const TPersistenceManager&) = delete;

    // True and a new component, owned by the caller, when a section of that
    // name is held; false, with Component untouched, otherwise.
    bool GetObject(const QString& Name, TComponent*& Component);
    // Holds Component's text form under Name, replacing a section of that
    // name in its place or appending a new one. Always true.
    bool PutObject(const QString& Name, const TComponent& Component);
    // Rewrites the file from the held sections. The manager is not used after.
    void Close();

    const QString& FileName() const { return FFileName; }
    const ObjectHolderArray& Holders() const { return FHolders; }
    // The text of the first section of that name (every line followed by
    // CR LF); empty when there is none.
    QByteArray SectionText(const QString& Name) const;

    // Larger files are refused with EInOutError.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    static const char* const StartMarker; // "TORVANE RESOURCE START"
    static const char* const EndMarker;   // "TORVANE RESOURCE END"

private:
    void Load();
    void Save();
    void Hold(ObjectHolder Holder);
    int IndexOf(const QString& Name) const;

    QString FFileName;
    ObjectHolderArray FHolders;
};

// Registers the classes that definitions may name: the standard component
// classes, the report classes and the data-aware control variants, as generic
// stand-ins where no layer registered the real class. Idempotent; the
// constructor calls it.
void RegisterPersistenceClasses();
