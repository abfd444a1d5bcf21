#include "platform/report/TQRDataAccess.h"

#include "platform/report/TFormatSettings.h"

namespace QRData {

bool IsNumeric(const TField& Field) { return IsIntegerType(Field.DataType()) || IsFloatType(Field.DataType()); }

TQRValue Value(const TField& Field)
{
    if (Field.IsNull())
        return TQRValue();
    if (IsNumeric(Field))
        return TQRValue::FromNumber(Field.AsFloat());
    switch (Field.DataType()) {
    case ftBoolean: return TQRValue::FromBoolean(Field.AsBoolean());
    case ftDate:
    case ftTime:
    case ftDateTime: return TQRValue::FromText(DisplayText(Field));
    default: return TQRValue::FromText(Field.AsString());
    }
}

QString DisplayText(const TField& Field)
{
    if (Field.IsNull())
        return QString();
    const TFormatSettings& F = FormatSettings();
    switch (Field.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QRFormatFloat(QString(), Field.AsFloat(), F);
    // Dates and times are taken as they are held: making a local QDateTime
    // of each asks the C library for the time zone, which reads its file
    // again and again.
    case ftDate: {
        const QVariant V = Field.Value();
        return (V.typeId() == QMetaType::QDate ? V.toDate() : Field.AsDateTime().date()).toString(F.ShortDateFormat);
    }
    case ftTime: {
        const QVariant V = Field.Value();
        return (V.typeId() == QMetaType::QTime ? V.toTime() : Field.AsDateTime().time()).toString(F.LongTimeFormat);
    }
    case ftDateTime: {
        const QDateTime D = Field.AsDateTime();
        QString T = D.date().toString(F.ShortDateFormat);
        if (D.time() != QTime(0, 0)) // a midnight stamp prints as its date alone
            T += QLatin1Char(' ') + D.time().toString(F.LongTimeFormat);
        return T;
    }
    default:
        return Field.DisplayText();
    }
}

} // namespace QRData
