#include "platform/clock.h"

#include <QTimer>

#include <utility>

namespace velmora {

namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer(int intervalMs, Clock::Repeat repeat, std::function<void()> fire)
        : m_fire(std::move(fire)) {
        m_timer.setInterval(intervalMs);
        m_timer.setSingleShot(repeat == Clock::Repeat::Once);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_fire(); });
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

SystemClock::SystemClock() {
    m_started.start();
}

qint64 SystemClock::elapsedMs() const {
    return m_started.elapsed();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer(int intervalMs, Repeat repeat,
                                                     std::function<void()> fire) {
    return std::make_unique<SystemTimer>(intervalMs, repeat, std::move(fire));
}

} // namespace velmora
