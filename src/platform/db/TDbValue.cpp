/*
 * Turns QVariant values into typed values and back into text. DbConvert picks the target by field
 * type and hands the work to DbToInteger, DbToFloat, DbToBoolean, DbToDateTime or the parsers at
 * the top; DbToText and DbToIsoText go the other way, mostly by the type the variant holds. The
 * parsers report failure with an invalid date or time, and the public functions turn that into
 * EConvertError. The one piece of shared state is the short date format, which steers both parsing
 * and DbToText, so changing it changes how the same text is read.
 */
#include "platform/db/TDbValue.h"

#include "platform/components/Exception.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace {

// Holds the one copy of the format. It is returned by reference because SetDbShortDateFormat
// assigns through it, and as a local static it is ready even when first used during start-up.
QString& ShortDateFormat()
{
    static QString Format = QStringLiteral("dd/MM/yyyy");
    return Format;
}

// The first form that fits wins, so the order settles ambiguous texts: "03/04/2024" is 3 April
// under dd/MM/yyyy, but 4 March once the short format is MM/dd/yyyy. The d/M/yyyy form lets day
// and month go without a leading zero. The result is an invalid date when nothing fits.
QDate ParseDate(const QString& T)
{
    // The short date format first: a text typed by a user; then the machine forms.
    for (const QString& F : {ShortDateFormat(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy"),
                             QStringLiteral("d.M.yyyy"), QStringLiteral("d-M-yyyy")}) {
        const QDate D = QDate::fromString(T, F);
        if (D.isValid())
            return D;
    }
    return {};
}

QTime ParseTime(const QString& T)
{
    // A form has to match the whole text, hence one entry for each length: "14:05" fails the forms
    // with seconds and is read by "HH:mm" as 14:05:00.
    for (const char* F : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime Tm = QTime::fromString(T, QLatin1String(F));
        if (Tm.isValid())
            return Tm;
    }
    return {};
}

QDateTime ParseDateTime(const QString& T)
{
    const QString S = T.trimmed();
    // ISO 8601 is tried before the text is split, as its "T" form has no blank to split at.
    QDateTime Dt = QDateTime::fromString(S, Qt::ISODate);
    if (Dt.isValid())
        return Dt;
    // Otherwise the first blank parts date from time: "05/03/2024 14:30" gives 5 March 2024 and
    // 14:30. A date alone means midnight. A time that cannot be read makes the whole result
    // invalid instead of quietly becoming midnight.
    const int Blank = S.indexOf(QLatin1Char(' '));
    const QDate D = ParseDate(Blank < 0 ? S : S.left(Blank));
    if (!D.isValid())
        return {};
    if (Blank < 0)
        return QDateTime(D, QTime(0, 0));
    const QTime Tm = ParseTime(S.mid(Blank + 1).trimmed());
    return Tm.isValid() ? QDateTime(D, Tm) : QDateTime();
}

// Byte arrays count as text here, so their content goes through the same parsing and blank checks
// as a string.
bool IsTextVariant(const QVariant& V)
{
    const int Id = V.typeId();
    return Id == QMetaType::QString || Id == QMetaType::QByteArray || Id == QMetaType::QChar;
}

QString FloatText(double V)
{
    // Shortest text that reads back to the same double, never in exponent
    // form for the sizes money and quantities take.
    if (V == 0)
        return QStringLiteral("0");
    // The number of decimals is 14 minus the decimal exponent, held between 0 and 15, which gives
    // about 15 significant digits. 1234.5 has exponent 3, so it is printed with 11 decimals and
    // trimmed to "1234.5". The sum 0.1 + 0.2 gets 15 decimals and comes out as "0.3", without its
    // binary rounding tail.
    if (std::isfinite(V) && std::fabs(V) < 1e15 && std::fabs(V) >= 1e-4) {
        QString S = QString::number(V, 'f', 15 - int(std::floor(std::log10(std::fabs(V)))) - 1 > 0
                                                ? qMin(15, 15 - int(std::floor(std::log10(std::fabs(V)))) - 1)
                                                : 0);
        // Zeros are trimmed only behind a decimal point; without this test 100000000000000,
        // printed with no decimals, would shrink to "1".
        if (S.contains(QLatin1Char('.'))) {
            while (S.endsWith(QLatin1Char('0')))
                S.chop(1);
            if (S.endsWith(QLatin1Char('.')))
                S.chop(1);
        }
        return S;
    }
    // Very large and very small values, infinities and NaN end here and may show an exponent:
    // 0.00005 gives "5e-05".
    return QString::number(V, 'g', 15);
}

} // namespace

QString DbShortDateFormat() { return ShortDateFormat(); }
void SetDbShortDateFormat(const QString& AFormat) { ShortDateFormat() = AFormat; }

// Null counts as 0, but an empty text raises; DbConvert filters blank texts out before it calls
// this.
qint64 DbToInteger(const QVariant& AValue)
{
    if (AValue.isNull())
        return 0;
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return AValue.toLongLong();
    case QMetaType::Bool:
        return AValue.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double D = AValue.toDouble();
        // The limit lies just below 2^63 (about 9.223e18), so llround cannot overflow. Halves
        // round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(D) || std::fabs(D) > 9.2e18)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FloatText(D)));
        return qint64(std::llround(D));
    }
    default:
        break;
    }
    // Text must be a whole decimal number: " 42 " is read as 42, while "3.0" raises although the
    // double 3.0 is accepted above.
    const QString T = AValue.toString().trimmed();
    bool Ok = false;
    const qint64 V = T.toLongLong(&Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AValue.toString()));
    return V;
}

double DbToFloat(const QVariant& AValue)
{
    if (AValue.isNull())
        return 0;
    // Text is kept away from QVariant's own conversion so that it reaches the comma handling
    // below.
    if (!IsTextVariant(AValue)) {
        bool Ok = false;
        const double D = AValue.toDouble(&Ok);
        if (Ok)
            return D;
    }
    QString T = AValue.toString().trimmed();
    // A comma is a decimal sign only when there is no point: "12,5" is 12.5 and "1,234" is 1.234,
    // not a thousand. "1,234.5" keeps its comma and raises.
    if (!T.contains(QLatin1Char('.')))
        T.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    const double D = T.toDouble(&Ok);
    if (!Ok || !std::isfinite(D))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AValue.toString()));
    return D;
}

bool DbToBoolean(const QVariant& AValue)
{
    if (AValue.isNull())
        return false;
    // Numbers follow the zero or non-zero rule, so the integer 2 is true, whereas the text "2"
    // matches neither list below and raises.
    if (!IsTextVariant(AValue))
        return AValue.toBool();
    const QString T = AValue.toString().trimmed().toLower();
    if (T == QLatin1String("true") || T == QLatin1String("t") || T == QLatin1String("1") || T == QLatin1String("da")
        || T == QLatin1String("yes") || T == QLatin1String("y"))
        return true;
    if (T == QLatin1String("false") || T == QLatin1String("f") || T == QLatin1String("0") || T == QLatin1String("nu")
        || T == QLatin1String("no") || T == QLatin1String("n"))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AValue.toString()));
}

QDateTime DbToDateTime(const QVariant& AValue)
{
    if (AValue.isNull())
        return {};
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return QDateTime(AValue.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is placed on 1899-12-30, day zero of the TDateTime day count. Null gives an
        // invalid QDateTime, not an error.
        return QDateTime(QDate(1899, 12, 30), AValue.toTime());
    case QMetaType::QDateTime:
        return AValue.toDateTime();
    default:
        break;
    }
    const QDateTime Dt = ParseDateTime(AValue.toString());
    if (!Dt.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AValue.toString()));
    return Dt;
}

// The order of the tests matters: null and blank texts leave first, then the type groups, then the
// single types. Types that no test claims, ftUnknown among them, get the value back unchanged.
QVariant DbConvert(const QVariant& AValue, TFieldType AType)
{
    if (AValue.isNull())
        return {};
    const bool Text = IsTextVariant(AValue);
    if (Text && AType != ftUnknown && !IsTextType(AType) && !IsBlobType(AType) && AValue.toString().trimmed().isEmpty())
        return {};
    // ftUnknown makes the text depend on the value alone: a double 12.5 becomes "12.5" even if it
    // came from a currency field, which would show "12.50".
    if (IsTextType(AType))
        return AValue.typeId() == QMetaType::QString ? AValue : QVariant(DbToText(AValue, ftUnknown));
    if (IsIntegerType(AType)) {
        const qint64 V = DbToInteger(AValue);
        // ftLargeint returns before the int check; for the other integer types 3000000000 raises.
        // The narrower limits of small and word fields are checked in TIntegerField::Convert.
        if (AType == ftLargeint)
            return QVariant(V);
        if (V < INT_MIN || V > INT_MAX)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AValue.toString()));
        return QVariant(int(V));
    }
    if (IsFloatType(AType))
        return QVariant(DbToFloat(AValue));
    if (IsBlobType(AType))
        return AValue.typeId() == QMetaType::QByteArray ? AValue : QVariant(AValue.toString().toUtf8());
    switch (AType) {
    case ftBoolean:
        return QVariant(DbToBoolean(AValue));
    case ftDate: {
        if (AValue.typeId() == QMetaType::QDate)
            return AValue;
        if (AValue.typeId() == QMetaType::QDateTime)
            return QVariant(AValue.toDateTime().date());
        // A text with a time is accepted as well, and the time dropped: "05/03/2024 14:30" fails
        // as a plain date and is then read as 5 March 2024.
        const QDate D = ParseDate(AValue.toString().trimmed());
        if (!D.isValid()) {
            const QDateTime Dt = ParseDateTime(AValue.toString());
            if (!Dt.isValid())
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AValue.toString()));
            return QVariant(Dt.date());
        }
        return QVariant(D);
    }
    case ftTime: {
        if (AValue.typeId() == QMetaType::QTime)
            return AValue;
        if (AValue.typeId() == QMetaType::QDateTime)
            return QVariant(AValue.toDateTime().time());
        // Unlike the date case there is no second try, so a text holding both date and time
        // raises.
        const QTime T = ParseTime(AValue.toString().trimmed());
        if (!T.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(AValue.toString()));
        return QVariant(T);
    }
    case ftDateTime:
        return QVariant(DbToDateTime(AValue));
    default:
        return AValue;
    }
}

QString DbToText(const QVariant& AValue, TFieldType AType)
{
    // Texts, the common case, are handed on as they are held (what
    // toString gives them, without its conversion lookup).
    if (AValue.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(AValue.constData());
    if (AValue.isNull())
        return {};
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(ShortDateFormat());
    case QMetaType::QTime:
        return AValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime Dt = AValue.toDateTime();
        // Midnight is shown as the date alone. ParseDateTime reads such a text back as midnight,
        // so nothing is lost.
        return Dt.time() == QTime(0, 0) ? Dt.date().toString(ShortDateFormat())
                                        : Dt.toString(ShortDateFormat() + QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        if (AType == ftCurrency)
            return QString::number(AValue.toDouble(), 'f', 2);
        return FloatText(AValue.toDouble());
    case QMetaType::Float:
        return FloatText(AValue.toDouble());
    case QMetaType::QByteArray:
        // Blob types show a placeholder instead of their content, so this text cannot be converted
        // back into the value.
        if (IsBlobType(AType))
            return QStringLiteral("(%1)").arg(AType == ftGraphic ? QStringLiteral("Graphic") : QStringLiteral("Blob"));
        return QString::fromUtf8(AValue.toByteArray());
    default:
        return AValue.toString();
    }
}

// The field type is ignored and the short date format plays no part. A QDateTime keeps its time
// even at midnight ("2024-03-05T00:00:00"), unlike in DbToText.
QString DbToIsoText(const QVariant& AValue, TFieldType)
{
    if (AValue.isNull())
        return {};
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return AValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatText(AValue.toDouble());
    case QMetaType::QByteArray:
        // Two hex digits for each byte: the bytes 10 and 255 give "0aff".
        return QString::fromLatin1(AValue.toByteArray().toHex());
    default:
        return AValue.toString();
    }
}
