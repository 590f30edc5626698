#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace velmora {

// A timer the clock runs: after start() it calls its handler once its interval has passed
// (once, or again each interval when it repeats). start() on a running timer starts the
// interval anew, which is how a debounce waits for things to rest.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
};

// Where the program asks for the time and for its timers, so that tests can let time pass
// at once instead of waiting for it. Timers fire on the thread that created them, through
// its event loop.
class Clock {
public:
    enum class Repeat { Once, EachInterval };

    virtual ~Clock() = default;
    // Milliseconds since a fixed point in the clock's life; never goes back.
    virtual qint64 elapsedMs() const = 0;
    // A stopped timer of `intervalMs` that calls `fire` when it is due.
    virtual std::unique_ptr<ClockTimer> createTimer(int intervalMs, Repeat repeat,
                                                    std::function<void()> fire) = 0;
};

// The real clock: a monotonic clock and QTimer.
class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 elapsedMs() const override;
    std::unique_ptr<ClockTimer> createTimer(int intervalMs, Repeat repeat,
                                            std::function<void()> fire) override;

private:
    QElapsedTimer m_started;
};

} // namespace velmora
