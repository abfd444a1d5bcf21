/*
 * Implements the field as a thin view on its data set: it stores its description, while values are
 * fetched from and passed to the data set on each access. The typed readers run the fetched value
 * through the TDbValue conversions, and Convert and TextOf are the points where a kind puts in its
 * own rules. Create maps a field type to the class that handles it.
 */
#include "platform/db/TField.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDbValue.h"

#include "platform/components/TPropertyDefs.h"

TField::TField(TComponent* AOwner, TFieldType AType) : TComponent(AOwner), FDataType(AType) {}

TField::~TField()
{
    // Leaves the data set first, so that its field list does not keep a pointer to a destroyed
    // field.
    if (FDataSet)
        FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    // The old data set is left before the new one is joined, so the field is never in two lists;
    // null only detaches. FDataSet is not assigned here: that is left to the data set, a friend of
    // this class.
    if (FDataSet)
        FDataSet->RemoveField(this);
    if (ADataSet)
        ADataSet->AddField(this);
}

int TField::Index() const { return FDataSet ? int(FDataSet->Fields().List().indexOf(const_cast<TField*>(this))) : -1; }

QVariant TField::Value() const
{
    // The As... readers, IsNull and DisplayText all come through here, so they raise as well when
    // there is no data set.
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    return FDataSet->FieldValue(this);
}

void TField::SetValue(const QVariant& AValue)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    FDataSet->SetFieldValue(this, AValue);
}

// A null value reads as 0, 0.0, an invalid date or False in these four; only IsNull tells it from
// a real zero.
qint64 TField::AsInteger() const { return DbToInteger(Value()); }
double TField::AsFloat() const { return DbToFloat(Value()); }
QDateTime TField::AsDateTime() const { return DbToDateTime(Value()); }
bool TField::AsBoolean() const { return DbToBoolean(Value()); }

QString TField::TextOf(const QVariant& AValue) const { return DbToText(AValue, FDataType); }

QVariant TField::Convert(const QVariant& AValue) const { return DbConvert(AValue, FDataType); }

void TField::CheckRange(qint64 AValue, qint64 AMin, qint64 AMax) const
{
    // Both bounds are allowed: a TSmallintField takes 32767 and raises on 32768.
    if (AValue < AMin || AValue > AMax)
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                 .arg(AValue)
                                 .arg(FFieldName)
                                 .arg(AMin)
                                 .arg(AMax));
}

QVariant TStringField::Convert(const QVariant& AValue) const
{
    // Converting comes first, so numbers are cut as text too: with Size 3, 12345 is stored as
    // "123" without an error. Size 0 means no limit.
    QVariant V = TField::Convert(AValue);
    if (!V.isNull() && Size() > 0 && V.toString().size() > Size())
        V = V.toString().left(Size());
    return V;
}

QVariant TIntegerField::Convert(const QVariant& AValue) const
{
    // The base Convert is not used, as its int check would raise EConvertError before CheckRange
    // could name the field and its range. Blank text must therefore be caught here, because
    // DbToInteger raises on it.
    if (AValue.isNull() || (AValue.typeId() == QMetaType::QString && AValue.toString().trimmed().isEmpty()))
        return {};
    const qint64 V = DbToInteger(AValue);
    CheckRange(V, MinValue(), MaxValue());
    // The cast loses nothing: every kind but ftLargeint has bounds within int.
    return DataType() == ftLargeint ? QVariant(V) : QVariant(int(V));
}

QString TMemoField::TextOf(const QVariant& AValue) const
{
    // Goes around DbToText, which would show a placeholder for the bytes of a blob type.
    return AValue.typeId() == QMetaType::QByteArray ? QString::fromUtf8(AValue.toByteArray()) : AValue.toString();
}

TField* TField::Create(TFieldType AType, TComponent* AOwner)
{
    TField* F = nullptr;
    switch (AType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: F = new TStringField(AOwner); break;
    case ftSmallint: F = new TSmallintField(AOwner); break;
    case ftInteger: F = new TIntegerField(AOwner); break;
    case ftWord: F = new TWordField(AOwner); break;
    case ftAutoInc: F = new TAutoIncField(AOwner); break;
    case ftLargeint: F = new TLargeintField(AOwner); break;
    case ftFloat: F = new TFloatField(AOwner); break;
    case ftCurrency: F = new TCurrencyField(AOwner); break;
    case ftBCD: F = new TBCDField(AOwner); break;
    case ftBoolean: F = new TBooleanField(AOwner); break;
    case ftDate: F = new TDateField(AOwner); break;
    case ftTime: F = new TTimeField(AOwner); break;
    case ftDateTime: F = new TDateTimeField(AOwner); break;
    case ftMemo:
    case ftFmtMemo: F = new TMemoField(AOwner); break;
    case ftGraphic: F = new TGraphicField(AOwner); break;
    case ftBytes:
    case ftVarBytes: F = new TBytesField(AOwner); break;
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: F = new TBlobField(AOwner); break;
    default: F = new TField(AOwner, AType); break;
    }
    // Some classes serve several types and their constructor sets just one: a TStringField made
    // for ftWideString would otherwise stay ftString.
    F->SetDataType(AType);
    // The string kinds keep the 20 set by their constructor; the others start with no size.
    if (AType != ftString && AType != ftFixedChar && AType != ftWideString)
        F->SetSize(0);
    return F;
}

void TField::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    // Streams the stored label, not DisplayLabel(), so a label that merely falls back to the field
    // name stays empty.
    Defs.String("DisplayLabel", FDisplayLabel);
    Defs.Integer("DisplayWidth", FDisplayWidth);
    Defs.String("FieldName", FFieldName);
    Defs.Boolean("ReadOnly", FReadOnly);
    Defs.Boolean("Required", FRequired);
    Defs.Boolean("Visible", FVisible, true);
    // Only the kinds whose size is theirs to choose write it.
    Defs.Integer("Size", FSize, FDataType == ftString ? 20 : 0)
        .Stored([this] { return FDataType == ftString || FDataType == ftBytes || FDataType == ftVarBytes
                                || FDataType == ftBCD || FDataType == ftMemo || FDataType == ftBlob
                                || FDataType == ftGraphic || FDataType == ftFmtMemo; });
}
