#pragma once
// The printer set-up dialog: asks, through the interaction service, for the
// printer and the orientation, and sets them on the printer object (current
// printer index, then orientation). Cancel changes nothing.
#include "platform/components/TComponent.h"

class TQRPrinterSetupDialog : public TComponent {
public:
    explicit TQRPrinterSetupDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TQRPrinterSetupDialog"); }
    // True when the user accepted.
    bool Execute();
};
