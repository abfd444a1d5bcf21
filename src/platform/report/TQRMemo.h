#pragma once
// TQRMemo: several lines of fixed text, each wrapped with WordWrap.
#include "platform/report/TQRPrintable.h"

#include <QStringList>

class TQRMemo : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRMemo"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    QStringList Lines;
    void Print(TQRPrintContext& Context) override;
};
