#include "platform/clock.h"
#include "tests/support/fakeclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// A timer's life on the fake clock: started at `startAt`, restarted at each of `restartAt`,
// and the clock moved on to `until`; the times at which it fired.
struct TimerCase {
    const char *label;
    int interval;
    Clock::Repeat repeat;
    std::vector<qint64> restartAt;
    qint64 until;
    std::vector<qint64> firedAt;
    friend void PrintTo(const TimerCase &c, std::ostream *os) { *os << c.label; }
};

class FakeClockTimers : public ::testing::TestWithParam<TimerCase> {};

TEST_P(FakeClockTimers, FireOnlyOnceTheirTimeHasPassed) {
    const TimerCase &c = GetParam();
    test::FakeClock clock;
    std::vector<qint64> fired;
    auto timer =
        clock.createTimer(c.interval, c.repeat, [&] { fired.push_back(clock.elapsedMs()); });
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), c.interval);
    timer->start();
    for (const qint64 at : c.restartAt) {
        clock.advance(at - clock.elapsedMs());
        timer->start();
    }
    clock.advance(c.until - clock.elapsedMs());
    EXPECT_EQ(fired, c.firedAt);
    EXPECT_EQ(clock.elapsedMs(), c.until);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeClockTimers,
    ::testing::Values(
        TimerCase{"not_yet", 400, Clock::Repeat::Once, {}, 399, {}},
        TimerCase{"just_due", 400, Clock::Repeat::Once, {}, 400, {400}},
        TimerCase{"once_fires_once", 400, Clock::Repeat::Once, {}, 2000, {400}},
        TimerCase{"restarted_waits_again", 400, Clock::Repeat::Once, {300}, 699, {}},
        TimerCase{"restarted_then_due", 400, Clock::Repeat::Once, {300}, 700, {700}},
        TimerCase{"restarted_often", 400, Clock::Repeat::Once, {100, 450, 800}, 1200, {1200}},
        TimerCase{"restarted_after_firing", 400, Clock::Repeat::Once, {500}, 900, {400, 900}},
        TimerCase{"repeating", 400, Clock::Repeat::EachInterval, {}, 1300, {400, 800, 1200}},
        TimerCase{
            "repeating_restarted", 400, Clock::Repeat::EachInterval, {300}, 1200, {700, 1100}}),
    [](const ::testing::TestParamInfo<TimerCase> &paramInfo) { return paramInfo.param.label; });

TEST(FakeClock, AStoppedTimerNeverFires) {
    test::FakeClock clock;
    int fired = 0;
    auto timer = clock.createTimer(400, Clock::Repeat::Once, [&] { ++fired; });
    timer->start();
    clock.advance(200);
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    clock.advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, TimersFireInTheOrderTheyFallDue) {
    test::FakeClock clock;
    std::vector<int> order;
    auto late = clock.createTimer(300, Clock::Repeat::Once, [&] { order.push_back(300); });
    auto early = clock.createTimer(100, Clock::Repeat::Once, [&] { order.push_back(100); });
    late->start();
    early->start();
    clock.advance(500);
    EXPECT_EQ(order, (std::vector<int>{100, 300}));
}

TEST(FakeClock, ATimerGoneBeforeItIsDueIsForgotten) {
    test::FakeClock clock;
    int fired = 0;
    {
        auto timer = clock.createTimer(100, Clock::Repeat::Once, [&] { ++fired; });
        timer->start();
        EXPECT_EQ(clock.pendingTimers(), 1);
    }
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(200);
    EXPECT_EQ(fired, 0);
}

// The real clock's timer goes through the event loop and fires once its interval is over.
TEST(SystemClock, ATimerFiresThroughTheEventLoop) {
    SystemClock clock;
    QEventLoop loop;
    qint64 firedAt = -1;
    auto timer = clock.createTimer(1, Clock::Repeat::Once, [&] {
        firedAt = clock.elapsedMs();
        loop.quit();
    });
    timer->start();
    EXPECT_TRUE(timer->isActive());
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a bound, never the expected path
    loop.exec();
    EXPECT_GE(firedAt, 0);
    EXPECT_FALSE(timer->isActive());
    EXPECT_GE(clock.elapsedMs(), firedAt); // never goes back
}

} // namespace
