#pragma once
// Text conversions of the runner's parameter prompting and conditions text:
// how an entered text becomes a parameter value and how a value is printed
// under the report's title. Locale pieces (decimal separator, short date
// format) are passed in; the runner takes them from the library's format
// settings.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The name with every "_" replaced by a blank, all other characters unchanged.
QString DisplayName(const QString& Name);

// An entered integer: optional blanks, an optional sign, decimal digits.
// Raises EConvertError "'<text>' is not a valid integer value" otherwise,
// also when the number lies outside 32 bits.
qint32 TextToInteger(const QString& Text);

// An entered floating-point number with DecimalSeparator as its separator
// (and an optional exponent). Raises EConvertError
// "'<text>' is not a valid floating point value" otherwise.
double TextToFloat(const QString& Text, QChar DecimalSeparator);

// An entered boolean: "True"/"False", "Da"/"Nu", "1"/"0", in any case and
// with surrounding blanks ignored. False when the text is none of these.
bool TextToBoolean(const QString& Text, bool& Value);

// A date given on the command line: dd/MM/yyyy (one-digit day and month
// accepted) or ISO 8601 (a date, or a date and time). Invalid when neither.
QDateTime ArgumentToDateTime(const QString& Text);

// A float in the general decimal form (up to 15 significant digits) with
// DecimalSeparator.
QString FloatToText(double Value, QChar DecimalSeparator);

// A date and time value: the date in ShortDateFormat (a QDate format), then
// a blank and the time in LongTimeFormat unless the time is exactly midnight.
QString DateTimeToText(const QDateTime& Value, const QString& ShortDateFormat,
                       const QString& LongTimeFormat = QStringLiteral("HH:mm:ss"));

// The conditions text printed under the title: for each entry, in order,
// its name exactly as given, a blank, its value text, then ",  " (after the
// last entry as well). Empty when there are no entries.
QString ConditionsText(const QList<QPair<QString, QString>>& NamesAndValues);
