#include "platform/report/TQRExportDriver.h"

#include "platform/components/Exception.h"

int QRExportReport(TQRPageProducer& Producer, TQRExportFilter& Filter, const std::function<bool(int)>& Progress)
{
    Filter.Start(qRound(Producer.PaperWidth()), qRound(Producer.PaperHeight()), Producer.ReportFont());
    Filter.EndPage();
    int Pages = 0;
    TQRPage Page;
    bool Have = Producer.MakeNextPage(Page);
    while (Have) {
        for (const auto& [Kind, Index] : Page.Order) {
            if (Kind != TQRPageItemKind::Text)
                continue;
            const TQRPageText& T = Page.Texts.at(Index);
            Filter.TextOut(T.ExportX(), T.Top, T.Font, T.BackColor, T.Alignment, T.Text);
        }
        Filter.EndPage();
        ++Pages;
        if (Progress && !Progress(Pages))
            throw EAbort();
        Page = TQRPage();
        Have = Producer.MakeNextPage(Page);
        if (Have)
            Filter.NewPage();
    }
    Filter.Finish();
    return Pages;
}
