#pragma once
// TQRPrintableGrid: a ruled grid, lines only. A frame by Margins, vertical
// lines at positions in the grid's Width units scaled to the printed width,
// horizontal lines at positions in pixels from its top. With StretchGrid the
// grid takes the band's width (from its Left to the band's right edge) when
// printed. VOffset moves the vertical lines' top down by that many pixels.
// ColsNo and RowsNo are kept for the stored form; the lines alone are drawn.
// Stored as ColLines / RowLines: five integers a line (position, pen colour,
// style, width, mode).
#include "platform/report/TQRPrintable.h"

#include <QList>

struct TQRGridLine {
    int Position = 0; // pixels from the grid's left (columns) or top (rows)
    TPen Pen;
    bool operator==(const TQRGridLine&) const = default;
};

struct TQRGridMargins {
    bool DrawTop = true, DrawLeft = true, DrawRight = true, DrawBottom = true;
    bool operator==(const TQRGridMargins&) const = default;
};

class TQRPrintableGrid : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRPrintableGrid"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    TQRGridMargins Margins;
    bool StretchGrid = false;
    int VOffset = 0;
    int ColsNo = 0;
    int RowsNo = 0;
    TPen BorderPen;

    const QList<TQRGridLine>& ColLines() const { return FColLines; }
    const QList<TQRGridLine>& RowLines() const { return FRowLines; }
    void SetColLines(const QList<TQRGridLine>& ALines) { FColLines = ALines; }
    void SetRowLines(const QList<TQRGridLine>& ALines) { FRowLines = ALines; }
    void ClearColLines() { FColLines.clear(); }
    void ClearRowLines() { FRowLines.clear(); }
    // Appends a line at APosition drawn with BorderPen.
    void AddColLine(int APosition) { FColLines.append({APosition, BorderPen}); }
    void AddRowLine(int APosition) { FRowLines.append({APosition, BorderPen}); }
    int ColLineCount() const { return int(FColLines.size()); }
    int ColLinePosition(int Index) const { return FColLines.at(Index).Position; }

    // The five-integer stored form of a list of lines, and back; Decode
    // raises EReadError when the count is not a multiple of five.
    static QList<int> EncodeLines(const QList<TQRGridLine>& Lines);
    static QList<TQRGridLine> DecodeLines(const QList<int>& Values);

    void Print(TQRPrintContext& Context) override;

private:
    QList<TQRGridLine> FColLines, FRowLines;
};
