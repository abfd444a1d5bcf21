#pragma once
// TQRSubDetail: a band printed once per record of its own DataSet, for every
// record of the report (each time after the report's detail band), with an
// optional header before and footer after those records. The data set is
// gone through from its first record each time; linking it to the master
// record is the data set's business (a query with parameters from it).
#include "platform/report/TQRCustomBand.h"

class TDataSet;

class TQRSubDetail : public TQRCustomBand {
public:
    explicit TQRSubDetail(TComponent* AOwner = nullptr) : TQRCustomBand(AOwner) { BandType = rbSubDetail; }
    ~TQRSubDetail() override;
    QString ClassName() const override { return QStringLiteral("TQRSubDetail"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    TDataSet* DataSet = nullptr;
    bool PrintIfEmpty = true; // header and footer print also when DataSet has no record
    TQRCustomBand* HeaderBand() const { return FHeaderBand; }
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetHeaderBand(TQRCustomBand* ABand);
    void SetFooterBand(TQRCustomBand* ABand);

private:
    TQRCustomBand* FHeaderBand = nullptr;
    TQRCustomBand* FFooterBand = nullptr;
};
