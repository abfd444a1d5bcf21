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
//
// A thread is woken only when what it waits for is there: a waiting
// consumer once the items it asked for are queued, a producer that found the
// queue full once half of it has been taken. Each wake-up is a switch
// between threads, and items handed over one at a time would cost one each.
#include <algorithm>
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
    explicit TBoundedQueue(size_t Capacity)
        : FCapacity(Capacity ? Capacity : 1), FRefillAt(FCapacity - std::max<size_t>(1, FCapacity / 2))
    {
    }

    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    // Waits for room and queues Item. False, with Item left as it was, when
    // the queue is closed or a stop is requested first. A producer that
    // finds the queue full waits until half of it is taken.
    bool Push(T&& Item, std::stop_token Stop = {})
    {
        bool Wake = false;
        {
            std::unique_lock Lock(FMutex);
            if (!FClosed && FItems.size() >= FCapacity) {
                ++FPushers;
                FRoom.wait(Lock, Stop, [this] { return FClosed || FItems.size() <= FRefillAt; });
                --FPushers;
            }
            if (Stop.stop_requested() || FClosed)
                return false;
            FItems.push_back(std::move(Item));
            Wake = FPoppers > 0 && FItems.size() >= FWanted;
        }
        if (Wake)
            FReady.notify_all();
        return true;
    }

    // Waits for an item and takes it. Nothing once a stop is requested, or
    // when the queue is closed and empty.
    std::optional<T> Pop(std::stop_token Stop = {})
    {
        std::optional<T> Item;
        bool Wake = false;
        {
            std::unique_lock Lock(FMutex);
            if (!WaitForItems(Lock, Stop, 1))
                return Item;
            Item.emplace(std::move(FItems.front()));
            FItems.pop_front();
            Wake = FPushers > 0 && FItems.size() <= FRefillAt;
        }
        if (Wake)
            FRoom.notify_all();
        return Item;
    }

    // Waits for AtLeast items (the capacity at most), or the close, and
    // takes every item queued then. Nothing once a stop is requested, or
    // when the queue is closed and empty.
    std::deque<T> PopAll(std::stop_token Stop = {}, size_t AtLeast = 1)
    {
        std::deque<T> Items;
        bool Wake = false;
        {
            std::unique_lock Lock(FMutex);
            if (!WaitForItems(Lock, Stop, std::clamp<size_t>(AtLeast, 1, FCapacity)))
                return Items;
            Items.swap(FItems);
            Wake = FPushers > 0 && FItems.size() <= FRefillAt;
        }
        if (Wake)
            FRoom.notify_all();
        return Items;
    }

    // Takes every item queued now, without waiting.
    std::deque<T> TakeAll()
    {
        std::deque<T> Items;
        bool Wake = false;
        {
            std::lock_guard Lock(FMutex);
            Items.swap(FItems);
            Wake = FPushers > 0 && FItems.size() <= FRefillAt;
        }
        if (Wake)
            FRoom.notify_all();
        return Items;
    }

    void Close()
    {
        {
            std::lock_guard Lock(FMutex);
            FClosed = true;
        }
        FRoom.notify_all();
        FReady.notify_all();
    }

    bool Closed() const
    {
        std::lock_guard Lock(FMutex);
        return FClosed;
    }

private:
    static constexpr size_t NoneWanted = std::numeric_limits<size_t>::max();

    // Waits for Wanted items or the close; false when a stop is requested or
    // nothing is left to take.
    bool WaitForItems(std::unique_lock<std::mutex>& Lock, const std::stop_token& Stop, size_t Wanted)
    {
        if (!FClosed && FItems.size() < Wanted) {
            // Producers wake the consumers once the fewest any of them
            // waits for are queued; the others look and wait on.
            ++FPoppers;
            FWanted = std::min(FWanted, Wanted);
            FReady.wait(Lock, Stop, [this, Wanted] { return FClosed || FItems.size() >= Wanted; });
            if (--FPoppers == 0)
                FWanted = NoneWanted;
        }
        return !Stop.stop_requested() && !FItems.empty();
    }

    const size_t FCapacity;
    const size_t FRefillAt; // a producer that found the queue full waits for this many at most
    mutable std::mutex FMutex;
    std::condition_variable_any FRoom;  // producers wait here
    std::condition_variable_any FReady; // consumers wait here
    std::deque<T> FItems;
    size_t FPushers = 0;          // producers waiting
    size_t FPoppers = 0;          // consumers waiting
    size_t FWanted = NoneWanted;  // the fewest items a waiting consumer waits for
    bool FClosed = false;
};
