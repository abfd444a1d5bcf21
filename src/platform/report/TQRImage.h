#pragma once
// TQRImage: a picture in its box: at its own size from the top-left corner
// (clipped), centred with Center, or scaled to the box with Stretch;
// AutoSize makes the box the picture's size (pixels at 96 per inch).
#include "platform/report/TQRPrintable.h"

#include <QByteArray>
#include <QImage>

class TQRImage : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRImage"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    QImage Picture;
    bool Stretch = false;
    bool Center = false;
    // Reads a picture as stored definitions hold it ("Picture.Data"): the
    // graphic class name as a short string, then the file bytes (a bitmap's
    // with its length before them); plain image file bytes are taken too.
    // Raises EReadError when no picture can be read.
    void LoadPictureData(const QByteArray& Data);
    // The stored form of Picture: "TBitmap" and the bitmap with its length.
    QByteArray PictureData() const;
    void Print(TQRPrintContext& Context) override;
};
