#pragma once
// Published properties of a streamed class, declared in streaming order.
//
// A class declares its properties in DefineProperties, calling its base class
// first. Each declaration binds a name (dotted for nested objects) to the
// storage of this very object, either a field by reference or a getter and a
// setter, with a default and a stored flag. The writer writes a property when
// it is stored and its value differs from the default; the reader sets every
// property it finds in the text and leaves the others as the constructor made
// them. A text property that no declaration names is kept by the component
// and written back unchanged (TComponent::StreamExtras).
//
//   void TQRLabel::DefineProperties(TPropertyDefs& Defs)
//   {
//       TQRPrintable::DefineProperties(Defs);
//       Defs.Integer("Left", FLeft);                          // default 0
//       Defs.Enum("Alignment", FAlignment,
//                 {"taLeftJustify", "taRightJustify", "taCenter"}).Always();
//       Defs.Boolean("AutoSize", FAutoSize, true);            // default True
//       Defs.String("Caption", [this] { return FCaption; },
//                   [this](const QString& V) { SetCaption(V); });
//       Defs.Float("Zoom", FZoom, 100, TValueKind::Single);   // Zoom = 75s
//       Defs.Persistent("Frame", FFrame);                     // Frame.Color, Frame.DrawTop ...
//       Defs.Font("Font", FFont);                             // Font.Charset ... Font.Style
//       Defs.Set("Options", FOptions, {"FirstPageHeader", "LastPageFooter"});
//       Defs.Component("DataSet", FDataSet);                  // TDataSet*&: DataSet = QueryData
//       Defs.Event("BeforePrint", FBeforePrintName);          // BeforePrint = QuickRepCommonBeforePrint
//       Defs.Strings("SQL", FSQL);                            // SQL.Strings = ( '...' '...' )
//       Defs.Collection("ParamData", FParams);                // QList<TParamItem>, item type has
//                                                             //   void DefineProperties(TPropertyDefs&)
//       Defs.DefineList("ColLines", [this] { return LinesAsValues(); },
//                       [this](const std::vector<TStreamValue>& V) { SetLines(V); },
//                       [this] { return !FLines.isEmpty(); });
//   }
//
// Values of the wrong kind in a text raise EReadError with the property's
// name and line (the reader adds the line). Component references are resolved
// after the whole object tree is read, among the objects of that tree (by
// name, case-insensitively); a reference that does not resolve is kept as an
// unknown property and written back as it was.
#include "platform/components/TGraphics.h"
#include "platform/components/TStreamObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class TComponent;
class TPersistent;

// One declared property. Built by TPropertyDefs; the builder calls return it
// so a declaration can be refined: .Default(v), .NoDefault(), .Always(),
// .Stored(false), .Stored([this] { return ...; }).
class TPropertyDef {
public:
    QString Name;  // full dotted name as written in the text
    std::function<TStreamValue()> Get;
    // Sets the value read; raises EConvertError with what was expected when
    // the value is of the wrong kind. Not used by references.
    std::function<void(const TStreamValue&)> Set;
    std::optional<TStreamValue> DefaultValue; // a value equal to it is not written
    std::function<bool()> StoredFn;           // empty: stored
    bool StoredFlag = true;

    // Component references: GetReference gives the referenced component;
    // SetReference receives the resolved one (nullptr for nil) and returns
    // false when the component is of a class it does not take.
    bool IsReference = false;
    std::function<TComponent*()> GetReference;
    std::function<bool(TComponent*)> SetReference;

    TPropertyDef& Default(const TStreamValue& V) { DefaultValue = V; return *this; }
    TPropertyDef& NoDefault() { DefaultValue.reset(); return *this; }
    // Written whatever its value.
    TPropertyDef& Always() { DefaultValue.reset(); StoredFlag = true; StoredFn = nullptr; return *this; }
    TPropertyDef& Stored(bool S) { StoredFlag = S; return *this; }
    TPropertyDef& Stored(std::function<bool()> Fn) { StoredFn = std::move(Fn); return *this; }

    // The value the writer writes now, or nothing when it is not stored or
    // equals its default (a reference: nil or a component without a name).
    std::optional<TStreamValue> ValueToWrite() const;
};

class TPropertyDefs {
public:
    TPropertyDefs() = default;
    TPropertyDefs(const TPropertyDefs&) = delete;
    TPropertyDefs& operator=(const TPropertyDefs&) = delete;

    // ---- integers -------------------------------------------------------
    template <std::integral TInt>
    TPropertyDef& Integer(const QString& Name, TInt& Field, qint64 DefaultValue = 0)
    {
        TInt* P = &Field;
        return Integer(Name, [P] { return qint64(*P); }, [P](qint64 V) { *P = TInt(V); }, DefaultValue);
    }
    TPropertyDef& Integer(const QString& Name, std::function<qint64()> Get, std::function<void(qint64)> Set,
                          qint64 DefaultValue = 0);
    // A colour: written as its name (clBlack, clWindowText) when it has one, else as an integer.
    TPropertyDef& Color(const QString& Name, TColor& Field, TColor DefaultValue = clBlack);

    // ---- enumerations and sets -----------------------------------------
    // Names[i] is the identifier of the value i. A text gives the identifier
    // or the ordinal i; any other identifier or number is refused, so the
    // field only ever holds a value of Names.
    template <class TEnum> requires std::is_enum_v<TEnum> || std::integral<TEnum>
    TPropertyDef& Enum(const QString& Name, TEnum& Field, const QStringList& Names, int DefaultValue = 0)
    {
        TEnum* P = &Field;
        return Enum(Name, [P] { return int(*P); }, [P](int V) { *P = TEnum(V); }, Names, DefaultValue);
    }
    TPropertyDef& Enum(const QString& Name, std::function<int()> Get, std::function<void(int)> Set,
                       const QStringList& Names, int DefaultValue = 0);
    // Bit i of the field is the member Names[i]; default empty.
    template <std::integral TInt>
    TPropertyDef& Set(const QString& Name, TInt& Bits, const QStringList& Names, qint64 DefaultValue = 0)
    {
        TInt* P = &Bits;
        return Set(Name, [P] { return qint64(*P); }, [P](qint64 V) { *P = TInt(V); }, Names, DefaultValue);
    }
    TPropertyDef& Set(const QString& Name, std::function<qint64()> Get, std::function<void(qint64)> Set,
                      const QStringList& Names, qint64 DefaultValue = 0);

    // ---- booleans ------------------------------------------------------
    TPropertyDef& Boolean(const QString& Name, bool& Field, bool DefaultValue = false);
    TPropertyDef& Boolean(const QString& Name, std::function<bool()> Get, std::function<void(bool)> Set,
                          bool DefaultValue = false);

    // ---- floating point: Extended (no suffix), Single "s", Currency "c", Date "d"
    TPropertyDef& Float(const QString& Name, double& Field, double DefaultValue = 0,
                        TValueKind Kind = TValueKind::Extended);
    TPropertyDef& Float(const QString& Name, std::function<double()> Get, std::function<void(double)> Set,
                        double DefaultValue = 0, TValueKind Kind = TValueKind::Extended);

    // ---- strings (a wide string is the same text with WString kind) --------
    TPropertyDef& String(const QString& Name, QString& Field, const QString& DefaultValue = QString());
    TPropertyDef& String(const QString& Name, std::function<QString()> Get, std::function<void(const QString&)> Set,
                         const QString& DefaultValue = QString());
    TPropertyDef& WideString(const QString& Name, QString& Field, const QString& DefaultValue = QString());

    // ---- component references and events ----------------------------------
    // Ref takes the component of that name found in the tree read, or
    // nullptr for nil; default nil.
    template <class T> requires std::derived_from<T, TComponent>
    TPropertyDef& Component(const QString& Name, T*& Ref)
    {
        T** P = &Ref;
        return Reference(
            Name, [P]() -> TComponent* { return *P; },
            [P](TComponent* C) {
                if (!C) { *P = nullptr; return true; }
                T* Typed = dynamic_cast<T*>(C);
                if (!Typed) return false;
                *P = Typed;
                return true;
            });
    }
    TPropertyDef& Reference(const QString& Name, std::function<TComponent*()> Get,
                            std::function<bool(TComponent*)> Set);
    // A method name (OnClick = BitBtnOKClick); default empty (not written).
    TPropertyDef& Event(const QString& Name, QString& MethodName);

    // ---- nested persistent objects (dotted names) ---------------------------
    // Everything Define declares is prefixed with Name and ".".
    void Nested(const QString& Name, const std::function<void(TPropertyDefs&)>& Define);
    void Persistent(const QString& Name, TPersistent& Object);
    // Charset, Color, Height, Name, Style always written (as stored
    // definitions hold them); Pitch when not fpDefault.
    void Font(const QString& Name, TFont& Font);
    // Color, Mode, Style, Width when they differ from a new pen.
    void Pen(const QString& Name, TPen& Pen);
    void Brush(const QString& Name, TBrush& Brush);

    // ---- string lists: Name.Strings = ( ... ), not written when empty -------
    TPropertyDef& Strings(const QString& Name, QStringList& Lines);

    // ---- collections: Name = < item ... end > -------------------------------
    // Item types need a default constructor and
    //   void DefineProperties(TPropertyDefs& Defs);
    // Written always (an empty collection as "<>") unless refined.
    template <class TItem>
    TPropertyDef& Collection(const QString& Name, QList<TItem>& Items)
    {
        QList<TItem>* P = &Items;
        return Collection(
            Name, [P] { return int(P->size()); },
            [P](int Count) { P->clear(); P->resize(Count); },
            [P](int Index, TPropertyDefs& D) { (*P)[Index].DefineProperties(D); });
    }
    // Count: items now; Resize: make Count default items (the reader calls it
    // once before it sets the items' properties); DefineItem: declare item I.
    // Item properties are values only: an item property no declaration names
    // is dropped, and items hold no component references.
    TPropertyDef& Collection(const QString& Name, std::function<int()> Count, std::function<void(int)> Resize,
                             std::function<void(int, TPropertyDefs&)> DefineItem);

    // ---- defined data, written as a list or as binary -----------------------
    TPropertyDef& DefineList(const QString& Name, std::function<std::vector<TStreamValue>()> Write,
                             std::function<void(const std::vector<TStreamValue>&)> Read,
                             std::function<bool()> HasData);
    TPropertyDef& DefineBinary(const QString& Name, std::function<QByteArray()> Write,
                               std::function<void(const QByteArray&)> Read, std::function<bool()> HasData);

    // ---- any value, as the tree holds it (the escape hatch) ----------------
    TPropertyDef& Value(const QString& Name, std::function<TStreamValue()> Get,
                        std::function<void(const TStreamValue&)> Set);

    // ---- for the streamer ------------------------------------------------
    const std::vector<TPropertyDef>& Items() const { return FDefs; }
    // The declaration of that full name (case-insensitive), or nullptr.
    const TPropertyDef* Find(const QString& Name) const;

private:
    TPropertyDef& Add(const QString& Name);
    QString FPrefix; // "Font." while a nested object declares
    std::vector<TPropertyDef> FDefs;
};

// The identifiers of colours and character sets that texts use in place of numbers.
QString ColorToIdent(TColor Color);             // empty when the colour has no name
std::optional<TColor> IdentToColor(const QString& Ident);
QString CharsetToIdent(int Charset);
std::optional<int> IdentToCharset(const QString& Ident);
