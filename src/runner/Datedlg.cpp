/*
 * Builds a small fixed-size date dialog in code and runs it modally to get one date from the user.
 * SelectDate first lets a headless interaction answer, and only otherwise creates a form, loads
 * the caller's date into the edit and copies the edited date back after OK. The two buttons do
 * nothing but set the modal result, which alone decides whether the date is read.
 */
#include "runner/Datedlg.h"

#include "runner/TDateEdit.h"
#include "runner/THeadlessInteraction.h"

#include "platform/ui/TApplication.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

QPointer<TSelDateDlg> SelDateDlg;

TSelDateDlg::TSelDateDlg(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("SelDateDlg"));
    SetCaption(QStringLiteral("Selectie"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPointSize(10);
    setFont(F);
    setFixedSize(240, 118);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(12, 8, 217, 57);

    Label1 = new QLabel(QStringLiteral("&Specificati data:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    Label1->setGeometry(20, 28, 95, 16);

    DateEdit = new TDateEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setGeometry(120, 24, 101, 26);
    // With the "&" in the label text, the buddy lets Alt+S move the focus to the date edit.
    Label1->setBuddy(DateEdit);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(52, 76, 85, 27);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    CancelBtn = new QPushButton(QStringLiteral("Renunta"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(144, 76, 85, 27);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // Centring needs the fixed size set above. With 1920 x 1040 available, the centre (959, 519)
    // less the dialog's own (119, 58) puts the corner at (840, 461).
    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    DoCreate();
}

bool SelectDate(TComponent* AOwner, QDateTime& ADate, const QString& ACaption)
{
    // A headless run answers from its values: nobody would see the dialog.
    if (auto* Headless = dynamic_cast<THeadlessInteraction*>(&Interaction()))
        return Headless->SelectDate(ACaption, ADate);
    SelDateDlg = new TSelDateDlg(AOwner ? AOwner : Application());
    SelDateDlg->SetCaption(ACaption);
    SelDateDlg->DateEdit->SetDate(ADate);
    // The date is read only after mrOk; any other result counts as a refusal.
    if (SelDateDlg->ShowModal() != mrOk)
        return false;
    ADate = SelDateDlg->DateEdit->Date();
    return true;
}
