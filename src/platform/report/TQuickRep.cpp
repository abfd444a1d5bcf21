/*
 * Keeps a report's bands and drives the production of its pages. FBands is the one list that
 * lookups, child listing and link clearing go through. A production lives as long as FMaker:
 * MakeNextPage creates the maker on its first call and drops it when the pages run out or an
 * exception passes, and losing a band or cancelling drops it too. Prepare runs such a production
 * from start to end and stores the pages.
 */
#include "platform/report/TQuickRep.h"

#include "platform/report/TQRGroup.h"
#include "platform/report/TQRPrintContext.h"
#include "platform/report/TQRReportMaker_p.h"
#include "platform/report/TQRSubDetail.h"

TQuickRep::TQuickRep(TComponent* AOwner) : TComponent(AOwner) {}

TQuickRep::~TQuickRep()
{
    // The maker was built on this report, so it goes while the bands are still attached.
    FMaker.reset();
    // Bands owned elsewhere outlive the report; they only lose it.
    while (!FBands.isEmpty())
        FBands.last()->SetParentReport(nullptr);
}

TQRCustomBand* TQuickRep::FindBand(TQRBandType AType) const
{
    for (TQRCustomBand* B : FBands)
        if (B->BandType == AType && B->Enabled)
            return B;
    return nullptr;
}

void TQuickRep::SetHasBand(TQRBandType AType, bool AValue)
{
    if (AValue) {
        if (FindBand(AType))
            return;
        auto* B = new TQRBand(Owner() ? Owner() : this);
        B->BandType = AType;
        B->SetParentReport(this);
        return;
    }
    // Going down keeps the indexes still to visit valid as deleted bands leave the list. Disabled
    // bands and duplicates of the type go too.
    for (qsizetype i = FBands.size() - 1; i >= 0; --i)
        if (FBands.at(i)->BandType == AType)
            delete FBands.at(i);
}

QList<TComponent*> TQuickRep::GetChildren() const
{
    QList<TComponent*> Children;
    for (TQRCustomBand* B : FBands)
        Children.append(B);
    // Loose printables belong to the object they were read with; only those
    // still among its components are handed out (a freed one is not touched).
    auto Alive = [](const TComponent* Holder, const TComponent* C) {
        // Only pointer values are compared, so C may already be freed. A null Holder, as for a
        // report without owner, answers false.
        for (int i = 0; Holder && i < Holder->ComponentCount(); ++i)
            if (Holder->Components(i) == C)
                return true;
        return false;
    };
    for (TComponent* C : FLoose)
        if (Alive(this, C) || Alive(Owner(), C))
            Children.append(C);
    return Children;
}

void TQuickRep::BandGone(TQRCustomBand* ABand)
{
    // A production under way holds the band; it cannot go on without it.
    FMaker.reset();
    // Links from the remaining bands are cleared so that none points at the lost one.
    for (TQRCustomBand* B : FBands) {
        if (auto* C = dynamic_cast<TQRChildBand*>(B); C && C->ParentBand() == ABand)
            C->SetParentBand(nullptr);
        if (auto* G = dynamic_cast<TQRGroup*>(B); G && G->FooterBand() == ABand)
            G->SetFooterBand(nullptr);
        if (auto* S = dynamic_cast<TQRSubDetail*>(B)) {
            if (S->HeaderBand() == ABand)
                S->SetHeaderBand(nullptr);
            if (S->FooterBand() == ABand)
                S->SetFooterBand(nullptr);
        }
    }
}

double TQuickRep::PrintableWidth() const
{
    return (Page.Width() - Page.LeftMarginTenths - Page.RightMarginTenths) / QRTenthsPerPixel;
}

bool TQuickRep::MakeNextPage(TQRPage& APage)
{
    if (!FMaker) {
        bool PrintReport = true;
        if (BeforePrint)
            BeforePrint(*this, PrintReport);
        // No maker exists yet, so a cancelled report skips AfterPrint, and the next call asks
        // BeforePrint again.
        if (!PrintReport)
            return false;
        FMaker = std::make_unique<TQRReportMaker>(*this);
    }
    bool Made = false;
    try {
        Made = FMaker->MakeNextPage(APage);
    } catch (...) {
        // A failed production is not resumed: the next call starts from the first page.
        FMaker.reset();
        throw;
    }
    if (!Made) {
        // Dropped before AfterPrint, so a handler asking for pages starts a new production.
        FMaker.reset();
        if (AfterPrint)
            AfterPrint(*this);
    }
    return Made;
}

void TQuickRep::CancelProduction() { FMaker.reset(); }

void TQuickRep::Prepare()
{
    // Otherwise a production under way would go on from its current page, and the kept pages would
    // lack the earlier ones.
    CancelProduction();
    FPages.clear();
    TQRPage P;
    while (MakeNextPage(P)) {
        FPages.append(std::move(P));
        // The page was moved from; it gets a fresh value before the next round fills it.
        P = TQRPage();
    }
}
