#pragma once
// TFontDialog: the font dialog as a component. Execute() shows it (through
// the interaction service) on Font; true when the user chose, Font then
// holds the choice.
#include "platform/components/TComponent.h"
#include "platform/ui/TInteraction.h"

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TFontDialog"); }

    TFont Font;

    bool Execute()
    {
        TFont Chosen = Font;
        if (!Interaction().FontDialog(Chosen))
            return false;
        Font = Chosen;
        return true;
    }
};
