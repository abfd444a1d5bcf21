#pragma once
// What a band and its printables print into: the page being made, the
// band's place on it, and the state of the production (page number, record
// number, time of printing). Positions given to it are pixels at 96 per
// inch relative to the band; it writes tenths of a millimetre on the page.
#include "platform/components/TGraphics.h"
#include "platform/report/TQRFrame.h"
#include "platform/report/TQRPage.h"

#include <QDateTime>
#include <QHash>
#include <QString>

class TQRFontMap;
class TQuickRep;

constexpr double QRTenthsPerPixel = 254.0 / 96.0;

// Solid vertical lines that continue one another on a page (the column
// lines of a grid in band after band) are drawn as one line: a page of a
// ruled table then holds a few long lines instead of one per cell, which
// saves memory while pages are held and strokes when they are drawn.
struct TQRLineJoin {
    struct TOpen {
        qint64 X;         // the line's x, in thousandths of a tenth of a millimetre
        int Line;         // index in the page's lines
        qsizetype Fills;  // rectangles and pictures on the page when it was drawn
    };
    // One entry per x: a page has a few column lines, so a short list
    // searched in turn beats a hash.
    QList<TOpen> Open;
    TOpen* Find(qint64 X)
    {
        TOpen* const Begin = Open.data(); // asks once whether the list is shared
        for (TOpen *O = Begin, *End = Begin + Open.size(); O != End; ++O)
            if (O->X == X)
                return O;
        return nullptr;
    }
    void Clear() { Open.clear(); }
};

struct TQRPrintContext {
    TQuickRep* Report = nullptr;
    TQRFontMap* Fonts = nullptr;
    TQRPage* Page = nullptr;
    double OriginX = 0, OriginY = 0;   // the band's top-left corner on the paper, tenths of a millimetre
    double BandWidth = 0;              // pixels
    double BandHeight = 0;             // pixels
    int PageNumber = 0;                // from 1
    long long DetailNo = 0;            // records printed so far, the current one included
    QDateTime Now;                     // fixed for one production
    TQRLineJoin* Join = nullptr;       // joins vertical lines when set (cleared per page)
    bool TextsOnly = false;            // lines and frames left out (for the export filters)

    double X(double Px) const { return OriginX + Px * QRTenthsPerPixel; }
    double Y(double Px) const { return OriginY + Px * QRTenthsPerPixel; }
    // Places a page item (a rectangle, picture or text box) at the band's
    // pixel box ALeft, ATop, AWidth x AHeight.
    template <class TItem>
    void PlaceBox(TItem& AItem, double ALeft, double ATop, double AWidth, double AHeight) const
    {
        AItem.Left = X(ALeft);
        AItem.Top = Y(ATop);
        AItem.Width = AWidth * QRTenthsPerPixel;
        AItem.Height = AHeight * QRTenthsPerPixel;
    }
    void AddLine(double X1, double Y1, double X2, double Y2, const TPen& Pen) const;
    // The drawn sides of Frame around the box (pixels relative to the band).
    void AddFrame(double Left, double Top, double Width, double Height, const TQRFrame& Frame) const;
};

// A colour as printed on white paper: system colours become their usual
// values (window text black, window white, button face silver).
TColor QRPrintColor(TColor AColor);
