#pragma once
// Unit Datedlg: the date entry form TSelDateDlg and SelectDate, with which
// the runner asks for a date parameter.
//
// TSelDateDlg: a dialog with a system menu only, centred on the screen,
// client area 240 x 118, "MS Sans Serif" 10 point. Bevel1 frames Label1
// ("&Specificati data:") and DateEdit (a TDateEdit); OKBtn closes it with
// mrOk, CancelBtn ("Renunta") with mrCancel. The widgets carry their names
// as objectName.
#include "platform/ui/TForm.h"

#include <QDateTime>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class TDateEdit;

class TSelDateDlg : public TForm {
    Q_OBJECT
public:
    explicit TSelDateDlg(TComponent* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TSelDateDlg"); }

    QFrame* Bevel1;
    QLabel* Label1;
    TDateEdit* DateEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// The date entry form shown last; null once its owner freed it.
extern QPointer<TSelDateDlg> SelDateDlg;

// Asks for a date: a new TSelDateDlg owned by AOwner (freed with it; by the
// application object when AOwner is nullptr), with
// ACaption and ADate's date part shown; a headless run answers without one
// (THeadlessInteraction::SelectDate). True when closed with OK; ADate then
// holds the entered date (at midnight). On false ADate is unchanged. A text
// that is no date raises EConvertError from DateEdit (ADate unchanged).
bool SelectDate(TComponent* AOwner, QDateTime& ADate, const QString& ACaption);
