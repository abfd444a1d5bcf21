#pragma once
// The page view of the preview window: paints one page on a sheet of paper
// with a shadow, at the window's zoom, with the find hits highlighted.
#include "platform/report/TQRPage.h"
#include "platform/reportout/TQRPainter.h"

#include <QWidget>

class TQRPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit TQRPreviewPage(QWidget* Parent) : QWidget(Parent) {}
    void SetPage(const TQRPage* Page, double Scale, QList<TQRPaintHighlight> Highlights);
    static constexpr int Border = 12; // pixels of grey around the sheet

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // A copy (its lists are shared, so it costs little): the window's list of
    // pages grows while the page is shown.
    TQRPage FPage;
    bool FHasPage = false;
    double FScale = 1; // pixels per tenth of a millimetre
    QList<TQRPaintHighlight> FHighlights;
};
