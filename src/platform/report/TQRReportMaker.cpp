#include "platform/report/TQRReportMaker_p.h"

#include "platform/report/TQRCustomBand.h"
#include "platform/report/TQRDataAccess.h"
#include "platform/report/TQRFontMap.h"
#include "platform/report/TQRGroup.h"
#include "platform/report/TQRPrintable.h"
#include "platform/report/TQRSubDetail.h"
#include "platform/report/TQuickRep.h"

#include <utility>

TQRReportMaker::TQRReportMaker(TQuickRep& AReport) : FReport(AReport)
{
    for (TQRCustomBand* B : FReport.BandList()) {
        if (!B->Enabled)
            continue;
        auto First = [&](TQRCustomBand*& Slot) {
            if (!Slot)
                Slot = B;
        };
        if (auto* Child = dynamic_cast<TQRChildBand*>(B)) {
            if (Child->ParentBand() && !FChildren.contains(Child->ParentBand()))
                FChildren.insert(Child->ParentBand(), Child);
            continue;
        }
        if (auto* G = dynamic_cast<TQRGroup*>(B)) {
            FGroups.append(G);
            continue;
        }
        if (auto* S = dynamic_cast<TQRSubDetail*>(B)) {
            FSubDetails.append(S);
            continue;
        }
        switch (B->BandType) {
        case rbTitle: First(FTitle); break;
        case rbPageHeader: First(FPageHeader); break;
        case rbColumnHeader: First(FColumnHeader); break;
        case rbDetail: First(FDetail); break;
        case rbPageFooter: First(FPageFooter); break;
        case rbSummary: First(FSummary); break;
        default: break; // group footers and sub-detail headers print through their owners
        }
    }
    for (TQRCustomBand* B : FReport.BandList()) {
        if (!B->Enabled)
            continue;
        if (auto* S = dynamic_cast<TQRSubDetail*>(B)) {
            FSubPrintables.insert(S, S->Printables());
            continue;
        }
        FMasterPrintables.append(B->Printables());
    }
    FContext.Report = &FReport;
    FContext.Fonts = &TQRFontMap::Instance();
    FContext.Page = &FPage;
    FContext.Join = &FJoin;
    FBandWidth = FReport.PrintableWidth();
}

bool TQRReportMaker::MakeNextPage(TQRPage& Page)
{
    // What Page holds is done with (it is replaced below): its lists are
    // room for a page to come (see EndPage).
    FContext.TextsOnly = FReport.FTextsOnly;
    const bool Taken = FSpare.Texts.capacity() == 0 && Page.Texts.capacity() > 0;
    if (Taken)
        FSpare = std::move(Page);
    while (FReady.empty() && FPhase != TPhase::Done)
        Step();
    if (FReady.empty()) {
        if (Taken && FSpare.Texts.capacity() > 0)
            Page = std::exchange(FSpare, TQRPage()); // no page: the caller's is left as it was
        return false;
    }
    Page = std::move(FReady.front());
    FReady.pop_front();
    return true;
}

void TQRReportMaker::Step()
{
    switch (FPhase) {
    case TPhase::Start:
        Start();
        break;
    case TPhase::Records:
        if (!FData || FData->Eof())
            FPhase = TPhase::Summary;
        else
            ProcessRecord();
        break;
    case TPhase::Summary:
        Finish();
        FPhase = TPhase::Done;
        break;
    case TPhase::Done:
        break;
    }
}

void TQRReportMaker::Start()
{
    FContext.Now = FReport.FPrintDateTime.isValid() ? FReport.FPrintDateTime : QDateTime::currentDateTime();
    bool Empty = false;
    if (FReport.DataSet) {
        FData = FReport.DataSet;
        if (!FData->Active())
            FData->Open();
        FData->First();
        Empty = FData->Eof();
    }
    if (Empty && !FReport.PrintIfEmpty) {
        FPhase = TPhase::Done;
        return;
    }
    for (TQRGroup* G : FGroups) {
        FGroupExpressions.emplace_back();
        FGroupExpressions.back().Compile(G->Expression);
    }
    for (TQRPrintable* P : FMasterPrintables)
        P->BeginProduction(FContext);
    for (const QList<TQRPrintable*>& L : FSubPrintables)
        for (TQRPrintable* P : L)
            P->BeginProduction(FContext);
    NewPage();
    FPhase = TPhase::Records;
}

void TQRReportMaker::ProcessRecord()
{
    // Group breaks: the outermost group whose value changed ends itself and
    // every group inside it (innermost footer first), then their headers print.
    int Break = FAnyRecord ? -1 : 0;
    if (!FGroups.isEmpty()) {
        TQRFieldLookup Lookup = [this](const QString& Name) { return QRData::Value(*FData->FieldByName(Name)); };
        QList<TQRValue> Values;
        for (qsizetype i = 0; i < FGroups.size(); ++i) {
            Values.append(FGroupExpressions[size_t(i)].Value(Lookup));
            if (Break < 0 && FAnyRecord && !(Values.last() == FGroupValues.value(i)))
                Break = int(i);
        }
        if (FAnyRecord && Break >= 0)
            for (qsizetype i = FGroups.size() - 1; i >= Break; --i)
                if (FGroups.at(i)->FooterBand())
                    PrintBand(FGroups.at(i)->FooterBand());
        FGroupValues = Values;
    }

    ++FContext.DetailNo;
    for (TQRPrintable* P : std::as_const(FMasterPrintables))
        P->UpdateRecord(FContext);
    if (Break >= 0)
        for (qsizetype i = Break; i < FGroups.size(); ++i)
            PrintBand(FGroups.at(i));
    if (FDetail)
        PrintBand(FDetail);
    // Walked as const: a range-for over a non-const list detaches it, and an
    // empty list makes a new empty block every time.
    for (TQRSubDetail* S : std::as_const(FSubDetails))
        PrintSubDetail(S);
    FAnyRecord = true;
    FData->Next();
}

void TQRReportMaker::PrintSubDetail(TQRSubDetail* Sub)
{
    if (!Sub->DataSet)
        return;
    TDataSet& S = *Sub->DataSet;
    S.First();
    const bool Empty = S.Eof();
    if (Empty && !Sub->PrintIfEmpty)
        return;
    if (Sub->HeaderBand())
        PrintBand(Sub->HeaderBand());
    const QList<TQRPrintable*> Printables = FSubPrintables.value(Sub);
    for (; !S.Eof(); S.Next()) {
        for (TQRPrintable* P : Printables)
            P->UpdateRecord(FContext);
        PrintBand(Sub);
    }
    if (Sub->FooterBand())
        PrintBand(Sub->FooterBand());
}

void TQRReportMaker::Finish()
{
    if (FAnyRecord)
        for (qsizetype i = FGroups.size() - 1; i >= 0; --i)
            if (FGroups.at(i)->FooterBand())
                PrintBand(FGroups.at(i)->FooterBand());
    if (FSummary)
        PrintBand(FSummary);
    EndPage(true);
}

void TQRReportMaker::NewPage()
{
    // FPage is fresh here (EndPage left it empty, with room reserved).
    FJoin.Clear();
    FPage.PaperWidth = FReport.Page.Width();
    FPage.PaperHeight = FReport.Page.Length();
    FPageOpen = true;
    ++FContext.PageNumber;
    FY = FReport.Page.TopMarginTenths;
    FBodyBottom = FReport.Page.Length() - FReport.Page.BottomMarginTenths;
    if (FPageFooter)
        FBodyBottom -= Tenths(FPageFooter->Height);
    auto Header = [this](TQRCustomBand* B) {
        if (!B)
            return;
        bool Print = true;
        if (B->BeforePrint)
            B->BeforePrint(*B, Print);
        if (Print) {
            Emit(B, FY);
            FY += Tenths(B->Height);
        }
        if (B->AfterPrint)
            B->AfterPrint(*B, Print);
        if (TQRChildBand* C = FChildren.value(B))
            PrintBand(C);
    };
    FPageFresh = true;
    if (FPageHeader && (FContext.PageNumber > 1 || (FReport.Options & FirstPageHeader)))
        Header(FPageHeader);
    if (FContext.PageNumber == 1 && FTitle)
        Header(FTitle);
    Header(FColumnHeader);
    FPageFresh = true;
}

void TQRReportMaker::EndPage(bool Last)
{
    if (!FPageOpen)
        return;
    if (FPageFooter && (!Last || (FReport.Options & LastPageFooter))) {
        bool Print = true;
        if (FPageFooter->BeforePrint)
            FPageFooter->BeforePrint(*FPageFooter, Print);
        if (Print)
            Emit(FPageFooter, FReport.Page.Length() - FReport.Page.BottomMarginTenths - Tenths(FPageFooter->Height));
    }
    if (FReport.Frame.Any()) {
        FContext.OriginX = FReport.Page.LeftMarginTenths;
        FContext.OriginY = FReport.Page.TopMarginTenths;
        const double HeightPx = (FReport.Page.Length() - FReport.Page.TopMarginTenths - FReport.Page.BottomMarginTenths) / QRTenthsPerPixel;
        FContext.AddFrame(0, 0, FBandWidth, HeightPx, FReport.Frame);
    }
    // A preview holds every page: no spare capacity is kept. The next page
    // starts with room for as many items as this one had.
    const qsizetype Texts = FPage.Texts.size(), Lines = FPage.Lines.size(), Order = FPage.Order.size();
    FPage.Texts.squeeze();
    FPage.Lines.squeeze();
    FPage.Rects.squeeze();
    FPage.Order.squeeze();
    FReady.push_back(std::move(FPage));
    // The next page goes into the lists of a page its consumer gave back
    // (a caller that makes page after page into the same TQRPage does):
    // their memory is at hand, where fresh lists may take new pages of
    // memory from the system for every page of the report.
    FPage = std::exchange(FSpare, TQRPage());
    FPage.Texts.clear();
    FPage.Lines.clear();
    FPage.Rects.clear();
    FPage.Images.clear();
    FPage.Order.clear();
    FPage.Texts.reserve(Texts);
    FPage.Lines.reserve(Lines);
    FPage.Order.reserve(Order);
    FPageOpen = false;
}

void TQRReportMaker::PrintBand(TQRCustomBand* Band)
{
    if (!Band->Enabled)
        return;
    bool Print = true;
    if (Band->BeforePrint)
        Band->BeforePrint(*Band, Print);
    if (Print) {
        const double H = Tenths(Band->Height);
        // A band taller than an empty page prints there anyway (cut at the
        // page's foot) rather than asking for page after page.
        if (!FPageFresh && (Band->ForceNewPage || FY + H > FBodyBottom + 0.001)) {
            EndPage(false);
            NewPage();
        }
        Emit(Band, FY);
        FY += H;
        FPageFresh = false;
    }
    if (Band->AfterPrint)
        Band->AfterPrint(*Band, Print);
    if (Print)
        if (TQRChildBand* C = FChildren.value(Band))
            PrintBand(C);
}

void TQRReportMaker::Emit(TQRCustomBand* Band, double Top)
{
    FContext.OriginX = FReport.Page.LeftMarginTenths;
    FContext.OriginY = Top;
    FContext.BandWidth = FBandWidth;
    FContext.BandHeight = Band->Height;
    const TColor Back = QRPrintColor(Band->Color);
    if (Back != clWhite && Back != clNone) {
        TQRPageRect R;
        R.Left = FContext.X(0);
        R.Top = FContext.Y(0);
        R.Width = Tenths(FBandWidth);
        R.Height = Tenths(Band->Height);
        R.PenWidth = 0;
        R.Brush.Color = Back;
        FPage.AddRect(R);
    }
    if (Band->Frame.Any())
        FContext.AddFrame(0, 0, FBandWidth, Band->Height, Band->Frame);
    for (TQRPrintable* P : Band->Printables())
        if (P->Enabled)
            P->Print(FContext);
}
