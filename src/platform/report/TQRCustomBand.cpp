/*
 * Keeps the links between a band, its report and its printables, and turns band types into names
 * and back. A band and its report point at each other, so SetParentReport changes both sides
 * together. The link to a child band is stored only in the child, and ChildBand searches the
 * report for it.
 */
#include "platform/report/TQRCustomBand.h"

#include "platform/report/TQREnumNames_p.h"
#include "platform/report/TQRGroup.h"
#include "platform/report/TQRPrintable.h"
#include "platform/report/TQRSubDetail.h"
#include "platform/report/TQuickRep.h"

namespace {
// Indexed by TQRBandType, so the order must match the enum: rbDetail is 2 and picks the third
// name.
const char* const BandTypeNames[] = {"rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary",
                                     "rbGroupHeader", "rbGroupFooter", "rbSubDetail", "rbColumnHeader",
                                     "rbOverlay", "rbChild"};
}

QString BandTypeName(TQRBandType AType) { return QLatin1String(BandTypeNames[AType]); }

bool BandTypeFromName(const QString& AName, TQRBandType& AType) { return QREnumFromName(BandTypeNames, AName, AType); }

TQRCustomBand::TQRCustomBand(TComponent* AOwner) : TComponent(AOwner) {}

// The loop ends only because SetParent(nullptr) takes each printable out of FPrintables.
TQRCustomBand::~TQRCustomBand()
{
    // The printables stay with their owner; they only lose their band.
    while (!FPrintables.isEmpty())
        FPrintables.last()->SetParent(nullptr);
    SetParentReport(nullptr);
}

void TQRCustomBand::SetParentReport(TQuickRep* AReport)
{
    // Setting the same report again keeps the band's place in FBands instead of moving it last.
    if (FParentReport == AReport)
        return;
    if (FParentReport) {
        // Called while the band is still listed and FParentReport still names the old report.
        FParentReport->BandGone(this);
        FParentReport->FBands.removeOne(this);
    }
    FParentReport = AReport;
    if (FParentReport)
        FParentReport->FBands.append(this);
}

TQRChildBand* TQRCustomBand::ChildBand() const
{
    if (!FParentReport)
        return nullptr;
    // If several children name this band, the first in list order wins.
    for (TQRCustomBand* B : FParentReport->BandList())
        if (auto* Child = dynamic_cast<TQRChildBand*>(B); Child && Child->ParentBand() == this)
            return Child;
    return nullptr;
}

QList<TComponent*> TQRCustomBand::GetChildren() const
{
    QList<TComponent*> Children;
    Children.reserve(FPrintables.size());
    for (TQRPrintable* P : FPrintables)
        Children.append(P);
    return Children;
}

TQRChildBand::~TQRChildBand() = default;

// A band given itself gets no parent; otherwise ChildBand would return the band itself.
void TQRChildBand::SetParentBand(TQRCustomBand* ABand) { FParentBand = ABand == this ? nullptr : ABand; }

TQRGroup::~TQRGroup() = default;

void TQRGroup::SetFooterBand(TQRCustomBand* ABand) { FFooterBand = ABand == this ? nullptr : ABand; }

TQRSubDetail::~TQRSubDetail() = default;

void TQRSubDetail::SetHeaderBand(TQRCustomBand* ABand) { FHeaderBand = ABand == this ? nullptr : ABand; }

void TQRSubDetail::SetFooterBand(TQRCustomBand* ABand) { FFooterBand = ABand == this ? nullptr : ABand; }
