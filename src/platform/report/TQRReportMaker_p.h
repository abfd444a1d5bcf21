#pragma once
// The layout of one production of a TQuickRep: goes through the data set
// record by record and prints bands into pages, handing each page out as
// soon as it is complete. Positions on the page are tenths of a millimetre;
// band heights and printables are pixels at 96 per inch.
#include "platform/report/TQRPage.h"
#include "platform/report/TQRExpression.h"
#include "platform/report/TQRPrintContext.h"

#include <QHash>
#include <QList>

#include <deque>
#include <vector>

class TDataSet;
class TQRChildBand;
class TQRCustomBand;
class TQRGroup;
class TQRPrintable;
class TQRSubDetail;
class TQuickRep;

class TQRReportMaker {
public:
    explicit TQRReportMaker(TQuickRep& AReport);
    // The next complete page; false when the report is done.
    bool MakeNextPage(TQRPage& Page);

private:
    enum class TPhase { Start, Records, Summary, Done };
    TQuickRep& FReport;
    TQRPrintContext FContext;
    TPhase FPhase = TPhase::Start;
    TDataSet* FData = nullptr;
    std::deque<TQRPage> FReady;
    TQRPage FPage;
    TQRPage FSpare;               // lists of a page given back, reused by the next page
    TQRLineJoin FJoin;
    bool FPageOpen = false;
    bool FPageFresh = true;       // nothing but the page's headers printed on it yet
    double FY = 0;                // next band's top, tenths of a millimetre from the paper's top
    double FBodyBottom = 0;       // lowest bottom of a body band, tenths
    double FBandWidth = 0;        // pixels

    TQRCustomBand *FTitle = nullptr, *FPageHeader = nullptr, *FColumnHeader = nullptr, *FDetail = nullptr,
                  *FPageFooter = nullptr, *FSummary = nullptr;
    QList<TQRGroup*> FGroups;
    std::vector<TQRExpression> FGroupExpressions;
    QList<TQRValue> FGroupValues;
    QList<TQRSubDetail*> FSubDetails;
    QHash<TQRCustomBand*, TQRChildBand*> FChildren;
    QList<TQRPrintable*> FMasterPrintables;            // advanced per report record
    QHash<TQRSubDetail*, QList<TQRPrintable*>> FSubPrintables; // advanced per sub-detail record
    bool FAnyRecord = false;

    void Step();
    void Start();
    void ProcessRecord();
    void Finish();
    void NewPage();
    void EndPage(bool Last);
    void PrintBand(TQRCustomBand* Band);
    void Emit(TQRCustomBand* Band, double Top);
    void PrintSubDetail(TQRSubDetail* Sub);
    double Tenths(double Px) const { return Px * QRTenthsPerPixel; }
};
