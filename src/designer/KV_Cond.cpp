/*
 * Builds a dialog that takes a condition's identifier and one of four comparisons, and ends with
 * mrOk or mrCancel. The comparison is known to callers by its position in RadioGroupOpItems, which
 * ItemIndex and SetItemIndex translate to and from the checked button. The identifier is not
 * checked here, so an empty one can be accepted.
 */
#include "designer/KV_Cond.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

TFormCond::TFormCond(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormCond"));
    SetCaption(QStringLiteral("Definitie conditii"));
    setWindowFlags(windowFlags() | Qt::Tool);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    setFont(F);
    setFixedSize(474, 134);

    GroupBoxId = new QGroupBox(QStringLiteral("Introduceti identificatorul conditiei"), this);
    GroupBoxId->setObjectName(QStringLiteral("GroupBoxId"));
    GroupBoxId->setGeometry(8, 4, 458, 48);
    EditCondId = new QLineEdit(GroupBoxId);
    EditCondId->setObjectName(QStringLiteral("EditCondId"));
    EditCondId->setGeometry(8, 18, 442, 22);

    RadioGroupOp = new QGroupBox(QStringLiteral("Termen de Comparatie: "), this);
    RadioGroupOp->setObjectName(QStringLiteral("RadioGroupOp"));
    RadioGroupOp->setGeometry(8, 56, 458, 40);
    // Five columns of equal width, the four items in the first four.
    const QStringList Items = {QStringLiteral("Egal"), QStringLiteral("Mai Mare"), QStringLiteral("Mai Mic"),
                               QStringLiteral("Difera")};
    // Integer division gives 442 / 5 = 88, so the items start at x 8, 96, 184 and 272. Each is 84
    // wide, which leaves a gap of 4 between neighbours.
    const int Column = (458 - 16) / 5;
    for (int I = 0; I < Items.size(); ++I) {
        // Radio buttons with the same parent exclude one another, so checking one clears the rest
        // without further code.
        auto* Item = new QRadioButton(Items[I], RadioGroupOp);
        Item->setObjectName(QStringLiteral("RadioGroupOp%1").arg(I));
        Item->setGeometry(8 + I * Column, 16, Column - 4, 18);
        // The order of appending defines the index: 0 is "Egal" and 3 is "Difera". Reordering
        // Items changes what ItemIndex means to its callers.
        RadioGroupOpItems.append(Item);
    }
    // Gives the dialog a valid choice from the start, so ItemIndex returns 0 until another item is
    // chosen.
    RadioGroupOpItems.first()->setChecked(true);

    BitBtnCancel = new QPushButton(QStringLiteral("&Renunta"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtnCancel->setGeometry(286, 102, 85, 25);
    ConnectModalResult(BitBtnCancel, mrCancel);
    BitBtnAccept = new QPushButton(QStringLiteral("&Accepta"), this);
    BitBtnAccept->setObjectName(QStringLiteral("BitBtnAccept"));
    BitBtnAccept->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    // The right edge, 381 + 85 = 466, lines up with that of the group boxes, 8 + 458.
    BitBtnAccept->setGeometry(381, 102, 85, 25);
    BitBtnAccept->setDefault(true);
    ConnectModalResult(BitBtnAccept, mrOk);

    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    DoCreate();
}

// Scans the buttons on each call, so no separate index has to be kept in step with clicks. The
// result is -1 if none is checked.
int TFormCond::ItemIndex() const
{
    for (int I = 0; I < RadioGroupOpItems.size(); ++I)
        if (RadioGroupOpItems[I]->isChecked())
            return I;
    return -1;
}

// An index out of range is ignored and the current choice stays: 2 selects "Mai Mic", while -1 or
// 4 changes nothing. The selection therefore cannot be cleared this way.
void TFormCond::SetItemIndex(int AIndex)
{
    if (AIndex >= 0 && AIndex < RadioGroupOpItems.size())
        RadioGroupOpItems[AIndex]->setChecked(true);
}
