#include "platform/report/TQRDataAccess.h"

#include "platform/components/Exception.h"
#include "platform/report/TFormatSettings.h"

namespace QRData {

TQRRecordSource& Source(TDataSet& DataSet)
{
    auto* S = dynamic_cast<TQRRecordSource*>(&DataSet);
    if (!S)
        throw EConvertError(QStringLiteral("Data set '%1' cannot be printed").arg(DataSet.Name()));
    return *S;
}

int FindField(TDataSet& DataSet, const QString& Name)
{
    TQRRecordSource& S = Source(DataSet);
    for (int i = 0; i < S.RSFieldCount(); ++i)
        if (S.RSFieldName(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FieldByName(TDataSet& DataSet, const QString& Name)
{
    const int I = FindField(DataSet, Name);
    if (I < 0)
        throw EConvertError(QStringLiteral("Field '%1' not found").arg(Name));
    return I;
}

TQRValue Value(TDataSet& DataSet, int Field)
{
    TQRRecordSource& S = Source(DataSet);
    if (S.RSIsNull(Field))
        return TQRValue();
    switch (S.RSFieldKind(Field)) {
    case TQRFieldKind::Integer:
    case TQRFieldKind::Float:
        return TQRValue::FromNumber(S.RSFloat(Field));
    case TQRFieldKind::Boolean:
        return TQRValue::FromBoolean(S.RSFloat(Field) != 0);
    case TQRFieldKind::Date:
    case TQRFieldKind::Time:
    case TQRFieldKind::DateTime:
        return TQRValue::FromText(DisplayText(DataSet, Field));
    default:
        return TQRValue::FromText(S.RSText(Field));
    }
}

QString DisplayText(TDataSet& DataSet, int Field)
{
    TQRRecordSource& S = Source(DataSet);
    if (S.RSIsNull(Field))
        return QString();
    const TFormatSettings& F = FormatSettings();
    switch (S.RSFieldKind(Field)) {
    case TQRFieldKind::Float:
        return QRFormatFloat(QString(), S.RSFloat(Field), F);
    case TQRFieldKind::Date:
        return S.RSDateTime(Field).date().toString(F.ShortDateFormat);
    case TQRFieldKind::Time:
        return S.RSDateTime(Field).time().toString(F.LongTimeFormat);
    case TQRFieldKind::DateTime: {
        const QDateTime D = S.RSDateTime(Field);
        QString T = D.date().toString(F.ShortDateFormat);
        if (D.time() != QTime(0, 0)) // a midnight stamp prints as its date alone
            T += QLatin1Char(' ') + D.time().toString(F.LongTimeFormat);
        return T;
    }
    default:
        return S.RSText(Field);
    }
}

} // namespace QRData
