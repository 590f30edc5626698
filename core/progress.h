#pragma once

#include <QElapsedTimer>
#include <QString>

namespace velmora {

// How a long batch reports to whoever shows it (the main window's status bar and its
// progress bar, a dialog's own bar, or nothing in tests and velmora-cli). Batches call
// these on the thread they run on; a window implementation lets the window repaint in
// step(), so long work keeps the window painting.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void begin(int maximum) { (void)maximum; } // shows the bar with range 0..maximum
    virtual void setPosition(int position) { (void)position; }
    virtual void setText(const QString &text) { (void)text; } // status text (panel 1)
    virtual void step() {}                                    // let pending events run
    virtual void end() {}                                     // hides the bar
    // Whether the user asked to stop (a window's キャンセル or Esc, seen while step() lets
    // events run); a batch that can stop asks after each step.
    virtual bool cancelled() const { return false; }
};

// How often a long batch lets its window repaint: handling pending events after every file
// costs more than a small file does, so a batch waits at least an interval between two turns.
// 40 ms repaints 25 times a second, which the eye takes for steady progress.
class RepaintThrottle {
public:
    static constexpr qint64 kDefaultIntervalMs = 40;

    explicit RepaintThrottle(qint64 intervalMs = kDefaultIntervalMs) : m_intervalMs(intervalMs) {}
    // Whether the window's turn has come: the interval has passed since restart(), or the
    // throttle was never started (or was reset) and the first turn is due at once.
    bool due() const { return !m_since.isValid() || m_since.elapsed() >= m_intervalMs; }
    // The window had its turn (or the batch starts): the next one comes an interval later.
    void restart() { m_since.start(); }
    // The next due() answers yes.
    void reset() { m_since.invalidate(); }
    qint64 intervalMs() const { return m_intervalMs; }

private:
    qint64 m_intervalMs;
    QElapsedTimer m_since;
};

// A sink that shows nothing.
inline ProgressSink &noProgress() {
    static ProgressSink sink;
    return sink;
}

} // namespace velmora
