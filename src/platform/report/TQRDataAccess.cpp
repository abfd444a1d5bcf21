#include "platform/report/TQRDataAccess.h"

#include "platform/db/TDbValue.h"
#include "platform/report/TFormatSettings.h"

namespace QRData {

bool IsNumeric(const TField& Field) { return IsIntegerType(Field.DataType()) || IsFloatType(Field.DataType()); }

TQRValue Value(const TField& Field)
{
    // The record's value is fetched once; the conversions below are those
    // of the field's own As... accessors.
    const QVariant V = Field.Value();
    if (V.isNull())
        return TQRValue();
    if (IsNumeric(Field))
        return TQRValue::FromNumber(DbToFloat(V));
    switch (Field.DataType()) {
    case ftBoolean: return TQRValue::FromBoolean(DbToBoolean(V));
    case ftDate:
    case ftTime:
    case ftDateTime: return TQRValue::FromText(DisplayText(Field, V));
    default: return TQRValue::FromText(Field.TextOf(V));
    }
}

QString DisplayText(const TField& Field) { return DisplayText(Field, Field.Value()); }

QString DisplayText(const TField& Field, const QVariant& V)
{
    if (V.isNull())
        return QString();
    switch (Field.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QRFormatFloat(QString(), DbToFloat(V), FormatSettings());
    // Dates and times are taken as they are held: making a local QDateTime
    // of each asks the C library for the time zone, which reads its file
    // again and again.
    case ftDate:
        return QRFormatDate(V.typeId() == QMetaType::QDate ? V.toDate() : DbToDateTime(V).date(), FormatSettings().ShortDateFormat);
    case ftTime:
        return (V.typeId() == QMetaType::QTime ? V.toTime() : DbToDateTime(V).time()).toString(FormatSettings().LongTimeFormat);
    case ftDateTime: {
        const TFormatSettings& F = FormatSettings();
        const QDateTime D = DbToDateTime(V);
        QString T = QRFormatDate(D.date(), F.ShortDateFormat);
        if (D.time() != QTime(0, 0)) // a midnight stamp prints as its date alone
            T += QLatin1Char(' ') + D.time().toString(F.LongTimeFormat);
        return T;
    }
    default:
        return Field.TextOf(V);
    }
}

} // namespace QRData
