#include "components/dropdst.h"

#include "components/handlererror.h"
#include "platform/filename.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace velmora {

namespace {

// Copy (or link) only: a drop never asks the source to move, so a source that honours the
// answer never deletes the user's files. No such action: no drop.
bool chooseAction(QDropEvent *event) {
    const Qt::DropActions possible = event->possibleActions();
    if (possible & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (possible & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

// The local path of one "file:" URI of a text/uri-list, or empty. The path is percent-decoded
// to the file system's bytes: QUrl::toLocalFile assumes UTF-8 and would lose a name that is
// not (CP932 names from Windows archives are common).
QString localPathOfUri(QByteArray uri) {
    uri = uri.trimmed();
    if (uri.isEmpty() || uri.startsWith('#') || uri.size() < 5 ||
        qstrnicmp(uri.constData(), "file:", 5) != 0)
        return QString();
    QByteArray rest = uri.mid(5);
    const qsizetype end = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
    if (end >= 0)
        rest.truncate(end);
    QByteArray host;
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        host = slash < 0 ? rest.mid(2) : rest.mid(2, slash - 2);
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return QString();
    QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        bytes = "//" + QByteArray::fromPercentEncoding(host) + bytes; // as QUrl::toLocalFile does
    return decodeFileName(bytes);
}

} // namespace

TDropDst::TDropDst(QObject *parent) : TControlHook(parent) {}

TDropDst::~TDropDst() {
    if (m_registered)
        m_registered->setAcceptDrops(m_ownAcceptDrops);
}

void TDropDst::SetAcceptDrop(bool value) {
    m_acceptDrop = value;
    SetDropAccept();
}

QStringList TDropDst::LocalPaths(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // The list's own bytes, in the order given.
    const QByteArray list = data->data(QStringLiteral("text/uri-list"));
    if (!list.isEmpty()) {
        for (const QByteArray &line : list.split('\n')) {
            const QString path = localPathOfUri(line);
            if (!path.isEmpty())
                paths.append(path);
        }
        return paths;
    }
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void TDropDst::ControlChanged(TControlEvent event) {
    TControlHook::ControlChanged(event);
    SetDropAccept();
}

void TDropDst::SetDropAccept() {
    QWidget *widget = HookedWidget();
    if (m_registered && m_registered != widget)
        m_registered->setAcceptDrops(m_ownAcceptDrops);
    if (!widget) {
        m_registered = nullptr;
        return;
    }
    if (m_registered != widget) {
        m_registered = widget;
        m_ownAcceptDrops = widget->acceptDrops();
    }
    widget->setAcceptDrops(m_acceptDrop || m_ownAcceptDrops);
}

bool TDropDst::HandleMessage(QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!m_acceptDrop || LocalPaths(drag->mimeData()).isEmpty())
            break;
        if (!chooseAction(drag))
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!m_acceptDrop || LocalPaths(drop->mimeData()).isEmpty())
            break;
        if (!chooseAction(drop)) {
            drop->ignore();
            return true;
        }
        runReportingErrors([&] { FileDrop(*drop); });
        return true;
    }
    default:
        break;
    }
    return TControlHook::HandleMessage(event);
}

void TDropDst::FileDrop(const QDropEvent &event) {
    const QStringList files = LocalPaths(event.mimeData());
    const QPoint point = event.position().toPoint();
    emit OnFileDrop(files, point.x(), point.y());
}

} // namespace velmora
