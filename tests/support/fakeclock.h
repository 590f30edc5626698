#pragma once

#include "platform/clock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::test {

// A clock whose time passes only when the test says so: advance(ms) moves it on and fires,
// at once and in the order they fall due, the timers whose time has come on the way.
class FakeClock final : public Clock {
public:
    qint64 elapsedMs() const override { return m_now; }
    std::unique_ptr<ClockTimer> createTimer(int intervalMs, Repeat repeat,
                                            std::function<void()> fire) override {
        auto timer = std::make_unique<Timer>(*this, intervalMs, repeat, std::move(fire));
        m_timers.push_back(timer.get());
        return timer;
    }

    void advance(qint64 ms) {
        const qint64 until = m_now + ms;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers)
                if (t->m_active && t->m_due <= until && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            m_now = std::max(m_now, next->m_due);
            if (next->m_repeat == Repeat::Once)
                next->m_active = false;
            else
                next->m_due = m_now + std::max(1, next->m_interval);
            next->m_fire(); // may start, stop or delete timers
        }
        m_now = until;
    }
    // Timers started and not yet due.
    int pendingTimers() const {
        return int(std::count_if(m_timers.begin(), m_timers.end(),
                                 [](const Timer *t) { return t->m_active; }));
    }

private:
    struct Timer final : ClockTimer {
        Timer(FakeClock &clock, int interval, Repeat repeat, std::function<void()> fire)
            : m_clock(clock), m_interval(interval), m_repeat(repeat), m_fire(std::move(fire)) {}
        ~Timer() override { std::erase(m_clock.m_timers, this); }
        void start() override {
            m_active = true;
            m_due = m_clock.m_now + m_interval;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        int interval() const override { return m_interval; }

        FakeClock &m_clock;
        int m_interval;
        Repeat m_repeat;
        std::function<void()> m_fire;
        bool m_active = false;
        qint64 m_due = 0;
    };
    qint64 m_now = 0;
    std::vector<Timer *> m_timers;
};

} // namespace velmora::test
