#include "platform/report/TQRExportDriver.h"

#include "platform/components/Exception.h"
#include "platform/components/TBoundedQueue.h"

#include <deque>
#include <exception>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace {

// Feeds made pages to the filter on a thread of its own, so that the next
// page is laid out while the filter gathers and writes the last one. The
// filter is only ever called from that thread, in the driver's order; a
// failure there stops the feed and is raised again on the caller's side.
class TFilterFeed {
public:
    explicit TFilterFeed(TQRExportFilter& AFilter)
        : FFilter(AFilter), FThread([this](std::stop_token Stop) { Run(Stop); })
    {
    }

    // Stops without finishing when the export did not come to its end (the
    // thread's stop ends its wait for a page).
    ~TFilterFeed() = default;

    TFilterFeed(const TFilterFeed&) = delete;
    TFilterFeed& operator=(const TFilterFeed&) = delete;

    // A page the filter is done with, for the next page to be made in its
    // room (the producer reuses its lists); an empty page when none is back.
    TQRPage Recycled()
    {
        if (FSpare.empty())
            return {};
        TQRPage Page = std::move(FSpare.front());
        FSpare.pop_front();
        return Page;
    }

    // Queues a page; waits while enough pages are queued. Raises the
    // filter's failure, if it failed.
    void Push(TQRPage&& Page)
    {
        if (!FPages.Push(std::move(Page)) && FFailure)
            std::rethrow_exception(FFailure);
        std::deque<TQRPage> Written = FWritten.TakeAll();
        // A written page or two are kept for their room; the rest go.
        while (!Written.empty() && FSpare.size() < 2) {
            FSpare.push_back(std::move(Written.front()));
            Written.pop_front();
        }
        // The other written pages are freed here, on the thread that made
        // them: memory freed on another thread than its own costs both
        // threads a lock.
    }

    // Ends the pages, waits for the filter to finish and raises its
    // failure, if it failed.
    void Finish()
    {
        FPages.Close();
        FThread.join();
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    // Pages held at most: enough to ride over an uneven page, few enough to
    // keep memory flat. The filter takes them a few at a time, so that the
    // threads do not switch for every page.
    static constexpr size_t MaxQueued = 8, TakenTogether = 4;

    void Run(std::stop_token Stop)
    {
        try {
            bool First = true;
            for (;;) {
                std::deque<TQRPage> Pages = FPages.PopAll(Stop, TakenTogether);
                if (Pages.empty())
                    break;
                for (TQRPage& Page : Pages) {
                    if (Stop.stop_requested())
                        return;
                    if (!First)
                        FFilter.NewPage();
                    First = false;
                    for (const auto& [Kind, Index] : std::as_const(Page.Order)) {
                        if (Kind != TQRPageItemKind::Text)
                            continue;
                        FFilter.PageTextOut(Page.Texts.at(Index));
                    }
                    FFilter.EndPage();
                    FWritten.Push(std::move(Page));
                }
            }
            if (!Stop.stop_requested())
                FFilter.Finish();
        } catch (...) {
            FFailure = std::current_exception();
            FPages.Close(); // seen by the caller's next Push
        }
    }

    TQRExportFilter& FFilter;
    TBoundedQueue<TQRPage> FPages{MaxQueued};
    TBoundedQueue<TQRPage> FWritten{TBoundedQueue<TQRPage>::Unbounded}; // for the caller's thread to free or reuse
    std::deque<TQRPage> FSpare;  // the caller's: written pages kept for reuse
    std::exception_ptr FFailure; // the filter's, set before FPages is closed
    std::jthread FThread;        // last: starts once the rest is made, stops and joins first
};

} // namespace

int QRExportReport(TQRPageProducer& Producer, TQRExportFilter& Filter, const std::function<bool(int)>& Progress)
{
    // The filter takes the texts alone: the pages are made without lines,
    // and the producer makes them in full again afterwards.
    struct TTextsOnly {
        TQRPageProducer& Producer;
        explicit TTextsOnly(TQRPageProducer& AProducer) : Producer(AProducer) { Producer.SetTextsOnly(true); }
        ~TTextsOnly() { Producer.SetTextsOnly(false); }
    } TextsOnly(Producer);
    Filter.Start(qRound(Producer.PaperWidth()), qRound(Producer.PaperHeight()), Producer.ReportFont());
    Filter.EndPage();
    TFilterFeed Feed(Filter);
    int Pages = 0;
    for (;;) {
        TQRPage Page = Feed.Recycled();
        if (!Producer.MakeNextPage(Page))
            break;
        Feed.Push(std::move(Page));
        ++Pages;
        if (Progress && !Progress(Pages))
            throw EAbort();
    }
    Feed.Finish();
    return Pages;
}
