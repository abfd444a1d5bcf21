/*
 * Builds and compares the values that make up a component tree. Each factory starts from a default
 * TStreamValue, sets Kind and fills the one field that belongs to that kind, leaving the others
 * empty or zero. The comparisons rely on this pairing: they choose the field to look at by Kind
 * alone, and recurse through lists, collection items and child objects.
 */
#include "platform/components/TStreamObject.h"

bool TStreamItem::operator==(const TStreamItem& O) const { return Index == O.Index && Properties == O.Properties; }

TStreamValue TStreamValue::Integer(qint64 V)
{
    TStreamValue R;
    R.Kind = TValueKind::Integer;
    R.Int = V;
    return R;
}

TStreamValue TStreamValue::FloatValue(double V, TValueKind Kind)
{
    TStreamValue R;
    R.Kind = Kind;
    R.Float = V;
    return R;
}

TStreamValue TStreamValue::Ident(const QString& V)
{
    TStreamValue R;
    R.Kind = TValueKind::Ident;
    R.Text = V;
    return R;
}

TStreamValue TStreamValue::Boolean(bool V) { return Ident(V ? QStringLiteral("True") : QStringLiteral("False")); }

TStreamValue TStreamValue::String(const QString& V)
{
    TStreamValue R;
    R.Kind = TValueKind::String;
    // One character above 255 decides for the whole string: 'abc' is String, but with a character
    // of code 321 added it is WString.
    for (QChar C : V)
        if (C.unicode() > 255) {
            R.Kind = TValueKind::WString;
            break;
        }
    R.Text = V;
    return R;
}

TStreamValue TStreamValue::SetOf(const QStringList& V)
{
    TStreamValue R;
    R.Kind = TValueKind::Set;
    R.Members = V;
    return R;
}

TStreamValue TStreamValue::ListOf(std::vector<TStreamValue> V)
{
    TStreamValue R;
    R.Kind = TValueKind::List;
    R.Items = std::move(V);
    return R;
}

TStreamValue TStreamValue::BinaryData(const QByteArray& V)
{
    TStreamValue R;
    R.Kind = TValueKind::Binary;
    R.Bytes = V;
    return R;
}

TStreamValue TStreamValue::CollectionOf(std::vector<TStreamItem> V)
{
    TStreamValue R;
    R.Kind = TValueKind::Collection;
    R.CollectionItems = std::move(V);
    return R;
}

bool TStreamValue::IsFloat() const
{
    return Kind == TValueKind::Extended || Kind == TValueKind::Single || Kind == TValueKind::Currency
        || Kind == TValueKind::Date;
}

bool TStreamValue::IsIdent(const char* Name) const
{
    return Kind == TValueKind::Ident && Text.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

bool TStreamValue::operator==(const TStreamValue& O) const
{
    // The kind counts, so Integer 5 and Extended 5 differ, and so do an Ident and a String of the
    // same text.
    if (Kind != O.Kind)
        return false;
    switch (Kind) {
    case TValueKind::Integer: return Int == O.Int;
    case TValueKind::Extended:
    case TValueKind::Single:
    case TValueKind::Currency:
    case TValueKind::Date: return Float == O.Float;
    case TValueKind::Ident:
    case TValueKind::String:
    case TValueKind::WString: return Text == O.Text;
    case TValueKind::Set: return Members == O.Members;
    case TValueKind::List: return Items == O.Items;
    case TValueKind::Binary: return Bytes == O.Bytes;
    case TValueKind::Collection: return CollectionItems == O.CollectionItems;
    }
    return false;
}

const TStreamProperty* TStreamObject::FindProperty(const QString& AName) const
{
    // The first match wins when a name occurs twice. The pointer leads into Properties and holds
    // until that vector changes.
    for (const TStreamProperty& P : Properties)
        if (P.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &P;
    return nullptr;
}

bool TStreamObject::operator==(const TStreamObject& O) const
{
    // Line is left out, so a tree read from text can equal one made in memory. Names must match in
    // case here, unlike in FindProperty.
    return Start == O.Start && Name == O.Name && ClassName == O.ClassName && Position == O.Position
        && Properties == O.Properties && Children == O.Children;
}
