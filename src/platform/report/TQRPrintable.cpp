#include "platform/report/TQRPrintable.h"

#include "platform/report/TQRCustomBand.h"
#include "platform/report/TQRFontMap.h"
#include "platform/report/TQRPrintContext.h"
#include "platform/report/TQuickRep.h"

#include <QStringList>

#include <algorithm>
#include <utility>

TColor QRPrintColor(TColor AColor)
{
    if ((quint32(AColor) & 0xFF000000u) != 0x80000000u)
        return AColor;
    switch (quint32(AColor) & 0xFFu) {
    case 5: return clWhite;    // window
    case 15: return clSilver;  // button face
    case 16: return clGray;    // button shadow
    case 20: return clWhite;   // button highlight
    default: return clBlack;   // texts and frames
    }
}

void TQRPrintContext::AddLine(double X1, double Y1, double X2, double Y2, const TPen& Pen) const
{
    if (Pen.Style == psClear || TextsOnly)
        return;
    const double LX1 = X(X1), LX2 = X(X2);
    double LY1 = Y(Y1), LY2 = Y(Y2);
    const TColor Color = QRPrintColor(Pen.Color);
    const double PenWidth = std::max(1, Pen.Width) * QRTenthsPerPixel;
    if (Join && LX1 == LX2 && Pen.Style == psSolid) {
        if (LY1 > LY2)
            std::swap(LY1, LY2);
        const qint64 Key = qRound64(LX1 * 1000);
        const qsizetype Fills = Page->Rects.size() + Page->Images.size();
        TQRLineJoin::TOpen* Last = Join->Find(Key);
        if (Last && Last->Fills == Fills) {
            TQRPageLine& Prev = Page->Lines[Last->Line];
            // Continues the line above (or overlaps it): the line grows.
            if (Prev.Pen.Color == Color && Prev.Pen.Style == Pen.Style && Prev.Pen.Width == Pen.Width
                && Prev.Pen.Mode == Pen.Mode && Prev.PenWidth == PenWidth && LY1 <= Prev.Y2 + 1e-6
                && LY1 >= Prev.Y1 - 1e-6) {
                Prev.Y2 = std::max(Prev.Y2, LY2);
                return;
            }
        }
        const TQRLineJoin::TOpen Made{Key, int(Page->Lines.size()), Fills};
        if (Last)
            *Last = Made;
        else
            Join->Open.append(Made);
    }
    TQRPageLine L;
    L.X1 = LX1;
    L.Y1 = LY1;
    L.X2 = LX2;
    L.Y2 = LY2;
    L.Pen = Pen;
    L.Pen.Color = Color;
    L.PenWidth = PenWidth;
    Page->AddLine(L);
}

void TQRPrintContext::AddFrame(double Left, double Top, double Width, double Height, const TQRFrame& Frame) const
{
    if (!Frame.Any() || TextsOnly)
        return;
    TPen Pen;
    Pen.Color = Frame.Color;
    Pen.Style = Frame.Style;
    Pen.Width = Frame.Width;
    const double R = Left + Width, B = Top + Height;
    if (Frame.DrawTop)
        AddLine(Left, Top, R, Top, Pen);
    if (Frame.DrawBottom)
        AddLine(Left, B, R, B, Pen);
    if (Frame.DrawLeft)
        AddLine(Left, Top, Left, B, Pen);
    if (Frame.DrawRight)
        AddLine(R, Top, R, B, Pen);
}

TQRPrintable::TQRPrintable(TComponent* AOwner) : TComponent(AOwner) {}

TQRPrintable::~TQRPrintable() { SetParent(nullptr); }

void TQRPrintable::SetParent(TQRCustomBand* ABand)
{
    if (FParent == ABand)
        return;
    if (FParent)
        FParent->FPrintables.removeOne(this);
    FParent = ABand;
    if (FParent)
        FParent->FPrintables.append(this);
}

void TQRPrintable::BringToFront()
{
    if (!FParent)
        return;
    FParent->FPrintables.removeOne(this);
    FParent->FPrintables.append(this);
}

TFont TQRPrintable::EffectiveFont() const
{
    if (ParentFont && FParent && FParent->ParentReport())
        return FParent->ParentReport()->Font;
    return Font;
}

void TQRPrintable::BeginProduction(TQRPrintContext& Context)
{
    FFontIndex = -1;
    FLineHeight = 0;
    DoBeginProduction(Context);
}

void TQRPrintable::PrintText(TQRPrintContext& C, QString Text, bool Wrap, TTextKind Kind)
{
    TQRFontMap& Fonts = *C.Fonts;
    if (FFontIndex < 0) {
        FFontIndex = Fonts.FontIndex(EffectiveFont());
        FLineHeight = Fonts.LineHeight(FFontIndex);
    }
    const double LineHeight = FLineHeight;

    double L = Left, T = Top, W = Width, H = Height;
    // Nearly every text is one line: it is printed from Text itself, without
    // a list of lines made for it.
    QStringList Lines;
    const QString* One = nullptr;
    const bool Wrapping = Wrap && WordWrap;
    if (!AutoSize && Wrapping && Fonts.FitsOnOneLine(FFontIndex, Text, W)) {
        // The common cell: one line that fits its fixed box (a text that
        // fits holds no line break, so it needs no search for one).
        One = &Text;
    } else {
        const bool OneLine = !Text.contains(QLatin1Char('\n'));
        if (OneLine && !AutoSize) {
            // One line in a fixed box: too wide for it when wrapped (found above).
            if (Wrapping)
                Lines = Fonts.WrapText(FFontIndex, Text, W);
            else
                One = &Text;
        } else if (AutoSize) {
            double Widest = 0;
            if (OneLine) {
                One = &Text;
                Widest = Fonts.TextWidth(FFontIndex, Text);
            } else {
                Lines = QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
                for (const QString& Line : Lines)
                    Widest = std::max(Widest, Fonts.TextWidth(FFontIndex, Line));
            }
            // The text grows away from the edge it is aligned to.
            if (Alignment == taRightJustify)
                L = Left + Width - Widest;
            else if (Alignment == taCenter)
                L = Left + (Width - Widest) / 2;
            W = Widest;
            H = LineHeight * double(One ? 1 : Lines.size());
        } else if (Wrapping) {
            Lines = Fonts.WrapText(FFontIndex, Text, W);
        } else {
            Lines = QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        }
    }
    if (AlignToBand) {
        if (Alignment == taRightJustify)
            L = C.BandWidth - W;
        else if (Alignment == taCenter)
            L = (C.BandWidth - W) / 2;
        else
            L = 0;
    }

    const TColor Back = Transparent ? clNone : QRPrintColor(Color);
    if (Back != clNone && Back != clWhite) { // white on white paper is not drawn
        TQRPageRect R;
        C.PlaceBox(R, L, T, W, H);
        R.PenWidth = 0;
        R.Brush.Color = Back;
        R.Brush.Style = bsSolid;
        C.Page->AddRect(R);
    }
    if (Frame.Any())
        C.AddFrame(L, T, W, H, Frame);

    const TFont& F = Fonts.FontAt(FFontIndex);
    const TColor TextColor = QRPrintColor(F.Color);
    // The band whose kind the text belongs to: a child band's is its parent's.
    const TQRCustomBand* Band = FParent;
    for (int Depth = 0; Band && Band->BandType == rbChild && Depth < 16; ++Depth)
        Band = static_cast<const TQRChildBand*>(Band)->ParentBand();
    const qint8 BandType = Band ? qint8(Band->BandType) : qint8(-1);
    const qsizetype Count = One ? 1 : Lines.size();
    qsizetype Printed = Count;  // lines within the height
    qsizetype LastText = -1;    // the page text of the last line printed, and that line
    qsizetype LastLine = -1;
    for (qsizetype i = 0; i < Count; ++i) {
        const QString& Line = One ? *One : Lines.at(i);
        const double LineTop = T + double(i) * LineHeight;
        // Lines that do not fit wholly in a fixed height are left out (the first always prints, clipped).
        if (!AutoSize && i > 0 && LineTop + LineHeight > T + H + 0.01) {
            Printed = i;
            break;
        }
        // An empty value is a cell of its row all the same (for the export
        // filters); it paints nothing.
        const bool EmptyValue = One && Kind == TTextKind::Value && Line.isEmpty();
        if (Line.isEmpty() && !EmptyValue)
            continue;
        LastText = C.Page->Texts.size();
        LastLine = i;
        TQRPageText& Item = C.Page->NewText();
        C.PlaceBox(Item, L, LineTop, W, LineHeight);
        if (One)
            Item.Text = std::move(Text); // the one line is Text itself, not needed after this
        else
            Item.Text = Line;
        Item.Font = F;
        Item.Color = TextColor;
        Item.BackColor = Back == clWhite || EmptyValue ? clNone : Back;
        Item.Alignment = Alignment;
        Item.Clip = !AutoSize;
        Item.Band = BandType;
    }
    if (Printed < Count && LastText >= 0) {
        // Lines were left out: the export filters get the text from the last
        // line printed to the end. The lines are the text's pieces in order,
        // cut at a space, a line break or inside a word too long for a line,
        // so each is found after the one before.
        const QString Source = QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        qsizetype From = 0, Start = -1;
        for (qsizetype i = 0; i <= LastLine; ++i) {
            Start = Source.indexOf(Lines.at(i), From);
            if (Start < 0)
                break;
            From = Start + Lines.at(i).size();
        }
        if (Start >= 0)
            C.Page->Texts[LastText].Whole = Source.mid(Start);
    }
}
