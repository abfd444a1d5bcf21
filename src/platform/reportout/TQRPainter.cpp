/*
 * Paints a page's items through a QPainter in the order the page lists them, and builds page
 * images and PNG files on top of that. SavePng takes its picture from PageImage, which sizes a
 * white image from the paper and has PaintPage fill it; a caller with a device of its own goes to
 * PaintPage directly. Item coordinates stay in tenths of a millimetre throughout, as one scale set
 * on the painter turns them into pixels. Nothing is kept between calls, and PaintPage gives the
 * painter back in the state it got it.
 */
#include "platform/reportout/TQRPainter.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"
#include "platform/reportout/TQRPainterFonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QBuffer>

#include <cmath>

namespace {

// Texts are drawn in hundredths of a millimetre: a font's pixel size is whole,
// and at this unit 10 points is 353 units, within 0.1 % of its true size.
constexpr double Sub = 10;

Qt::PenStyle QtPenStyle(TPenStyle S)
{
    switch (S) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    // Solid, inside-frame and unknown styles all end up here.
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle S)
{
    switch (S) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

} // namespace

QColor TQRPainter::Color(TColor C)
{
    // System colours: window colours paint white, the others (text) black.
    if (C & 0x80000000)
        C = (C & 0xFF) == 5 || (C & 0xFF) == 15 ? clWhite : clBlack;
    // Red is the lowest byte: 0x0000FF gives (255, 0, 0).
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

void TQRPainter::PaintPage(QPainter& P, const TQRPage& Page, double Scale, const QList<TQRPaintHighlight>& Highlights)
{
    P.save();
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setRenderHint(QPainter::TextAntialiasing, true);
    P.scale(Scale, Scale);
    // Lines of a tenth of a millimetre stay visible when zoomed out.
    const double MinPen = Scale > 0 ? 1.0 / Scale : 1.0;
    // No pen gets thinner than one device pixel: at Scale 0.2 a width of 1 is raised to 5. Flat
    // caps end a line exactly at its end points, where Qt's default square cap would run past
    // them.
    auto MakePen = [&](const TPen& Pen, double Width) {
        QPen Q(Color(Pen.Color), std::max(Width, MinPen), QtPenStyle(Pen.Style));
        Q.setCapStyle(Qt::FlatCap);
        return Q;
    };
    // Keyed by text index; if an index is given twice, the later entry wins.
    QHash<int, bool> Marked;
    for (const TQRPaintHighlight& H : Highlights)
        Marked.insert(H.TextIndex, H.Current);

    for (const auto& [Kind, Index] : Page.Order) {
        switch (Kind) {
        case TQRPageItemKind::Text: {
            const TQRPageText& T = Page.Texts[Index];
            const QRectF Box(T.Left, T.Top, T.Width, T.Height);
            // Comes before the test for empty text, so that an empty box still shows its
            // background.
            if (T.BackColor != clNone)
                P.fillRect(Box, Color(T.BackColor));
            if (T.Text.isEmpty())
                break;
            const QFont F = QRPainterQFont(T.Font, int(std::lround(T.Font.Size * 254.0 / 72.0 * Sub)));
            const QFontMetricsF M(F);
            const double W = M.horizontalAdvance(T.Text) / Sub;
            // In a box at 100 that is 400 wide, a text 300 wide starts at 200 right-aligned and at
            // 150 centred. A text wider than its box starts left of it.
            double X = T.Left;
            if (T.Alignment == taRightJustify)
                X = T.Left + T.Width - W;
            else if (T.Alignment == taCenter)
                X = T.Left + (T.Width - W) / 2;
            // The mark covers the text's own width, not the box, and lies over the background but
            // under the letters.
            auto Mark = Marked.constFind(Index);
            if (Mark != Marked.constEnd())
                P.fillRect(QRectF(X, T.Top, W, M.height() / Sub),
                           *Mark ? QColor(255, 150, 50, 200) : QColor(255, 235, 60, 170));
            // Confines the clip and the finer scale to this text. The clip is set before scaling
            // because Box is in tenths of a millimetre.
            P.save();
            if (T.Clip)
                P.setClipRect(Box, Qt::IntersectClip);
            P.scale(1 / Sub, 1 / Sub);
            P.setFont(F);
            P.setPen(Color(T.Color));
            // drawText wants the baseline, hence the ascent added to the top.
            P.drawText(QPointF(X * Sub, T.Top * Sub + M.ascent()), T.Text);
            P.restore();
            break;
        }
        case TQRPageItemKind::Line: {
            const TQRPageLine& L = Page.Lines[Index];
            if (L.Pen.Style == psClear || L.PenWidth <= 0)
                break;
            P.setPen(MakePen(L.Pen, L.PenWidth));
            P.drawLine(QPointF(L.X1, L.Y1), QPointF(L.X2, L.Y2));
            break;
        }
        case TQRPageItemKind::Rect: {
            const TQRPageRect& R = Page.Rects[Index];
            // Without an outline the pen must be switched off, or the previous item's pen would
            // draw one.
            P.setPen(R.PenWidth > 0 && R.Pen.Style != psClear ? MakePen(R.Pen, R.PenWidth) : QPen(Qt::NoPen));
            P.setBrush(QBrush(Color(R.Brush.Color), QtBrushStyle(R.Brush.Style)));
            if (R.Ellipse)
                P.drawEllipse(QRectF(R.Left, R.Top, R.Width, R.Height));
            else
                P.drawRect(QRectF(R.Left, R.Top, R.Width, R.Height));
            P.setBrush(Qt::NoBrush);
            break;
        }
        case TQRPageItemKind::Image: {
            const TQRPageImage& I = Page.Images[Index];
            P.setRenderHint(QPainter::SmoothPixmapTransform, true);
            P.drawImage(QRectF(I.Left, I.Top, I.Width, I.Height), I.Image);
            break;
        }
        }
    }
    P.restore();
}

QImage TQRPainter::PageImage(const TQRPage& Page, int Dpi)
{
    // An inch is 254 tenths of a millimetre: paper 2100 wide at 150 dpi gives 1240 pixels. At
    // least one pixel each way keeps the image from being null.
    const double Scale = Dpi / 254.0;
    QImage Image(std::max(1, int(std::lround(Page.PaperWidth * Scale))),
                 std::max(1, int(std::lround(Page.PaperHeight * Scale))), QImage::Format_RGB32);
    Image.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
    Image.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    Image.fill(Qt::white);
    QPainter P(&Image);
    PaintPage(P, Page, Scale);
    P.end();
    return Image;
}

void TQRPainter::SavePng(const TQRPage& Page, const QString& FileName, int Dpi)
{
    // Encoded in memory first, then one checked write: a write cut short by a
    // full disk then fails here instead of inside the image codec, whose error
    // path leaks.
    QByteArray Png;
    {
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        if (!PageImage(Page, Dpi).save(&Buffer, "PNG"))
            throw EInOutError(TFileWriter::Message(FileName, QStringLiteral("the page could not be encoded")));
    }
    TFileWriter File(FileName);
    File.Write(Png);
    File.Commit();
}
