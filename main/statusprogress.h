#pragma once

#include "core/progress.h"

namespace velmora {

class StatusPanelText;
class TStatusProgressBar;

// The main window's status bar as a batch's progress display: the bar in panel 1, texts in
// panel 1, and a chance to repaint at each step.
class StatusProgress final : public ProgressSink {
public:
    StatusProgress(TStatusProgressBar *bar, StatusPanelText *panel) : m_bar(bar), m_panel(panel) {}
    ~StatusProgress() override { end(); }

    void begin(int maximum) override;
    void setPosition(int position) override;
    void setText(const QString &text) override;
    void step() override;
    void end() override;

private:
    TStatusProgressBar *m_bar;
    StatusPanelText *m_panel;
};

} // namespace velmora
