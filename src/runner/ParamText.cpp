/*
 * Free functions that turn entered text into parameter values and values back into text, sharing
 * no state with one another. The number readers match the whole text against a pattern before
 * converting it and throw on failure. The boolean and date readers signal failure through their
 * result instead, so their callers have to test it.
 */
#include "runner/ParamText.h"

#include "platform/components/Exception.h"

#include <QRegularExpression>

#include <cmath>

QString DisplayName(const QString& Name)
{
    QString Result = Name;
    Result.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Result;
}

qint32 TextToInteger(const QString& Text)
{
    static const QRegularExpression Pattern(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool Ok = false;
    qint64 Value = 0;
    // The conversion goes through 64 bits so that the range test below can see an overflow:
    // 2147483648 converts and is then refused. A number too long even for 64 bits leaves Ok false.
    if (Pattern.match(Text).hasMatch())
        Value = Text.trimmed().toLongLong(&Ok);
    if (!Ok || Value < INT32_MIN || Value > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return qint32(Value);
}

double TextToFloat(const QString& Text, QChar DecimalSeparator)
{
    // Only the locale's separator counts; a "." typed on a comma locale is
    // refused rather than read as something else.
    const QString Sep = QRegularExpression::escape(QString(DecimalSeparator));
    // Sep is escaped because a bare "." would match any character. With a comma as separator "5,",
    // ",5" and "1,5e3" pass, while a lone "," does not.
    const QRegularExpression Pattern(
        QStringLiteral("^\\s*[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?\\s*$").arg(Sep));
    bool Ok = false;
    double Value = 0;
    if (Pattern.match(Text).hasMatch()) {
        QString C = Text.trimmed();
        C.replace(DecimalSeparator, QLatin1Char('.'));
        Value = C.toDouble(&Ok);
    }
    if (!Ok || !std::isfinite(Value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return Value;
}

bool TextToBoolean(const QString& Text, bool& Value)
{
    const QString T = Text.trimmed();
    for (const char* Yes : {"True", "Da", "1"})
        if (T.compare(QLatin1String(Yes), Qt::CaseInsensitive) == 0) {
            Value = true;
            return true;
        }
    for (const char* No : {"False", "Nu", "0"})
        if (T.compare(QLatin1String(No), Qt::CaseInsensitive) == 0) {
            Value = false;
            return true;
        }
    // Value keeps what the caller had in it.
    return false;
}

QDateTime ArgumentToDateTime(const QString& Text)
{
    const QString T = Text.trimmed();
    const QDate Day = QDate::fromString(T, QStringLiteral("d/M/yyyy"));
    if (Day.isValid())
        return QDateTime(Day, QTime(0, 0));
    const QDate IsoDay = QDate::fromString(T, Qt::ISODate);
    // The ISO reader also finds a day at the front of "2024-05-01T10:30"; the length test leaves
    // such a text to the next step, which keeps its time.
    if (IsoDay.isValid() && T.size() == 10)
        return QDateTime(IsoDay, QTime(0, 0));
    QDateTime Moment = QDateTime::fromString(T, Qt::ISODateWithMs);
    // A moment given with "Z" or an offset is converted to local time, which can change its day.
    if (Moment.isValid() && T.contains(QLatin1Char('T')))
        return Moment.toLocalTime();
    return {};
}

QString FloatToText(double Value, QChar DecimalSeparator)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    QString Text = QString::number(Value, 'g', 15);
    Text.replace(QLatin1Char('.'), DecimalSeparator);
    return Text;
}

QString DateTimeToText(const QDateTime& Value, const QString& ShortDateFormat, const QString& LongTimeFormat)
{
    QString Text = Value.date().toString(ShortDateFormat);
    const QTime Time = Value.time();
    if (Time != QTime(0, 0))
        Text += QLatin1Char(' ') + Time.toString(LongTimeFormat);
    return Text;
}

QString ConditionsText(const QList<QPair<QString, QString>>& NamesAndValues)
{
    QString Text;
    for (const auto& E : NamesAndValues)
        Text += E.first + QLatin1Char(' ') + E.second + QStringLiteral(",  ");
    return Text;
}
