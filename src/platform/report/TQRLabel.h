#pragma once
// TQRLabel: a fixed text (Caption), printed as label-like printables are.
#include "platform/report/TQRPrintable.h"

class TQRLabel : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRLabel"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    QString Caption;
    void Print(TQRPrintContext& Context) override;
};
