#pragma once
// TQRCustomBand: a horizontal strip of a report printed as a whole: the page
// header on every page, a detail band per record, the summary after the
// last, and so on by BandType. Its printables are drawn in their order (the
// last on top). Height is in pixels at 96 per inch; the width is the
// report's printable width. The band belongs to its owner and is printed by
// its parent report.
#include "platform/components/TComponent.h"
#include "platform/report/TQRFrame.h"

#include <QList>

#include <functional>

class TQRPrintable;
class TQuickRep;

enum TQRBandType {
    rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter,
    rbSubDetail, rbColumnHeader, rbOverlay, rbChild
};
QString BandTypeName(TQRBandType AType);
bool BandTypeFromName(const QString& AName, TQRBandType& AType);

class TQRChildBand;

class TQRCustomBand : public TComponent {
public:
    explicit TQRCustomBand(TComponent* AOwner = nullptr);
    ~TQRCustomBand() override;
    QString ClassName() const override { return QStringLiteral("TQRCustomBand"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    void ReadChild(TComponent* Child) override;

    TQuickRep* ParentReport() const { return FParentReport; }
    // Moves the band onto AReport (appended last); nullptr takes it off.
    void SetParentReport(TQuickRep* AReport);

    TQRBandType BandType = rbDetail;
    int Height = 40;                   // pixels
    TQRFrame Frame;
    TColor Color = clWhite;
    bool ForceNewPage = false;
    bool ForceNewColumn = false;
    bool AlignToBottom = false;
    bool Enabled = true;
    // Called before the band prints; clearing PrintBand leaves it out this time.
    std::function<void(TQRCustomBand& Sender, bool& PrintBand)> BeforePrint;
    std::function<void(TQRCustomBand& Sender, bool BandPrinted)> AfterPrint;
    QString BeforePrintHandler; // the stored name of the BeforePrint handler

    // The child band printed right after this one (a TQRChildBand whose
    // ParentBand is this band), nullptr when none.
    TQRChildBand* ChildBand() const;
    bool HasChild() const { return ChildBand() != nullptr; }

    const QList<TQRPrintable*>& Printables() const { return FPrintables; }
    QList<TComponent*> GetChildren() const override;

private:
    friend class TQRPrintable;
    TQuickRep* FParentReport = nullptr;
    QList<TQRPrintable*> FPrintables;
    QList<double> FReadSizeValues;
};

class TQRBand : public TQRCustomBand {
public:
    using TQRCustomBand::TQRCustomBand;
    QString ClassName() const override { return QStringLiteral("TQRBand"); }
};

// Printed right after its ParentBand, whenever that prints.
class TQRChildBand : public TQRCustomBand {
public:
    explicit TQRChildBand(TComponent* AOwner = nullptr) : TQRCustomBand(AOwner) { BandType = rbChild; }
    ~TQRChildBand() override;
    QString ClassName() const override { return QStringLiteral("TQRChildBand"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    TQRCustomBand* ParentBand() const { return FParentBand; }
    void SetParentBand(TQRCustomBand* ABand);

private:
    TQRCustomBand* FParentBand = nullptr;
};
