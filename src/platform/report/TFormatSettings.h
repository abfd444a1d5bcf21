#pragma once
// The number and date formats the report engine prints with: the decimal and
// thousands separators of masks such as "#,##0.00" and the short date format
// of date fields. One record for the library, taken from the system's locale
// at start; the runner sets ShortDateFormat for the rest of the library's life
// and tests set whatever they check.
#include <QChar>
#include <QDate>
#include <QString>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy"); // QDate::toString pattern
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");    // QTime::toString pattern

    // The separators of the system's locale, the default date and time formats.
    static TFormatSettings FromSystemLocale();
};

// The library's record (created from the system's locale on first use).
TFormatSettings& FormatSettings();

// Value formatted by Mask: sections "positive;negative;zero", "0" a digit
// always shown, "#" a digit shown when significant, "." the decimal point
// and "," anywhere in the integer part asking for thousands separators, both
// printed with Settings' separators; text in quotes and other characters
// before the first or after the last placeholder are copied. An empty mask
// gives the shortest text of up to 15 significant digits.
QString QRFormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings = FormatSettings());

// ADate.toString(Format): the same text, written straight for formats of
// "dd", "MM", "yyyy" and signs between them.
QString QRFormatDate(const QDate& ADate, const QString& Format);
