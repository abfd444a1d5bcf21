#pragma once
// Paints a made page with a QPainter on any device: the preview's screen,
// a QPrinter, a PNG image. The painter's origin is the paper's top-left
// corner; Scale is device pixels per tenth of a millimetre. Texts are drawn
// in the faces of TQRPainterFonts, positioned in their boxes as the PDF
// writer positions them.
#include "platform/report/TQRPage.h"

#include <QColor>
#include <QImage>
#include <QList>

class QPainter;

struct TQRPaintHighlight {
    int TextIndex = -1;     // index into the page's Texts
    bool Current = false;   // the find result the user is on
};

class TQRPainter {
public:
    static void PaintPage(QPainter& Painter, const TQRPage& Page, double Scale,
                          const QList<TQRPaintHighlight>& Highlights = {});
    static QColor Color(TColor Color);
    // The page as an image at Dpi dots per inch on white paper.
    static QImage PageImage(const TQRPage& Page, int Dpi);
    // Writes the page as a PNG file (temporary file renamed over it);
    // EInOutError when it cannot.
    static void SavePng(const TQRPage& Page, const QString& FileName, int Dpi = 150);
};
