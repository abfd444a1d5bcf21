/*
 * Turns fields of objects into named stream properties and back. The typed methods append
 * definitions whose Get makes a TStreamValue and whose Set checks the kind of a value read before
 * storing it, raising EConvertError on a mismatch; references carry a component getter and setter
 * instead. Writing goes through ValueToWrite, which leaves out what is not stored or equals its
 * default; reading looks a name up with Find and calls Set. Closures made from a field keep its
 * address, so the object must neither move nor die while its definitions are in use.
 */
#include "platform/components/TPropertyDefs.h"

#include "platform/components/Exception.h"
#include "platform/components/TComponent.h"

#include <cmath>

namespace {

// Being noreturn, it lets the converters below end in a call to it without returning a value. What
// names the thing wanted, so "integer" gives the message "integer expected".
[[noreturn]] void Expected(const char* What) { throw EConvertError(QString::fromLatin1(What) + QStringLiteral(" expected")); }

qint64 AsInteger(const TStreamValue& V)
{
    if (V.Kind != TValueKind::Integer)
        Expected("integer");
    return V.Int;
}

double AsFloat(const TStreamValue& V)
{
    // A whole number may stand in the stream as an integer, so 3 is taken as 3.0. The reverse does
    // not hold: AsInteger refuses a float.
    if (V.Kind == TValueKind::Integer)
        return double(V.Int);
    if (!V.IsFloat())
        Expected("number");
    return V.Float;
}

bool AsBoolean(const TStreamValue& V)
{
    // Booleans are identifiers in the stream, not a kind of their own; the integers 0 and 1 are
    // refused.
    if (V.IsIdent("True"))
        return true;
    if (V.IsIdent("False"))
        return false;
    Expected("True or False");
}

QString AsString(const TStreamValue& V)
{
    if (!V.IsString())
        Expected("string");
    return V.Text;
}

// The value is 64 bits wide so that one pair of lookup functions serves colours and character
// sets, and so that it compares directly with the integers of a stream.
struct TNamedInt {
    const char* Name;
    qint64 Value;
};

// System colours pass through qint32 to become negative, as they are in a TColor: clWindow is
// -2147483643 here. Written as plain 0x80000005 the entry would be 2147483653 and would not match
// a TColor widened to 64 bits.
const TNamedInt ColorNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", qint32(0x80000000)}, {"clBackground", qint32(0x80000001)},
    {"clActiveCaption", qint32(0x80000002)}, {"clInactiveCaption", qint32(0x80000003)},
    {"clMenu", qint32(0x80000004)}, {"clWindow", qint32(0x80000005)}, {"clWindowFrame", qint32(0x80000006)},
    {"clMenuText", qint32(0x80000007)}, {"clWindowText", qint32(0x80000008)},
    {"clCaptionText", qint32(0x80000009)}, {"clActiveBorder", qint32(0x8000000A)},
    {"clInactiveBorder", qint32(0x8000000B)}, {"clAppWorkSpace", qint32(0x8000000C)},
    {"clHighlight", qint32(0x8000000D)}, {"clHighlightText", qint32(0x8000000E)},
    {"clBtnFace", qint32(0x8000000F)}, {"clBtnShadow", qint32(0x80000010)}, {"clGrayText", qint32(0x80000011)},
    {"clBtnText", qint32(0x80000012)}, {"clInactiveCaptionText", qint32(0x80000013)},
    {"clBtnHighlight", qint32(0x80000014)}, {"cl3DDkShadow", qint32(0x80000015)},
    {"cl3DLight", qint32(0x80000016)}, {"clInfoText", qint32(0x80000017)}, {"clInfoBk", qint32(0x80000018)},
};

const TNamedInt CharsetNames[] = {
    {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163}, {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

template <size_t N>
QString NameOf(const TNamedInt (&Table)[N], qint64 Value)
{
    // The first entry with the value wins, so a second name for the same value has to stand after
    // the one that should be written. An empty result means that the value has no name.
    for (const TNamedInt& E : Table)
        if (E.Value == Value)
            return QString::fromLatin1(E.Name);
    return QString();
}

template <size_t N>
std::optional<qint64> ValueOf(const TNamedInt (&Table)[N], const QString& Name)
{
    for (const TNamedInt& E : Table)
        if (Name.compare(QLatin1String(E.Name), Qt::CaseInsensitive) == 0)
            return E.Value;
    return std::nullopt;
}

// An integer that texts may also give by name (colours, character sets).
TStreamValue NamedInteger(qint64 V, QString (*ToIdent)(qint64))
{
    // A value without a name is still written, as a number: character set 238 becomes
    // EASTEUROPE_CHARSET, while 200 stays 200.
    const QString Ident = ToIdent(V);
    return Ident.isEmpty() ? TStreamValue::Integer(V) : TStreamValue::Ident(Ident);
}

// NamedInteger takes a pointer to a function of qint64, which ColorToIdent and CharsetToIdent are
// not, hence these two forms.
QString ColorIdent64(qint64 V) { return NameOf(ColorNames, V); }
QString CharsetIdent64(qint64 V) { return NameOf(CharsetNames, V); }

} // namespace

QString ColorToIdent(TColor Color) { return NameOf(ColorNames, Color); }
std::optional<TColor> IdentToColor(const QString& Ident)
{
    auto V = ValueOf(ColorNames, Ident);
    // The cast loses nothing, since the table's values all fit in 32 bits. An unknown name gives
    // nullopt and leaves the error to the caller.
    return V ? std::optional<TColor>(TColor(*V)) : std::nullopt;
}
QString CharsetToIdent(int Charset) { return NameOf(CharsetNames, Charset); }
std::optional<int> IdentToCharset(const QString& Ident)
{
    auto V = ValueOf(CharsetNames, Ident);
    return V ? std::optional<int>(int(*V)) : std::nullopt;
}

std::optional<TStreamValue> TPropertyDef::ValueToWrite() const
{
    // An empty StoredFn counts as stored, so only a definition that has one can be held back by
    // it.
    if (!StoredFlag || (StoredFn && !StoredFn()))
        return std::nullopt;
    // This must come before the call of Get, which Reference leaves empty; calling an empty
    // std::function throws. A reference is written as the component's name, so a null or unnamed
    // component has nothing to write.
    if (IsReference) {
        TComponent* C = GetReference ? GetReference() : nullptr;
        if (!C || C->Name().isEmpty())
            return std::nullopt;
        return TStreamValue::Ident(C->Name());
    }
    TStreamValue V = Get();
    // Equality is between stream values, not fields, so a default has to be built by the same
    // conversion as the result of Get. A definition without a default is written whatever its
    // value.
    if (DefaultValue && V == *DefaultValue)
        return std::nullopt;
    return V;
}

TPropertyDef& TPropertyDefs::Add(const QString& Name)
{
    FDefs.emplace_back();
    // The prefix is joined in at this point, so a definition keeps its full dotted name after
    // Nested has restored FPrefix. The caller still has to fill in Get, or mark the definition as
    // a reference, before ValueToWrite is used on it.
    FDefs.back().Name = FPrefix + Name;
    return FDefs.back();
}

const TPropertyDef* TPropertyDefs::Find(const QString& Name) const
{
    // Names are compared in full, with their prefix: inside a group the colour of a font is found
    // as Font.Color, not as Color. Case is ignored, and the first of two equal names wins.
    for (const TPropertyDef& D : FDefs)
        if (D.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &D;
    return nullptr;
}

TPropertyDef& TPropertyDefs::Integer(const QString& Name, std::function<qint64()> Get,
                                     std::function<void(qint64)> Set, qint64 DefaultValue)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Get] { return TStreamValue::Integer(Get()); };
    D.Set = [Set](const TStreamValue& V) { Set(AsInteger(V)); };
    D.DefaultValue = TStreamValue::Integer(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::Color(const QString& Name, TColor& Field, TColor DefaultValue)
{
    // The closures copy this pointer, so they go on reaching the field after the call has
    // returned.
    TColor* P = &Field;
    TPropertyDef& D = Add(Name);
    D.Get = [P] { return NamedInteger(*P, ColorIdent64); };
    D.Set = [P](const TStreamValue& V) {
        if (V.Kind == TValueKind::Ident) {
            auto C = IdentToColor(V.Text);
            if (!C)
                Expected("colour");
            *P = *C;
        } else {
            *P = TColor(AsInteger(V));
        }
    };
    // The default takes the same path as Get, so that a named colour is compared as an identifier
    // with an identifier.
    D.DefaultValue = NamedInteger(DefaultValue, ColorIdent64);
    return D;
}

TPropertyDef& TPropertyDefs::Enum(const QString& Name, std::function<int()> Get, std::function<void(int)> Set,
                                  const QStringList& Names, int DefaultValue)
{
    TPropertyDef& D = Add(Name);
    // The position in Names is the ordinal, so the list must follow the order of the enum. An
    // ordinal outside the list is written as a number.
    auto ToValue = [Names](int V) {
        return V >= 0 && V < Names.size() ? TStreamValue::Ident(Names[V]) : TStreamValue::Integer(V);
    };
    D.Get = [Get, ToValue] { return ToValue(Get()); };
    D.Set = [Set, Names](const TStreamValue& V) {
        // An ordinal is taken only when a name stands for it: the field's
        // type may hold no other value.
        if (V.Kind == TValueKind::Ident) {
            for (int I = 0; I < Names.size(); ++I)
                if (Names[I].compare(V.Text, Qt::CaseInsensitive) == 0)
                    return Set(I);
        } else if (V.Kind == TValueKind::Integer) {
            if (V.Int >= 0 && V.Int < Names.size())
                return Set(int(V.Int));
        } else {
            Expected("identifier");
        }
        // Reached by an unknown identifier and by an ordinal out of range; the matches above have
        // returned. The message lists the accepted names, and the text behind qPrintable lives
        // until the exception has been built from it.
        Expected(qPrintable(QStringLiteral("one of ") + Names.join(QStringLiteral(", "))));
    };
    D.DefaultValue = ToValue(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::Set(const QString& Name, std::function<qint64()> Get,
                                 std::function<void(qint64)> Set, const QStringList& Names, qint64 DefaultValue)
{
    TPropertyDef& D = Add(Name);
    auto ToValue = [Names](qint64 Bits) {
        QStringList Members;
        for (int I = 0; I < Names.size() && I < 64; ++I)
            if (Bits & (qint64(1) << I))
                Members.append(Names[I]);
        return TStreamValue::SetOf(Members);
    };
    D.Get = [Get, ToValue] { return ToValue(Get()); };
    D.Set = [Set, Names](const TStreamValue& V) {
        if (V.Kind != TValueKind::Set)
            Expected("set");
        // The bits are gathered first and handed over once, so an unknown member raises before the
        // field changes. An empty set gives 0, and a member named twice sets the same bit again.
        qint64 Bits = 0;
        for (const QString& M : V.Members) {
            int Index = -1;
            for (int I = 0; I < Names.size() && I < 64; ++I)
                if (Names[I].compare(M, Qt::CaseInsensitive) == 0)
                    Index = I;
            if (Index < 0)
                Expected(qPrintable(QStringLiteral("members of ") + Names.join(QStringLiteral(", "))));
            Bits |= qint64(1) << Index;
        }
        Set(Bits);
    };
    D.DefaultValue = ToValue(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::Boolean(const QString& Name, bool& Field, bool DefaultValue)
{
    bool* P = &Field;
    // The field form only wraps the address in two functions, so that conversion and default are
    // handled in one place; Float and String do the same.
    return Boolean(Name, [P] { return *P; }, [P](bool V) { *P = V; }, DefaultValue);
}

TPropertyDef& TPropertyDefs::Boolean(const QString& Name, std::function<bool()> Get, std::function<void(bool)> Set,
                                     bool DefaultValue)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Get] { return TStreamValue::Boolean(Get()); };
    D.Set = [Set](const TStreamValue& V) { Set(AsBoolean(V)); };
    D.DefaultValue = TStreamValue::Boolean(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::Float(const QString& Name, double& Field, double DefaultValue, TValueKind Kind)
{
    double* P = &Field;
    return Float(Name, [P] { return *P; }, [P](double V) { *P = V; }, DefaultValue, Kind);
}

TPropertyDef& TPropertyDefs::Float(const QString& Name, std::function<double()> Get, std::function<void(double)> Set,
                                   double DefaultValue, TValueKind Kind)
{
    TPropertyDef& D = Add(Name);
    // Kind is fixed by the definition and used for the default as well, so the two compare alike.
    // The kind of a value read is not kept: an integer read into the field is written back as
    // Kind.
    D.Get = [Get, Kind] { return TStreamValue::FloatValue(Get(), Kind); };
    D.Set = [Set](const TStreamValue& V) { Set(AsFloat(V)); };
    D.DefaultValue = TStreamValue::FloatValue(DefaultValue, Kind);
    return D;
}

TPropertyDef& TPropertyDefs::String(const QString& Name, QString& Field, const QString& DefaultValue)
{
    QString* P = &Field;
    return String(Name, [P] { return *P; }, [P](const QString& V) { *P = V; }, DefaultValue);
}

TPropertyDef& TPropertyDefs::String(const QString& Name, std::function<QString()> Get,
                                    std::function<void(const QString&)> Set, const QString& DefaultValue)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Get] { return TStreamValue::String(Get()); };
    D.Set = [Set](const TStreamValue& V) { Set(AsString(V)); };
    D.DefaultValue = TStreamValue::String(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::WideString(const QString& Name, QString& Field, const QString& DefaultValue)
{
    QString* P = &Field;
    TPropertyDef& D = Add(Name);
    // Marks the text as a wide string for writing. The default needs the same mark, or it would
    // differ in kind from what Get returns. Reading goes through AsString and so takes the same
    // kinds as String does.
    auto Wide = [](const QString& S) {
        TStreamValue V = TStreamValue::String(S);
        V.Kind = TValueKind::WString;
        return V;
    };
    D.Get = [P, Wide] { return Wide(*P); };
    D.Set = [P](const TStreamValue& V) { *P = AsString(V); };
    D.DefaultValue = Wide(DefaultValue);
    return D;
}

TPropertyDef& TPropertyDefs::Reference(const QString& Name, std::function<TComponent*()> Get,
                                       std::function<bool(TComponent*)> Set)
{
    TPropertyDef& D = Add(Name);
    // Get, Set and DefaultValue stay unset, so code that walks the definitions has to test
    // IsReference or the function before calling it.
    D.IsReference = true;
    D.GetReference = std::move(Get);
    D.SetReference = std::move(Set);
    return D;
}

TPropertyDef& TPropertyDefs::Event(const QString& Name, QString& MethodName)
{
    QString* P = &MethodName;
    TPropertyDef& D = Add(Name);
    D.Get = [P] { return TStreamValue::Ident(*P); };
    D.Set = [P](const TStreamValue& V) {
        if (V.Kind != TValueKind::Ident)
            Expected("method name");
        *P = V.IsIdent("nil") ? QString() : V.Text;
    };
    // Makes the empty name the default, so that an event without a handler is left out when
    // writing.
    D.DefaultValue = TStreamValue::Ident(QString());
    return D;
}

void TPropertyDefs::Nested(const QString& Name, const std::function<void(TPropertyDefs&)>& Define)
{
    // The old prefix is put back afterwards, which lets groups lie within groups: Font inside
    // Title gives names such as Title.Font.Color.
    const QString Saved = FPrefix;
    FPrefix = Saved + Name + QLatin1Char('.');
    Define(*this);
    FPrefix = Saved;
}

void TPropertyDefs::Persistent(const QString& Name, TPersistent& Object)
{
    // Capturing by reference is enough here because Nested runs the function before it returns.
    // What DefineProperties adds lands in this same list under the prefix.
    Nested(Name, [&Object](TPropertyDefs& D) { Object.DefineProperties(D); });
}

void TPropertyDefs::Font(const QString& Name, TFont& Font)
{
    TFont* F = &Font;
    Nested(Name, [F](TPropertyDefs& D) {
        // Built by hand because a character set may be a name or a number, which Integer does not
        // allow. It has no default, so the default test in ValueToWrite never drops it.
        TPropertyDef& Charset = D.Add(QStringLiteral("Charset"));
        Charset.Get = [F] { return NamedInteger(F->Charset, CharsetIdent64); };
        Charset.Set = [F](const TStreamValue& V) {
            if (V.Kind == TValueKind::Ident) {
                auto C = IdentToCharset(V.Text);
                if (!C)
                    Expected("character set");
                F->Charset = *C;
            } else {
                F->Charset = int(AsInteger(V));
            }
        };
        D.Color(QStringLiteral("Color"), F->Color).Always();
        // Goes through SetHeight so that the point size and the stored pixel height change
        // together: -13 gives (13 * 72 + 48) / 96 = 10 points.
        D.Integer(QStringLiteral("Height"), [F] { return qint64(F->Height()); },
                  [F](qint64 V) { F->SetHeight(int(V)); }).Always();
        D.String(QStringLiteral("Name"), F->Name).Always();
        D.Enum(QStringLiteral("Pitch"), F->Pitch,
               {QStringLiteral("fpDefault"), QStringLiteral("fpVariable"), QStringLiteral("fpFixed")});
        // The names follow the bits of TFontStyle, from fsBold = 1 at position 0 to fsStrikeOut =
        // 8 at position 3.
        D.Set(QStringLiteral("Style"), F->Style,
              {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
               QStringLiteral("fsStrikeOut")}).Always();
    });
}

void TPropertyDefs::Pen(const QString& Name, TPen& Pen)
{
    TPen* P = &Pen;
    Nested(Name, [P](TPropertyDefs& D) {
        // A fresh pen supplies the defaults, so a property left out when writing is one that a new
        // TPen already has. Changing the initial values in TPen therefore also changes what stored
        // definitions without these properties mean.
        const TPen New;
        D.Color(QStringLiteral("Color"), P->Color, New.Color);
        // The list order is the meaning of the number: Mode 4, the initial value, is pmCopy.
        // Inserting a name would shift those after it.
        D.Enum(QStringLiteral("Mode"), P->Mode,
               {QStringLiteral("pmBlack"), QStringLiteral("pmWhite"), QStringLiteral("pmNop"), QStringLiteral("pmNot"),
                QStringLiteral("pmCopy"), QStringLiteral("pmNotCopy"), QStringLiteral("pmMergePenNot"),
                QStringLiteral("pmMaskPenNot"), QStringLiteral("pmMergeNotPen"), QStringLiteral("pmMaskNotPen"),
                QStringLiteral("pmMerge"), QStringLiteral("pmNotMerge"), QStringLiteral("pmMask"),
                QStringLiteral("pmNotMask"), QStringLiteral("pmXor"), QStringLiteral("pmNotXor")},
               New.Mode);
        D.Enum(QStringLiteral("Style"), P->Style,
               {QStringLiteral("psSolid"), QStringLiteral("psDash"), QStringLiteral("psDot"),
                QStringLiteral("psDashDot"), QStringLiteral("psDashDotDot"), QStringLiteral("psClear"),
                QStringLiteral("psInsideFrame")},
               New.Style);
        D.Integer(QStringLiteral("Width"), P->Width, New.Width);
    });
}

void TPropertyDefs::Brush(const QString& Name, TBrush& Brush)
{
    TBrush* B = &Brush;
    Nested(Name, [B](TPropertyDefs& D) {
        const TBrush New;
        D.Color(QStringLiteral("Color"), B->Color, New.Color);
        // The names stand in the order of TBrushStyle, since Enum turns a position into the value.
        D.Enum(QStringLiteral("Style"), B->Style,
               {QStringLiteral("bsSolid"), QStringLiteral("bsClear"), QStringLiteral("bsHorizontal"),
                QStringLiteral("bsVertical"), QStringLiteral("bsFDiagonal"), QStringLiteral("bsBDiagonal"),
                QStringLiteral("bsCross"), QStringLiteral("bsDiagCross")},
               New.Style);
    });
}

TPropertyDef& TPropertyDefs::Strings(const QString& Name, QStringList& Lines)
{
    QStringList* P = &Lines;
    // The lines are a property of their own below the list's name, so Items is stored as
    // Items.Strings.
    TPropertyDef& D = Add(Name + QStringLiteral(".Strings"));
    D.Get = [P] {
        std::vector<TStreamValue> Items;
        Items.reserve(P->size());
        for (const QString& L : *P)
            Items.push_back(TStreamValue::String(L));
        return TStreamValue::ListOf(std::move(Items));
    };
    D.Set = [P](const TStreamValue& V) {
        if (V.Kind != TValueKind::List)
            Expected("list of strings");
        // The list is built aside and assigned at the end, so an item that is not a string raises
        // with the old lines untouched.
        QStringList R;
        for (const TStreamValue& I : V.Items)
            R.append(AsString(I));
        *P = R;
    };
    // Takes the place of a default: an empty list is not written.
    D.StoredFn = [P] { return !P->isEmpty(); };
    return D;
}

TPropertyDef& TPropertyDefs::Collection(const QString& Name, std::function<int()> Count,
                                        std::function<void(int)> Resize,
                                        std::function<void(int, TPropertyDefs&)> DefineItem)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Count, DefineItem] {
        std::vector<TStreamItem> Items;
        const int N = Count();
        for (int I = 0; I < N; ++I) {
            // Each item gets definitions of its own with an empty prefix, so its property names
            // are relative to the item and not to the owner of the collection.
            TPropertyDefs ItemDefs;
            DefineItem(I, ItemDefs);
            TStreamItem Item;
            for (const TPropertyDef& P : ItemDefs.Items())
                if (auto V = P.ValueToWrite())
                    Item.Properties.push_back(TStreamProperty{P.Name, std::move(*V), 0});
            Items.push_back(std::move(Item));
        }
        return TStreamValue::CollectionOf(std::move(Items));
    };
    D.Set = [Resize, DefineItem](const TStreamValue& V) {
        if (V.Kind != TValueKind::Collection)
            Expected("collection");
        // Resizing comes once and before the loop, because DefineItem needs an item at the index
        // and its definitions may hold addresses inside it, which a later resize could move.
        Resize(int(V.CollectionItems.size()));
        for (size_t I = 0; I < V.CollectionItems.size(); ++I) {
            TPropertyDefs ItemDefs;
            DefineItem(int(I), ItemDefs);
            for (const TStreamProperty& P : V.CollectionItems[I].Properties)
                if (const TPropertyDef* Def = ItemDefs.Find(P.Name); Def && Def->Set)
                    Def->Set(P.Value);
        }
    };
    // No default or StoredFn is set here, so a collection with no items is written as an empty
    // one.
    return D;
}

TPropertyDef& TPropertyDefs::DefineList(const QString& Name, std::function<std::vector<TStreamValue>()> Write,
                                        std::function<void(const std::vector<TStreamValue>&)> Read,
                                        std::function<bool()> HasData)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Write] { return TStreamValue::ListOf(Write()); };
    D.Set = [Read](const TStreamValue& V) {
        // Only the outer kind is checked; the kinds of the items are left to Read.
        if (V.Kind != TValueKind::List)
            Expected("list");
        Read(V.Items);
    };
    // HasData alone decides whether the list is written, as there is no default to compare with.
    // An empty function means that it is written even without items.
    D.StoredFn = std::move(HasData);
    return D;
}

TPropertyDef& TPropertyDefs::DefineBinary(const QString& Name, std::function<QByteArray()> Write,
                                          std::function<void(const QByteArray&)> Read, std::function<bool()> HasData)
{
    TPropertyDef& D = Add(Name);
    D.Get = [Write] { return TStreamValue::BinaryData(Write()); };
    D.Set = [Read](const TStreamValue& V) {
        if (V.Kind != TValueKind::Binary)
            Expected("binary data");
        Read(V.Bytes);
    };
    // As with DefineList, HasData decides, and ValueToWrite asks it before Write is called, so no
    // bytes are produced for data that is not stored.
    D.StoredFn = std::move(HasData);
    return D;
}

TPropertyDef& TPropertyDefs::Value(const QString& Name, std::function<TStreamValue()> Get,
                                   std::function<void(const TStreamValue&)> Set)
{
    TPropertyDef& D = Add(Name);
    // The functions are used as they are, with no check of the kind, so Set has to refuse values
    // it cannot take. Without a default, the value is written even when it is the initial one.
    D.Get = std::move(Get);
    D.Set = std::move(Set);
    return D;
}
