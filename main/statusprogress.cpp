/*
 * Drives the status bar during a batch: begin shows and raises the bar, step lets queued events
 * repaint it, and end hides it, also on destruction.
 */
#include "main/statusprogress.h"

#include "components/statusprogressbar.h"
#include "main/statuspaneltext.h"

#include <QCoreApplication>

namespace velmora {

void StatusProgress::begin(int maximum) {
    // A negative maximum becomes an empty range, 0 to 0.
    m_bar->setRange(0, qMax(0, maximum));
    m_bar->setValue(0);
    m_bar->show();
    m_bar->raise();
}

void StatusProgress::setPosition(int position) {
    m_bar->setValue(position);
}

void StatusProgress::setText(const QString &text) {
    m_panel->setText(text);
}

void StatusProgress::step() {
    QCoreApplication::processEvents();
}

void StatusProgress::end() {
    m_bar->hide();
}

} // namespace velmora
