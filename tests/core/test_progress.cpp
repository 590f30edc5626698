/*
 * Tests RepaintThrottle, which says whether a repaint is due. It is due until restart() is called,
 * then not due until its interval has passed, and due again after reset(). Intervals of zero and
 * of a day make each answer depend only on the calls made, not on timing.
 */
#include "core/progress.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

// The repaint throttle's answers, without waiting: an interval of 0 has always passed and one
// of a day never has, so the answers depend only on the calls made.
struct ThrottleCase {
    // Each row names a sequence of calls on a fresh throttle and the answer due() must give
    // afterwards.
    const char *name;
    qint64 intervalMs;
    std::function<void(RepaintThrottle &)> calls;
    bool due;
};

class RepaintThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(RepaintThrottleTest, AnswersByTheCallsMade) {
    RepaintThrottle throttle(GetParam().intervalMs);
    GetParam().calls(throttle);
    EXPECT_EQ(throttle.due(), GetParam().due);
}

// A day in milliseconds, far longer than any test run, so a restarted throttle never becomes due
// during the test.
constexpr qint64 kDay = qint64{24} * 60 * 60 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Cases, RepaintThrottleTest,
    ::testing::Values(ThrottleCase{"NeverStartedIsDue", kDay, [](RepaintThrottle &) {}, true},
                      ThrottleCase{"RestartedWaitsTheInterval", kDay,
                                   [](RepaintThrottle &throttle) { throttle.restart(); }, false},
                      ThrottleCase{"ResetIsDueAgain", kDay,
                                   [](RepaintThrottle &throttle) {
                                       throttle.restart();
                                       throttle.reset();
                                   },
                                   true},
                      ThrottleCase{"NoIntervalIsAlwaysDue", 0,
                                   [](RepaintThrottle &throttle) { throttle.restart(); }, true},
                      ThrottleCase{"DueStaysUntilRestarted", 0,
                                   [](RepaintThrottle &throttle) {
                                       throttle.restart();
                                       (void)throttle.due();
                                   },
                                   true}),
    [](const ::testing::TestParamInfo<ThrottleCase> &paramInfo) {
        // The row name becomes the suffix of the test's name in gtest output.
        return std::string(paramInfo.param.name);
    });

TEST(RepaintThrottle, DefaultRepaints25TimesASecond) {
    // The default interval is 40 ms, which gives 25 repaints a second; a given interval is kept as
    // passed.
    EXPECT_EQ(RepaintThrottle().intervalMs(), 40);
    EXPECT_EQ(RepaintThrottle(15).intervalMs(), 15);
}
