#pragma once
// A queue between threads that holds a bounded number of items: the hand-off
// of a producer that must not run far ahead of its consumer. Made for
// std::jthread: every wait takes the waiting thread's stop token and gives
// up once a stop is requested, so a jthread's destructor (request stop, then
// join) ends a thread blocked here without a flag of its own.
//
// Any thread may call any member. Close ends the hand-off for both sides:
// Push takes no more items, Pop hands out what is left and then nothing. A
// failure on either side is the caller's to carry (an exception_ptr set
// before Close is seen by whoever sees the queue closed).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

template <class T>
class TBoundedQueue {
public:
    static constexpr size_t Unbounded = std::numeric_limits<size_t>::max();

    // Capacity: the items held at most before Push waits (at least one).
    explicit TBoundedQueue(size_t Capacity) : FCapacity(Capacity ? Capacity : 1) {}

    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    // Waits for room and queues Item. False, with Item left as it was, when
    // the queue is closed or a stop is requested first.
    bool Push(T&& Item, std::stop_token Stop = {})
    {
        {
            std::unique_lock Lock(FMutex);
            FChanged.wait(Lock, Stop, [this] { return FClosed || FItems.size() < FCapacity; });
            if (Stop.stop_requested() || FClosed)
                return false;
            FItems.push_back(std::move(Item));
        }
        FChanged.notify_all();
        return true;
    }

    // Waits for an item and takes it. Nothing once a stop is requested, or
    // when the queue is closed and empty.
    std::optional<T> Pop(std::stop_token Stop = {})
    {
        std::optional<T> Item;
        {
            std::unique_lock Lock(FMutex);
            if (!WaitForItems(Lock, Stop))
                return Item;
            Item.emplace(std::move(FItems.front()));
            FItems.pop_front();
        }
        FChanged.notify_all();
        return Item;
    }

    // Waits for an item and takes every item queued then. Nothing once a
    // stop is requested, or when the queue is closed and empty.
    std::deque<T> PopAll(std::stop_token Stop = {})
    {
        std::deque<T> Items;
        {
            std::unique_lock Lock(FMutex);
            if (!WaitForItems(Lock, Stop))
                return Items;
            Items.swap(FItems);
        }
        FChanged.notify_all();
        return Items;
    }

    // Takes every item queued now, without waiting.
    std::deque<T> TakeAll()
    {
        std::deque<T> Items;
        {
            std::lock_guard Lock(FMutex);
            Items.swap(FItems);
        }
        FChanged.notify_all();
        return Items;
    }

    void Close()
    {
        {
            std::lock_guard Lock(FMutex);
            FClosed = true;
        }
        FChanged.notify_all();
    }

    bool Closed() const
    {
        std::lock_guard Lock(FMutex);
        return FClosed;
    }

private:
    // Waits for an item or the close; false when a stop is requested or
    // nothing is left to take.
    bool WaitForItems(std::unique_lock<std::mutex>& Lock, const std::stop_token& Stop)
    {
        FChanged.wait(Lock, Stop, [this] { return FClosed || !FItems.empty(); });
        return !Stop.stop_requested() && !FItems.empty();
    }

    const size_t FCapacity;
    mutable std::mutex FMutex;
    std::condition_variable_any FChanged;
    std::deque<T> FItems;
    bool FClosed = false;
};
