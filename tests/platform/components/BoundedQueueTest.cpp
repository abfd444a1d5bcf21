// The hand-off between threads: order, the bound, close and stop. No test
// waits for time: each thread's end is the join of its jthread.
#include "platform/components/TBoundedQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(BoundedQueue, HandsItemsOutInTheOrderPushed)
{
    TBoundedQueue<int> Q(3);
    ASSERT_TRUE(Q.Push(1));
    ASSERT_TRUE(Q.Push(2));
    ASSERT_TRUE(Q.Push(3));
    EXPECT_EQ(Q.Pop(), 1);
    EXPECT_EQ(Q.Pop(), 2);
    EXPECT_EQ(Q.Pop(), 3);
}

TEST(BoundedQueue, AClosedQueueTakesNothingAndHandsOutWhatIsLeft)
{
    TBoundedQueue<int> Q(4);
    Q.Push(1);
    Q.Push(2);
    Q.Close();
    int Late = 3;
    EXPECT_FALSE(Q.Push(std::move(Late)));
    EXPECT_TRUE(Q.Closed());
    EXPECT_EQ(Q.Pop(), 1);
    EXPECT_EQ(Q.Pop(), 2);
    EXPECT_EQ(Q.Pop(), std::nullopt);
    EXPECT_TRUE(Q.PopAll().empty());
}

// A closing from another thread ends a consumer waiting on an empty queue.
TEST(BoundedQueue, CloseEndsAWaitingPop)
{
    TBoundedQueue<int> Q(1);
    std::optional<int> Got = 0;
    {
        std::jthread Consumer([&] { Got = Q.Pop(); });
        Q.Close();
    }
    EXPECT_EQ(Got, std::nullopt);
}

// A jthread's stop ends its wait, at either end of the queue; an item not
// taken stays with its owner.
TEST(BoundedQueue, StopEndsAWaitingPopAndAWaitingPush)
{
    TBoundedQueue<int> Empty(1);
    std::optional<int> Popped = 0;
    TBoundedQueue<int> Full(1);
    Full.Push(1);
    bool Pushed = true;
    {
        std::jthread Consumer([&](std::stop_token Stop) { Popped = Empty.Pop(Stop); });
        std::jthread Producer([&](std::stop_token Stop) { Pushed = Full.Push(2, Stop); });
    } // each destructor requests the stop and joins
    EXPECT_EQ(Popped, std::nullopt);
    EXPECT_FALSE(Pushed);
    EXPECT_EQ(Full.TakeAll(), std::deque<int>{1});
}

// Once a stop is requested nothing is handed out, even with items queued.
TEST(BoundedQueue, NothingIsHandedOutAfterAStop)
{
    TBoundedQueue<int> Q(2);
    Q.Push(1);
    std::stop_source Source;
    Source.request_stop();
    EXPECT_EQ(Q.Pop(Source.get_token()), std::nullopt);
    EXPECT_TRUE(Q.PopAll(Source.get_token()).empty());
    EXPECT_FALSE(Q.Push(2, Source.get_token()));
    EXPECT_EQ(Q.TakeAll(), std::deque<int>{1});
}

// A producer far ahead of its consumer never has more than the bound queued.
// A consumer that asks for several items is handed them together: each
// batch holds at least that many (the capacity at most), but the last,
// which the close hands out. A producer that finds the queue full, and a
// consumer that takes one item at a time, still see every item in order.
TEST(BoundedQueue, NeverHoldsMoreThanItsCapacityAndHandsOutBatchesInOrder)
{
    constexpr int Count = 500;
    struct TCase {
        size_t Capacity;
        size_t AtLeast; // 0: one item at a time (Pop)
    };
    for (const TCase C : {TCase{2, 1}, TCase{4, 3}, TCase{4, 9}, TCase{8, 4}, TCase{1, 1}, TCase{5, 0}, TCase{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "capacity " << C.Capacity << ", at least " << C.AtLeast);
        TBoundedQueue<int> Q(C.Capacity);
        std::jthread Producer([&Q] {
            for (int I = 0; I < Count; ++I)
                Q.Push(int(I));
            Q.Close();
        });
        std::vector<int> Got;
        for (;;) {
            if (C.AtLeast == 0) {
                const std::optional<int> Item = Q.Pop();
                if (!Item)
                    break;
                Got.push_back(*Item);
                continue;
            }
            std::deque<int> Items = Q.PopAll({}, C.AtLeast);
            if (Items.empty())
                break;
            EXPECT_LE(Items.size(), C.Capacity);
            if (Got.size() + Items.size() < size_t(Count)) {
                EXPECT_GE(Items.size(), std::min(C.AtLeast, C.Capacity));
            }
            Got.insert(Got.end(), Items.begin(), Items.end());
        }
        ASSERT_EQ(Got.size(), size_t(Count));
        for (int I = 0; I < Count; ++I)
            ASSERT_EQ(Got[size_t(I)], I);
    }
}

// A consumer waiting for more items than are left is handed the rest at the close.
TEST(BoundedQueue, CloseHandsOutFewerThanAskedFor)
{
    TBoundedQueue<int> Q(8);
    std::deque<int> Got;
    {
        std::jthread Consumer([&] { Got = Q.PopAll({}, 4); });
        Q.Push(1);
        Q.Push(2);
        Q.Close();
    }
    EXPECT_EQ(Got, (std::deque<int>{1, 2}));
}

} // namespace
