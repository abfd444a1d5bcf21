/*
 * Converts between dates and the box's text in two static functions, to which SetDate and Date
 * delegate. Both look up the short date format at each call, so text written under one format may
 * not read back under another.
 */
#include "runner/TDateEdit.h"

#include "platform/components/Exception.h"
#include "platform/report/TFormatSettings.h"

TDateEdit::TDateEdit(QWidget* AParent) : QLineEdit(AParent) { setMaxLength(MaxLength); }

void TDateEdit::SetDate(const QDateTime& ADate) { setText(TextOf(ADate)); }

QDateTime TDateEdit::Date() const { return DateOf(text()); }

QString TDateEdit::TextOf(const QDateTime& ADate)
{
    // The box cuts what is longer than it takes.
    return ADate.date().toString(FormatSettings().ShortDateFormat).left(MaxLength);
}

QDateTime TDateEdit::DateOf(const QString& AText)
{
    const QString Format = FormatSettings().ShortDateFormat;
    QDate Day = QDate::fromString(AText.trimmed(), Format);
    if (!Day.isValid()) {
        // One-digit days and months typed by hand ("1/2/2024") read too.
        QString Loose = Format;
        // "dd/MM/yyyy" becomes "d/M/yyyy", which takes one or two digits.
        Loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        Day = QDate::fromString(AText.trimmed(), Loose);
    }
    // Empty text fails both attempts and ends here too.
    if (!Day.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AText));
    return QDateTime(Day, QTime(0, 0));
}
