#pragma once
// TQuickRep: a banded report over a data set. Its bands (TQRBand and kin,
// parented to it) print by BandType: the title once at the start, the page
// header on every page (on the first only with FirstPageHeader), the column
// header under it, a detail band per record of DataSet with its group,
// child and sub-detail bands, the summary after the last record, and the
// page footer at the foot of every page (of the last only with
// LastPageFooter). A band that does not fit in what is left of a page
// starts a new page. Bands sit within the page margins at the left margin,
// as wide as the paper less both margins.
//
// The report is a page producer: MakeNextPage makes the pages one at a time
// (BeforePrint runs before the first, and a report that it cancels makes no
// page); after the last page it answers false, and the next call starts a
// new production. Nothing is made when DataSet is empty and PrintIfEmpty is
// false. Prepare makes all pages at once and keeps them (Pages).
// The data set is left positioned after its last record.
#include "platform/components/TComponent.h"
#include "platform/report/TQRCustomBand.h"
#include "platform/report/TQRFrame.h"
#include "platform/report/TQRPage.h"
#include "platform/report/TQRPageSetup.h"
#include "platform/report/TQRPrinterSettings.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

class TDataSet;
class TQRReportMaker;

enum TQROption { FirstPageHeader = 1, LastPageFooter = 2, Compression = 4 };
using TQROptions = int; // or-ed TQROption bits

class TQuickRep : public TComponent, public TQRPageProducer {
public:
    explicit TQuickRep(TComponent* AOwner = nullptr);
    ~TQuickRep() override;
    QString ClassName() const override { return QStringLiteral("TQuickRep"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    void ReadChild(TComponent* Child) override;

    TDataSet* DataSet = nullptr;
    QString ReportTitle;
    TFont Font;
    TQRUnit Units = TQRUnit::MM;
    int Zoom = 100;              // of the designer's view; the layout is always at 100 %
    TQROptions Options = FirstPageHeader | LastPageFooter;
    bool PrintIfEmpty = true;
    bool SnapToGrid = true;
    TQRFrame Frame;
    TQRPageSetup Page;
    TQRPrinterSettings PrinterSettings;
    // Called before each production; clearing PrintReport makes no page.
    std::function<void(TQuickRep& Sender, bool& PrintReport)> BeforePrint;
    std::function<void(TQuickRep& Sender)> AfterPrint;
    QString BeforePrintHandler; // the stored name of the BeforePrint handler

    // The bands, in the order they were parented.
    const QList<TQRCustomBand*>& BandList() const { return FBands; }
    // The first enabled band of that type, nullptr when none.
    TQRCustomBand* FindBand(TQRBandType AType) const;
    // The "Bands.HasXxx" switches: true adds a band of that type (owned by
    // the report's owner, or by the report when it has none), false frees it.
    bool HasBand(TQRBandType AType) const { return FindBand(AType) != nullptr; }
    void SetHasBand(TQRBandType AType, bool AValue);
    QList<TComponent*> GetChildren() const override;

    // Printing date and time; the current time at each production unless set.
    void SetPrintDateTime(const QDateTime& ADateTime) { FPrintDateTime = ADateTime; }

    // The width bands print with: the paper's width as oriented less both margins, pixels at 96 per inch.
    double PrintableWidth() const;

    // TQRPageProducer
    bool MakeNextPage(TQRPage& Page) override;
    QString Title() const override { return ReportTitle; }
    TFont ReportFont() const override { return Font; }
    double PaperWidth() const override { return Page.Width(); }
    double PaperHeight() const override { return Page.Length(); }
    void SetTextsOnly(bool ATextsOnly) override { FTextsOnly = ATextsOnly; }

    // Ends a production under way (the next MakeNextPage starts again).
    void CancelProduction();
    // Makes every page now and keeps them; PageCount is their number.
    void Prepare();
    const QList<TQRPage>& Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }

    // The preview window and the printer (through the output layer). Print
    // answers true when every page was printed, false when the job was
    // cancelled or no output file was given for a printer that needs one.
    void Preview();
    bool Print();

private:
    friend class TQRCustomBand;
    friend class TQRReportMaker;
    QList<TQRCustomBand*> FBands;
    QList<TComponent*> FLoose; // printables read on the report outside any band (not printed)
    QList<TQRPage> FPages;
    QDateTime FPrintDateTime;
    std::unique_ptr<TQRReportMaker> FMaker;
    bool FTextsOnly = false;
    void BandGone(TQRCustomBand* ABand);
};
