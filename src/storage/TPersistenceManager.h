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
// destroyed without Close writes nothing, and so does Close when the file
// holds no section and nothing was put (a file that is not a definition is
// never emptied). Lines are ended by CR LF when written and by CR LF, LF or
// CR when read; the bytes are those of the definition's code page and are
// kept as they are. A marker is read as one also with trailing blanks, and
// at the start of the file also after a UTF-8 byte-order mark; Close writes
// it without either.
//
// Section names are held as the code page can write them: s and t with
// comma below become the cedilla forms where the code page has only those
// (TCodePage::Fallback), both when a section is put and when one is looked
// up, so a name reads back as it was written. A name with any other
// character the code page cannot hold is refused by PutObject.
//
// Failures: EInOutError naming the file when it cannot be created, read or
// written, is not a regular file (a FIFO, a device, a folder, a link to one:
// "<path> is not a regular file") or is larger than MaxFileSize (64 MB); the
// streaming errors (EReadError) from GetObject, with the section's name and
// the line of the file ("TheQuery, line 112: end of text expected"), and from
// PutObject; EConvertError from PutObject for a name the code page cannot
// hold.
// Used on the user-interface thread, one manager per file at a time.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TComponent;

struct ObjectHolder {
    QString Name;             // compared exactly, case-sensitive
    QList<QByteArray> Lines;  // the text form, one entry per line, without line ends
    int FirstLine = 1;        // the line of the file that Lines[0] came from (1 for a put section)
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

    // The names of sections that the file holds more than once (the later
    // copy is held; Close drops the earlier ones), in file order.
    const QStringList& DuplicateNames() const { return FDuplicateNames; }
    // The first line of the file outside a section that looks like a start
    // marker (other case, leading blanks) but is not read as one, so that
    // Close would drop what follows it; 0 when there is none.
    int StrayStartLine() const { return FStrayStartLine; }
    // True when the file held no byte at all when it was read.
    bool WasEmpty() const { return FWasEmpty; }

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
    QStringList FDuplicateNames;
    int FStrayStartLine = 0;
    bool FWasEmpty = true;
    bool FPut = false;
};

// Registers the classes that definitions may name: the standard component
// classes, the report classes and the data-aware control variants, as generic
// stand-ins where no layer registered the real class. Idempotent; the
// constructor calls it.
void RegisterPersistenceClasses();
