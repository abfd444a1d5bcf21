#pragma once
// TDateEdit: the add-on's date edit box, a line edit of at most 10
// characters that shows and reads a date in the library's short date format
// (FormatSettings().ShortDateFormat, "dd/MM/yyyy" once a report has run).
#include <QDateTime>
#include <QLineEdit>

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* AParent = nullptr);

    // Shows the date part of ADate.
    void SetDate(const QDateTime& ADate);
    // The date typed, at midnight. Raises EConvertError
    // "'<text>' is not a valid date" when the text is no date in the format.
    QDateTime Date() const;

    // What the box shows for ADate, and the date a text in it stands for
    // (both as above): a date read without a box goes the same way.
    static QString TextOf(const QDateTime& ADate);
    static QDateTime DateOf(const QString& AText);

    // The most characters the box takes.
    static constexpr int MaxLength = 10;
};
