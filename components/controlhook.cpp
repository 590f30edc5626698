#include "components/controlhook.h"

#include "components/handlererror.h"

#include <QCoreApplication>
#include <QEvent>

namespace velmora {

TControlHook::TControlHook(QObject *parent) : QObject(parent) {}

TControlHook::~TControlHook() {
    // Qt removes the filter when we go, but the hooked widget may outlive us: let go cleanly.
    if (m_hooked)
        m_hooked->removeEventFilter(this);
}

void TControlHook::SetTarget(THookTarget value) {
    EnableHook(false);
    m_target = value;
    ControlChanged(ceCreated);
}

void TControlHook::SetControl(QWidget *value) {
    EnableHook(false);
    disconnect(m_controlWatch);
    m_control = value;
    if (value)
        m_controlWatch = connect(value, &QObject::destroyed, this, &TControlHook::controlDestroyed);
    ControlChanged(ceCreated);
}

QWidget *TControlHook::DetectTargetComponent() const {
    if (m_target == htControl)
        return m_control;
    // The first form up the chain of owners: from Control, else from the hook itself.
    const QObject *start = m_control ? static_cast<const QObject *>(m_control.data()) : this;
    for (const QObject *o = start; o; o = o->parent()) {
        if (o->isWidgetType()) {
            auto *widget = const_cast<QWidget *>(static_cast<const QWidget *>(o));
            if (widget->isWindow())
                return widget;
        }
    }
    return nullptr;
}

void TControlHook::EnableHook(bool on) {
    if (!on) {
        if (m_hooked)
            m_hooked->removeEventFilter(this);
        m_hooked = nullptr;
        return;
    }
    EnableHook(false);
    QWidget *target = DetectTargetComponent();
    if (!target) {
        if (m_target == htForm)
            throw ComponentError(
                QCoreApplication::translate("ControlHook", "フック先を特定できません。"));
        return;
    }
    m_hooked = target;
    target->installEventFilter(this);
}

void TControlHook::ControlChanged(TControlEvent event) {
    if (event == ceDestroyed) {
        disconnect(m_controlWatch);
        m_control = nullptr;
        return;
    }
    EnableHook(true);
}

bool TControlHook::HandleMessage(QEvent *) {
    return false;
}

bool TControlHook::eventFilter(QObject *watched, QEvent *event) {
    if (!m_hooked || watched != m_hooked)
        return QObject::eventFilter(watched, event);
    // The native window went away (winId 0): let go now, hook again once the event loop
    // runs, by which time Qt has usually made the new window.
    if (event->type() == QEvent::WinIdChange && m_hooked->internalWinId() == 0) {
        QMetaObject::invokeMethod(this, &TControlHook::SelfWndProc, Qt::QueuedConnection);
        EnableHook(false);
        return false;
    }
    return HandleMessage(event);
}

void TControlHook::SelfWndProc() {
    runReportingErrors([this] { ControlChanged(ceRecreated); });
}

void TControlHook::controlDestroyed(QObject *object) {
    // By now the guard may already read null; either way it is our Control that went.
    if (object == m_control || !m_control)
        ControlChanged(ceDestroyed);
}

} // namespace velmora
