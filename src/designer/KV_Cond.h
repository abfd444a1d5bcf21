#pragma once
// Unit KV_Cond: the condition dialog TFormCond ("Definitie conditii"), in
// which the designer names a condition and picks its comparison. It has no
// behaviour of its own: the designer fills EditCondId, shows it modally and
// reads the identifier and RadioGroupOp's index when it closes with mrOk
// ("&Accepta"); "&Renunta" closes it with mrCancel.
//
// Window: 474 x 134, centred, tool-window border. The group "Introduceti
// identificatorul conditiei" frames EditCondId; the radio group
// "Termen de Comparatie: " (5 columns) holds "Egal" (index 0, checked at
// first), "Mai Mare", "Mai Mic", "Difera". Widgets carry their names as
// objectName; the radio buttons are RadioGroupOp0 to RadioGroupOp3.
#include "platform/ui/TForm.h"

#include <QList>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormCond : public TForm {
    Q_OBJECT
public:
    explicit TFormCond(TComponent* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TFormCond"); }

    QGroupBox* GroupBoxId;
    QLineEdit* EditCondId;
    QGroupBox* RadioGroupOp;
    QList<QRadioButton*> RadioGroupOpItems; // "Egal", "Mai Mare", "Mai Mic", "Difera"
    QPushButton* BitBtnCancel;
    QPushButton* BitBtnAccept;

    // The index of the checked comparison (0 "Egal" .. 3 "Difera").
    int ItemIndex() const;
    void SetItemIndex(int AIndex);
};
