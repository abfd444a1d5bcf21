/*
 * Builds a small fixed-size box from labels placed at pixel positions and closes it on a click. A
 * mouse press that reaches the form and a mouse release on a label both end in Image1Click, which
 * sets the modal result. The value labels start empty and are filled from outside.
 */
#include "designer/KV_About.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

namespace {
// The parent owns the label and frees it, so the form's members are plain pointers with no cleanup
// of their own.
QLabel* MakeLabel(QWidget* AParent, const char* AName, const QString& AText, const QRect& AGeometry)
{
    auto* Label = new QLabel(AText, AParent);
    Label->setObjectName(QLatin1String(AName));
    Label->setGeometry(AGeometry);
    return Label;
}
} // namespace

TFormAbout::TFormAbout(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormAbout"));
    SetCaption(QStringLiteral("Despre"));
    setWindowFlags(windowFlags() | Qt::Tool);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    setFont(F);
    setFixedSize(314, 104);
    setAutoFillBackground(true);
    QPalette P = palette();
    P.setColor(QPalette::Window, Qt::white);
    setPalette(P);

    Image1 = MakeLabel(this, "Image1", QString(), QRect(8, 8, 48, 48));
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));

    // Copied after setFont above, so the captions keep the form's family and pixel size and add
    // only bold and italic.
    QFont Caption = font();
    Caption.setBold(true);
    Caption.setItalic(true);
    LabelVersCaption = MakeLabel(this, "LabelVersCaption", QStringLiteral("Version"), QRect(72, 8, 80, 16));
    LabelRelCaption = MakeLabel(this, "LabelRelCaption", QStringLiteral("Release"), QRect(72, 28, 80, 16));
    LabelBldCaption = MakeLabel(this, "LabelBldCaption", QStringLiteral("Build"), QRect(72, 48, 80, 16));
    for (QLabel* L : {LabelVersCaption, LabelRelCaption, LabelBldCaption}) {
        L->setFont(Caption);
        L->setStyleSheet(QStringLiteral("color: navy;"));
    }
    // The values share the captions' rows at y 8, 28 and 48. Captions end at x 152 (72 + 80),
    // which leaves 8 pixels before this column.
    LabelVers = MakeLabel(this, "LabelVers", QString(), QRect(160, 8, 140, 16));
    LabelRel = MakeLabel(this, "LabelRel", QString(), QRect(160, 28, 140, 16));
    LabelBld = MakeLabel(this, "LabelBld", QString(), QRect(160, 48, 140, 16));
    LabelLine = MakeLabel(this, "LabelLine", QStringLiteral("Calvoro - rapoarte definite de utilizator"),
                          QRect(8, 80, 298, 16));
    LabelLine->setAlignment(Qt::AlignCenter);

    // Must follow the creation of the labels, because findChildren sees only those that exist; a
    // label added later would not get the filter.
    for (QLabel* L : findChildren<QLabel*>())
        L->installEventFilter(this);

    // Uses the size fixed above: the centre of a 314 x 104 window is (156, 51), so an available
    // centre of (959, 539) puts the corner at (803, 488). Without a screen the position is left
    // alone.
    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    DoCreate();
}

void TFormAbout::Image1Click() { SetModalResult(mrOk); }

bool TFormAbout::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Returning true keeps the release from the label itself; events of other types take the base
    // class's path.
    if (AEvent->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel*>(AWatched)) {
        Image1Click();
        return true;
    }
    return TForm::eventFilter(AWatched, AEvent);
}

void TFormAbout::mousePressEvent(QMouseEvent* AEvent)
{
    Image1Click();
    AEvent->accept();
}
