#pragma once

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

// A sink that shows nothing.
inline ProgressSink &noProgress() {
    static ProgressSink sink;
    return sink;
}

} // namespace velmora
