#include "platform/report/TQRPainterFonts.h"

#include <QHash>

QString QRPainterFamily(const QString& ReportFamily)
{
    // Metric-compatible replacements from fonts-liberation2; any other name is
    // left to fontconfig's own matching.
    static const QHash<QString, QString> Map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("ms serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("Liberation Mono")},
    };
    return Map.value(ReportFamily.trimmed().toLower(), ReportFamily.isEmpty() ? QStringLiteral("Liberation Sans") : ReportFamily);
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
