#pragma once
// TQRGroup: a group header band. Before a record whose Expression value
// differs from the previous record's (and before the first), the footer of
// the previous group prints (FooterBand, when set and not before the first)
// and then this header. After the last record the footer prints once more.
#include "platform/report/TQRCustomBand.h"
#include "platform/report/TQRExpression.h"

class TQRGroup : public TQRCustomBand {
public:
    explicit TQRGroup(TComponent* AOwner = nullptr) : TQRCustomBand(AOwner) { BandType = rbGroupHeader; }
    ~TQRGroup() override;
    QString ClassName() const override { return QStringLiteral("TQRGroup"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    QString Expression;
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand* ABand);

private:
    TQRCustomBand* FFooterBand = nullptr;
};
