#include "runner/TDateEdit.h"

#include "platform/components/Exception.h"
#include "platform/report/TFormatSettings.h"

TDateEdit::TDateEdit(QWidget* AParent) : QLineEdit(AParent) { setMaxLength(10); }

void TDateEdit::SetDate(const QDateTime& ADate)
{
    setText(ADate.date().toString(FormatSettings().ShortDateFormat));
}

QDateTime TDateEdit::Date() const
{
    const QString Format = FormatSettings().ShortDateFormat;
    QDate Day = QDate::fromString(text().trimmed(), Format);
    if (!Day.isValid()) {
        // One-digit days and months typed by hand ("1/2/2024") read too.
        QString Loose = Format;
        Loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        Day = QDate::fromString(text().trimmed(), Loose);
    }
    if (!Day.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text()));
    return QDateTime(Day, QTime(0, 0));
}
