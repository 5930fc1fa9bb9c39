// The hand-over between downloading and storing: bounded in bytes (one message always gets in),
// in order, what is queued taken at once or waited for, committed UIDLs handed back even while
// the downloading side waits for room, and either side may end early without the other waiting
// for ever.
#include "ReceiveQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TReceivedMail Mail(int number, qint64 bytes) {
    TReceivedMail m;
    m.number = number;
    m.uidl = QStringLiteral("u%1").arg(number);
    m.bytes = bytes;
    return m;
}

TEST(ReceiveQueue, BoundedInBytesInOrderWithDeletesHandedBack) {
    using Room = TReceiveQueue::Room;
    TReceiveQueue queue(100);
    Room room = Room::Stopped;
    EXPECT_TRUE(queue.WaitForRoom(500, room).isEmpty());
    EXPECT_EQ(room, Room::Now) << "one message always gets in, however large";
    queue.Push(Mail(0, 500));

    // Full: deletes handed back wake the downloading side, which must still wait for room.
    queue.Committed(QStringLiteral("earlier"));
    EXPECT_EQ(queue.WaitForRoom(60, room), QStringList{QStringLiteral("earlier")});
    EXPECT_EQ(room, Room::NotYet);
    // Then it waits until a message is taken, or deletes come back.
    std::thread storing([&] {
        std::optional<TReceivedMail> first = queue.Take();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->number, 0);
        queue.Committed(first->uidl);
    });
    QStringList deletes;
    while (deletes.isEmpty() || room != Room::Now)
        deletes += queue.WaitForRoom(60, room);
    storing.join();
    EXPECT_EQ(deletes, QStringList{QStringLiteral("u0")});

    queue.Push(Mail(1, 60));
    EXPECT_TRUE(queue.WaitForRoom(40, room).isEmpty());
    EXPECT_EQ(room, Room::Now) << "60 + 40 fit in 100";
    queue.Push(Mail(2, 40));
    // What is queued now can be taken without waiting (the storing side groups it), in order.
    EXPECT_EQ(queue.TakeReady()->number, 1);
    EXPECT_TRUE(queue.WaitForRoom(60, room).isEmpty());
    EXPECT_EQ(room, Room::Now) << "taking it made room";
    queue.Finish(nullptr);
    EXPECT_EQ(queue.Take()->number, 2);
    EXPECT_FALSE(queue.TakeReady()) << "empty";
    EXPECT_FALSE(queue.Take()) << "finished and empty";
    EXPECT_FALSE(queue.Error());

    // The storing side ends: the last committed UIDLs still come out, then the end.
    queue.Committed(QStringLiteral("u1"));
    queue.Stop();
    EXPECT_EQ(queue.WaitForDeletes(), QStringList{QStringLiteral("u1")});
    EXPECT_TRUE(queue.WaitForDeletes().isEmpty());
}

TEST(ReceiveQueue, EitherSideEndingEarlyReleasesTheOther) {
    {
        // The storing side stops while the downloading side waits for room.
        TReceiveQueue queue(10);
        queue.Push(Mail(0, 10));
        std::thread storing([&] { queue.Stop(); });
        TReceiveQueue::Room room = TReceiveQueue::Room::Now;
        queue.WaitForRoom(10, room);
        storing.join();
        EXPECT_EQ(room, TReceiveQueue::Room::Stopped) << "nothing more is downloaded";
    }
    {
        // The downloading side fails while the storing side waits: what was queued still
        // comes out, then the error.
        TReceiveQueue queue(10);
        queue.Push(Mail(0, 5));
        std::thread downloading([&] { queue.Finish(std::make_exception_ptr(std::runtime_error("server gone"))); });
        EXPECT_EQ(queue.Take()->number, 0);
        EXPECT_FALSE(queue.Take());
        downloading.join();
        ASSERT_TRUE(queue.Error());
        EXPECT_THROW(std::rethrow_exception(queue.Error()), std::runtime_error);
    }
}

}  // namespace
