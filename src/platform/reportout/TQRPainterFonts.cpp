#include "platform/reportout/TQRPainterFonts.h"

#include "platform/report/TQRFontMap.h"

QString QRPainterFamily(const QString& ReportFamily)
{
    // The layout's own map: what it measured with is what is drawn.
    return TQRFontMap::Instance().Resolve(ReportFamily);
}

QFont QRPainterQFont(const TFont& Font, int PixelSize)
{
    QFont F(QRPainterFamily(Font.Name));
    F.setPixelSize(std::max(1, PixelSize));
    F.setBold(Font.Style & fsBold);
    F.setItalic(Font.Style & fsItalic);
    F.setUnderline(Font.Style & fsUnderline);
    F.setStrikeOut(Font.Style & fsStrikeOut);
    if (Font.Pitch == fpFixed)
        F.setFixedPitch(true);
    // Layout and painting measure with design metrics, so that a text is as
    // wide on screen at any zoom as on paper.
    F.setHintingPreference(QFont::PreferNoHinting);
    F.setKerning(false);
    return F;
}
