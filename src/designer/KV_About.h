#pragma once
// Unit KV_About: the designer's About box TFormAbout ("Despre"): a picture,
// the captions "Version", "Release" and "Build" with their value labels
// LabelVers, LabelRel and LabelBld (set by the designer before it shows the
// box), and a line of text across the bottom. A click anywhere on the
// window, the picture or a label closes it (Image1Click).
//
// Window: 314 x 104, white, tool-window border, centred.
#include "platform/ui/TForm.h"

class QLabel;

class TFormAbout : public TForm {
    Q_OBJECT
public:
    explicit TFormAbout(TComponent* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TFormAbout"); }

    QLabel* Image1;
    QLabel* LabelVersCaption;
    QLabel* LabelRelCaption;
    QLabel* LabelBldCaption;
    QLabel* LabelVers;
    QLabel* LabelRel;
    QLabel* LabelBld;
    QLabel* LabelLine;

    void Image1Click();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
};
