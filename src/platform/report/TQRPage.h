#pragma once
// A made page: a display list of texts, lines, rectangles and images in
// tenths of a millimetre from the paper's top-left corner, independent of
// any device. The same pages are painted on screen, on a printer and into
// PDF, walked by the export driver, and saved in our own page file.
#include "platform/components/TGraphics.h"

#include <QImage>
#include <QList>
#include <QString>

#include <utility>

// What a text printed from a value was, for export filters that keep types:
// a number (printed by a mask, empty for the shortest form) or a date
// (printed in the short date format); anything else is plain text.
enum class TQRValueKind : quint8 { Text, Number, Date };

// Top is the top of the text's line; the text's baseline lies its font's
// ascent below it. Height is the line's height (ascent + descent), Width
// the box the text is aligned in (for sized-to-text printables the text's
// own width). Fonts are measured as TQRFontMap maps them. A text with an
// empty Text paints nothing: it is a data value that was empty, kept so
// that the export filters give it its cell in its row.
struct TQRPageText {
    // Made by the member initializers alone: a new element of a list is not
    // zero-filled first, as a value-initialised aggregate would be.
    TQRPageText() noexcept {}
    double Left = 0, Top = 0, Width = 0, Height = 0; // the text's box
    QString Text;                                   // one line
    TFont Font;
    TColor Color = clBlack;                          // text colour
    TColor BackColor = clNone;                       // clNone when transparent
    TAlignment Alignment = taLeftJustify;            // within the box
    bool Clip = false;                               // clipped to the box
    // For the export filters, when Text is what fits the box of a longer
    // text (lines below the box's height left out): that text from Text's
    // start to its end. Empty when Text is the whole. Not painted, and not
    // kept in page files.
    QString Whole;
    // For the export filters, when the text is a value printed whole on one
    // line: its kind, the number (for a date its Julian day) and the mask
    // that printed a number. Band is the band type of the band that printed
    // the text (a TQRBandType), -1 when unknown. Not painted, and not kept
    // in page files.
    TQRValueKind ValueKind = TQRValueKind::Text;
    qint8 Band = -1;
    double Value = 0;
    QString Mask;
    bool operator==(const TQRPageText&) const = default;
    // X the export filters are given: the box's left edge, right edge or centre by Alignment.
    double ExportX() const
    {
        return Alignment == taRightJustify ? Left + Width : Alignment == taCenter ? Left + Width / 2 : Left;
    }
    // The text the export filters are given: the whole of it, not only what fits the box.
    const QString& ExportText() const { return Whole.isEmpty() ? Text : Whole; }
};

struct TQRPageLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TPen Pen;
    double PenWidth = 1;                             // tenths of a millimetre
    bool operator==(const TQRPageLine&) const = default;
};

struct TQRPageRect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    TPen Pen;
    double PenWidth = 1;                             // tenths of a millimetre; 0 draws no outline
    TBrush Brush;                                    // bsClear fills nothing
    bool Ellipse = false;                            // the ellipse inscribed in the box
    bool operator==(const TQRPageRect&) const = default;
};

struct TQRPageImage {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QImage Image;
    bool operator==(const TQRPageImage&) const = default;
};

// One item in drawing order; exactly one of the lists of TQRPage holds it.
enum class TQRPageItemKind : quint8 { Text, Line, Rect, Image };

struct TQRPage {
    double PaperWidth = 2100, PaperHeight = 2970;    // tenths of a millimetre, as oriented
    QList<TQRPageText> Texts;
    QList<TQRPageLine> Lines;
    QList<TQRPageRect> Rects;
    QList<TQRPageImage> Images;
    // Drawing order: kind and index into the list of that kind.
    QList<QPair<TQRPageItemKind, int>> Order;

    bool operator==(const TQRPage&) const = default;

    void AddText(const TQRPageText& T) { Order.append({TQRPageItemKind::Text, int(Texts.size())}); Texts.append(T); }
    void AddText(TQRPageText&& T) { Order.append({TQRPageItemKind::Text, int(Texts.size())}); Texts.append(std::move(T)); }
    // Appends a default text and returns it, to be filled in place.
    TQRPageText& NewText() { Order.append({TQRPageItemKind::Text, int(Texts.size())}); return Texts.emplace_back(); }
    void AddLine(const TQRPageLine& L) { Order.append({TQRPageItemKind::Line, int(Lines.size())}); Lines.append(L); }
    void AddRect(const TQRPageRect& R) { Order.append({TQRPageItemKind::Rect, int(Rects.size())}); Rects.append(R); }
    void AddImage(const TQRPageImage& I) { Order.append({TQRPageItemKind::Image, int(Images.size())}); Images.append(I); }
};

// Makes the pages of one report, one at a time, so that a preview can show
// the first page while the rest are being made and a long run can be
// cancelled between pages. The report engine's layout implements it; the
// preview, printing, PDF and export code consume it.
class TQRPageProducer {
public:
    virtual ~TQRPageProducer() = default;
    // Makes the next page into Page; false when no page is left. What Page
    // held is replaced (a producer may reuse its room for the pages to come).
    virtual bool MakeNextPage(TQRPage& Page) = 0;
    virtual QString Title() const = 0;      // the report's title
    virtual TFont ReportFont() const = 0;   // the report's font (given to export filters)
    virtual double PaperWidth() const = 0;  // tenths of a millimetre, as oriented
    virtual double PaperHeight() const = 0;
    // Whether the pages made from now on may leave their lines out (for a
    // consumer that takes their texts alone): a producer that lays lines out
    // saves the work.
    virtual void SetTextsOnly(bool ATextsOnly) { (void)ATextsOnly; }
};
