#pragma once
// TQRShape: a rectangle, an ellipse, or lines across or along its box, with
// Pen and Brush.
#include "platform/report/TQRPrintable.h"

enum TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };
QString ShapeTypeName(TQRShapeType AType);
bool ShapeTypeFromName(const QString& AName, TQRShapeType& AType);

class TQRShape : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRShape"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    TQRShapeType Shape = qrsRectangle;
    TPen Pen;
    TBrush Brush;
    void Print(TQRPrintContext& Context) override;
};
