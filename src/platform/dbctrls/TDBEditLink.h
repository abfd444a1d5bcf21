#pragma once
// TDBEditLink: binds a QLineEdit to a field of the current record of a data
// source's data set, as a data-aware edit box does.
//
//  - The box shows the field's text of the current record, again after every
//    move and change; it is empty and read-only while the data set is closed
//    or empty-and-browsing is impossible. A string field limits the box to
//    its Size.
//  - Typing puts the data set into edit (a data set that cannot be edited
//    refuses, and the box shows the stored text again).
//  - Leaving the box (focus out, or UpdateRecord) writes the text into the
//    field. When the text does not convert (a width that is not a small
//    integer) the field's error goes to OnError, the focus goes back to the
//    box and the record stays in edit; OnExit then does not run.
//
// OnEnter runs when the box gets the focus, OnExit after a successful leave:
// the form's own handlers (DBEnter, DBExit). The link belongs to the edit
// box (its QObject parent) and leaves the data source when freed.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Exception;
class QLineEdit;
class TDataSource;
class TField;

class TDBEditLink : public QObject {
    Q_OBJECT
public:
    TDBEditLink(QLineEdit* AEdit, TDataSource* ASource, const QString& AFieldName);
    ~TDBEditLink() override;

    TField* Field() const;
    // Writes the box's text into the field when it was typed in; raises the
    // field's conversion error.
    void UpdateRecord();
    // Shows the field's current text (drops what was typed).
    void Reset();

    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(const Exception&)> OnError;
    // The message of the last error handed to OnError (also without a handler).
    const QString& LastError() const { return FLastError; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Show();

    QPointer<QLineEdit> FEdit;
    TDataSource* FSource;
    QString FFieldName;
    int FListener = 0;
    bool FModified = false; // typed since the last show
    bool FShowing = false;
    QString FLastError;
};
