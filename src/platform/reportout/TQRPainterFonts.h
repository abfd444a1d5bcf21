#pragma once
// The faces report fonts are painted with: those of TQRFontMap, which the
// layout measures with, so that screen, printer and PDF agree with it.
#include "platform/components/TGraphics.h"

#include <QFont>
#include <QString>

// The installed family a report font name is painted with.
QString QRPainterFamily(const QString& ReportFamily);
// A QFont for the report font at a pixel size in the painter's units.
QFont QRPainterQFont(const TFont& Font, int PixelSize);
