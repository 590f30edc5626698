/*
 * Keeps a passing text and a standing message for one status label; every change ends in show(),
 * which picks which of the two the label displays.
 */
#include "main/statuspaneltext.h"

#include <QLabel>

namespace velmora {

StatusPanelText::StatusPanelText(QLabel *panel) : QObject(panel), m_panel(panel) {}

void StatusPanelText::setText(const QString &text) {
    m_text = text;
    m_hintShown = false;
    show();
}

void StatusPanelText::showHint(const QString &hint) {
    m_text = hint;
    m_hintShown = !hint.isEmpty();
    show();
}

void StatusPanelText::showMessage(const QString &message) {
    m_message = message;
    m_hintShown = false;
    show();
}

void StatusPanelText::appendMessage(const QString &message) {
    showMessage(m_message.isEmpty() ? message : m_message + QStringLiteral("  ") + message);
}

void StatusPanelText::dismissMessage() {
    // Without a message the panel already shows the passing text: it is not written again.
    if (m_message.isEmpty())
        return;
    m_message.clear();
    show();
}

void StatusPanelText::show() {
    // A live hint wins, else the message: with "2 skipped" standing, setText("Moving") still shows
    // "2 skipped", and showHint("Open") shows "Open" until showHint("") restores it.
    m_panel->setText(m_message.isEmpty() || m_hintShown ? m_text : m_message);
}

} // namespace velmora
