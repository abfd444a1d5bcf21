#pragma once
// The generic object tree of component streaming: what a component text form
// holds, without any knowledge of the classes it names. The text form reader
// builds it and the writer writes it (TTextForm); the component streamer turns
// components into it and back (TComponentStream). Properties keep the order
// and the dotted names they were read with ("Font.Name", "SQL.Strings"), so a
// tree read from text writes back the same text.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class TValueKind {
    Integer,    // decimal, "-" when negative
    Extended,   // floating point without suffix
    Single,     // suffix "s"
    Currency,   // suffix "c"
    Date,       // suffix "d": days since 30/12/1899, time as the fraction
    Ident,      // enumeration value, component reference, True, False, nil, method name
    String,     // '...' and #codes
    WString,    // a string holding characters of code 256 or above
    Set,        // [a, b]
    List,       // ( item item )
    Binary,     // { hex }
    Collection, // < item ... end >
};

struct TStreamProperty;
struct TStreamItem;

struct TStreamValue {
    TValueKind Kind = TValueKind::Ident;
    qint64 Int = 0;                        // Integer
    double Float = 0;                      // Extended, Single, Currency, Date
    QString Text;                          // Ident, String, WString
    QStringList Members;                   // Set
    std::vector<TStreamValue> Items;       // List
    QByteArray Bytes;                      // Binary
    std::vector<TStreamItem> CollectionItems; // Collection

    static TStreamValue Integer(qint64 V);
    static TStreamValue FloatValue(double V, TValueKind Kind = TValueKind::Extended);
    static TStreamValue Ident(const QString& V);
    static TStreamValue Boolean(bool V);
    // String, or WString when a character of code 256 or above occurs.
    static TStreamValue String(const QString& V);
    static TStreamValue SetOf(const QStringList& V);
    static TStreamValue ListOf(std::vector<TStreamValue> V);
    static TStreamValue BinaryData(const QByteArray& V);
    static TStreamValue CollectionOf(std::vector<TStreamItem> V);

    bool IsFloat() const;
    bool IsString() const { return Kind == TValueKind::String || Kind == TValueKind::WString; }
    bool IsIdent(const char* Name) const;
    bool operator==(const TStreamValue&) const;
};

struct TStreamProperty {
    QString Name;       // dotted as written: "Font.Name"
    TStreamValue Value;
    int Line = 0;       // line of the text it was read from; 0 when made in memory
    bool operator==(const TStreamProperty& O) const { return Name == O.Name && Value == O.Value; }
};

struct TStreamItem {
    std::optional<qint64> Index; // "item [n]"
    std::vector<TStreamProperty> Properties;
    bool operator==(const TStreamItem&) const;
};

struct TStreamObject {
    enum TStartKind { skObject, skInherited, skInline };
    TStartKind Start = skObject;
    QString Name;                  // may be empty
    QString ClassName;
    std::optional<qint64> Position; // " [n]" after the class name
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamObject> Children;
    int Line = 0;                  // line of the object start

    const TStreamProperty* FindProperty(const QString& AName) const;
    bool operator==(const TStreamObject&) const;
};
