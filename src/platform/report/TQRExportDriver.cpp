#include "platform/report/TQRExportDriver.h"

#include "platform/components/Exception.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// Feeds made pages to the filter on a thread of its own, so that the next
// page is laid out while the filter gathers and writes the last one. The
// filter is only ever called from that thread, in the driver's order; a
// failure there stops the feed and is raised again on the caller's side.
class TFilterFeed {
public:
    explicit TFilterFeed(TQRExportFilter& AFilter) : FFilter(AFilter), FThread([this] { Run(); }) {}

    // Stops without finishing when the export did not come to its end.
    ~TFilterFeed()
    {
        {
            std::lock_guard Lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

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

    // Queues a page, or with none the end of the export; waits while enough
    // pages are queued. Raises the filter's failure, if it failed.
    void Push(std::optional<TQRPage>&& AItem)
    {
        std::deque<TQRPage> Written;
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return FDone || FQueue.size() < MaxQueued; });
        Written.swap(FWritten);
        // A written page or two are kept for their room; the rest go.
        while (!Written.empty() && FSpare.size() < 2) {
            FSpare.push_back(std::move(Written.front()));
            Written.pop_front();
        }
        if (FFailure)
            std::rethrow_exception(FFailure);
        if (FDone)
            return;
        FQueue.push_back(std::move(AItem));
        Lock.unlock();
        FChanged.notify_all();
        // The other written pages are freed here, on the thread that made
        // them: memory freed on another thread than its own costs both
        // threads a lock.
    }

    // Queues the end of the export, waits for the filter to finish and
    // raises its failure, if it failed.
    void Finish()
    {
        Push(std::nullopt);
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return FDone; });
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    // Pages held at most: enough to ride over an uneven page, few enough to
    // keep memory flat.
    static constexpr size_t MaxQueued = 4;

    void Run()
    {
        bool First = true;
        for (;;) {
            std::optional<TQRPage> Item;
            {
                std::unique_lock Lock(FMutex);
                FChanged.wait(Lock, [this] { return FStop || !FQueue.empty(); });
                if (FStop)
                    break;
                Item = std::move(FQueue.front());
                FQueue.pop_front();
            }
            FChanged.notify_all();
            try {
                if (!Item) {
                    FFilter.Finish();
                    break;
                }
                if (!First)
                    FFilter.NewPage();
                First = false;
                for (const auto& [Kind, Index] : std::as_const(Item->Order)) {
                    if (Kind != TQRPageItemKind::Text)
                        continue;
                    FFilter.PageTextOut(Item->Texts.at(Index));
                }
                FFilter.EndPage();
                std::lock_guard Lock(FMutex);
                FWritten.push_back(std::move(*Item));
            } catch (...) {
                std::lock_guard Lock(FMutex);
                FFailure = std::current_exception();
                break;
            }
        }
        {
            std::lock_guard Lock(FMutex);
            FDone = true;
            FQueue.clear();
        }
        FChanged.notify_all();
    }

    TQRExportFilter& FFilter;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::optional<TQRPage>> FQueue;
    std::deque<TQRPage> FWritten; // for the caller's thread to free or reuse
    std::deque<TQRPage> FSpare;   // the caller's: written pages kept for reuse
    std::exception_ptr FFailure;
    bool FStop = false;
    bool FDone = false;
    std::thread FThread; // last: starts once the rest is made
};

} // namespace

int QRExportReport(TQRPageProducer& Producer, TQRExportFilter& Filter, const std::function<bool(int)>& Progress)
{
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
