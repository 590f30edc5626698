#include "main/previewpane.h"

#include "core/environment.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/loadimagethread.h"
#include "main/pictureview.h"
#include "main/statuspaneltext.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// A resize (a dragged splitter, a resized window) fits the picture anew once it rests.
constexpr int kRefitDelayMs = 100;

// The file name over the empty pane: it covers the visible part of the pane and follows its
// size, and lets the mouse through to the pane.
class NameOverlay final : public QLabel {
public:
    explicit NameOverlay(QWidget *viewport) : QLabel(viewport) {
        setObjectName(QStringLiteral("PreviewName"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMargin(8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setForegroundRole(QPalette::PlaceholderText);
        viewport->installEventFilter(this);
        hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QLabel::eventFilter(watched, event);
    }
};

bool isRunning(const std::vector<std::pair<QString, PreviewVariant>> &loads, const QString &path,
               const PreviewVariant &variant) {
    return std::find(loads.begin(), loads.end(), std::pair(path, variant)) != loads.end();
}

void dropRunning(std::vector<std::pair<QString, PreviewVariant>> &loads, const QString &path,
                 const PreviewVariant &variant) {
    const auto running = std::find(loads.begin(), loads.end(), std::pair(path, variant));
    if (running != loads.end())
        loads.erase(running);
}

// How far Shift with an arrow key pans: the key's direction, an eighth of the pane; none for
// any other key.
std::optional<QPoint> panStep(const QKeyEvent *key, const QSize &viewport) {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return std::nullopt;
    const int across = std::max(16, viewport.width() / 8);
    const int down = std::max(16, viewport.height() / 8);
    switch (key->key()) {
    case Qt::Key_Left:
        return QPoint(-across, 0);
    case Qt::Key_Right:
        return QPoint(across, 0);
    case Qt::Key_Up:
        return QPoint(0, -down);
    case Qt::Key_Down:
        return QPoint(0, down);
    default:
        return std::nullopt;
    }
}

} // namespace

TPreviewPane::TPreviewPane(FileListModel *model, QItemSelectionModel *selection, Environment &env,
                           QWidget *parent)
    : QScrollArea(parent), m_model(model), m_selection(selection), m_env(env) {
    setObjectName(QStringLiteral("ScrollBox1"));
    Image1 = new PictureView;
    setWidget(Image1);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Timer1 = env.clock().createTimer(400, Clock::Repeat::EachInterval, [this] { Timer1Timer(); });
    m_refitTimer = new QTimer(this);
    m_refitTimer->setSingleShot(true);
    m_refitTimer->setInterval(kRefitDelayMs);
    connect(m_refitTimer, &QTimer::timeout, this, &TPreviewPane::refit);
    m_pool = new QThreadPool(this);
    m_pool->setMaxThreadCount(4);
    // The picture point at the centre follows the user's scrolling, so that a resized pane
    // and (with ZoomLock) the next picture keep it.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_placing && !m_viewFit && !Image1->pixmap().isNull())
                m_relative = viewGeometry().relativeCentre();
        });
    m_name = new NameOverlay(viewport());
    m_cache.setMaxEntries(prefetchCacheEntries(m_prefetchAhead));
    // Moving the focus within the selection changes the row to preview as well; the focus
    // also moves after the selection when a click or a key selects a row.
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &TPreviewPane::restart);
}

TPreviewPane::~TPreviewPane() {
    waitForPreviewLoads();
}

void TPreviewPane::restart() {
    if (m_stopped)
        return;
    const int row = previewTargetRow();
    const TFileInfo *target = row < 0 ? nullptr : m_model->entryAt(row);
    if (!target) {
        Timer1->stop();
        m_waitingFor.clear();
        hideName();
        clearPicture();
        m_panel->clear();
        return;
    }
    if (m_lastRow >= 0 && row != m_lastRow)
        m_direction = row > m_lastRow ? 1 : -1;
    m_lastRow = row;
    const QString path = target->FullPath;
    const PreviewVariant variant = currentVariant();
    // The row's picture is on screen already (the focus moved within the selection, or the
    // selection grew around it): it stays, and the rows ahead follow the direction.
    if (m_shown && m_shown->key.path == path && m_shown->key.isValid() &&
        m_shown->key == pictureFileKey(path)) {
        Timer1->stop();
        m_waitingFor.clear();
        prefetchNeighbours(std::nullopt);
        return;
    }
    if (m_prefetch) {
        if (std::optional<PreviewPicture> ready = m_cache.take(pictureFileKey(path), variant)) {
            Timer1->stop();
            m_waitingFor.clear();
            showLoaded(std::move(*ready), true);
            return;
        }
    }
    // Not decoded yet: the row's name until its picture is, never the picture of the row
    // before. The picture shown until now stays in the cache when it is next to the row.
    std::optional<PreviewPicture> previous = std::exchange(m_shown, std::nullopt);
    clearPicture();
    m_panel->clear();
    showName(path);
    keepNeighbours(row, std::move(previous));
    if (m_prefetch && isRunning(m_ahead, path, variant)) {
        // Being decoded ahead: shown when it arrives, without waiting for the timer.
        Timer1->stop();
        m_waitingFor = path;
        return;
    }
    m_waitingFor.clear();
    if (isRunning(m_loading, path, variant)) {
        Timer1->stop(); // its load to show runs still (the user came back to it)
        return;
    }
    Timer1->start(); // restarts the 400 ms
}

int TPreviewPane::previewTargetRow() const {
    if (!m_selection->hasSelection())
        return -1;
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid())
        return current.row();
    int first = -1;
    for (const QItemSelectionRange &range : m_selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

TFileInfo *TPreviewPane::previewTarget() const {
    const int row = previewTargetRow();
    return row < 0 ? nullptr : m_model->entryAt(row);
}

PreviewVariant TPreviewPane::currentVariant() const {
    // A row reached anew opens as fit chooses, unless ZoomLock carries the view on to it.
    // Fitted, the scroll bars are off: the box is the whole inside of the pane.
    const bool fit = m_zoomLock ? m_viewFit : m_fit;
    return fit ? PreviewVariant::fitInto(maximumViewportSize()) : PreviewVariant::ownSize();
}

PreviewVariant TPreviewPane::viewVariant() const {
    return m_viewFit ? PreviewVariant::fitInto(maximumViewportSize()) : PreviewVariant::ownSize();
}

void TPreviewPane::clearPicture() {
    const QScopedValueRollback placing(m_placing, true);
    Image1->clearPicture();
    m_shown.reset();
}

void TPreviewPane::startLoad(const QString &path, const PreviewVariant &variant, bool prefetch) {
    if (m_stopped)
        return;
    if (prefetch) {
        ++m_prefetchLoads;
        m_ahead.emplace_back(path, variant);
    } else {
        ++m_previewLoads;
        m_loading.emplace_back(path, variant);
    }
    // The picture the user waits for goes before those decoded ahead.
    m_pool->start(
        new TLoadImageThread(this, m_env.imageComponent(), path, variant,
                             prefetch ? TLoadImageThread::Prefetch : TLoadImageThread::Show),
        prefetch ? 0 : 1);
}

void TPreviewPane::Timer1Timer() {
    Timer1->stop();
    m_waitingFor.clear();
    TFileInfo *target = previewTarget();
    if (!target) {
        // Nothing to preview: no picture, and no size of a picture that is gone.
        hideName();
        clearPicture();
        m_panel->clear();
        return;
    }
    const QString path = target->FullPath;
    const PreviewVariant variant = currentVariant();
    // Its picture is shown already: nothing to load.
    if (m_shown && m_shown->key.path == path && m_shown->variant == variant &&
        m_shown->key.isValid() && m_shown->key == pictureFileKey(path))
        return;
    if (m_prefetch) {
        if (std::optional<PreviewPicture> ready = m_cache.take(pictureFileKey(path), variant)) {
            showLoaded(std::move(*ready), true);
            return;
        }
        // Still being decoded ahead: shown when it arrives rather than decoded twice.
        if (std::find(m_ahead.begin(), m_ahead.end(), std::pair(path, variant)) != m_ahead.end()) {
            m_waitingFor = path;
            return;
        }
    }
    if (isRunning(m_loading, path, variant))
        return;
    startLoad(path, variant, false);
}

void TPreviewPane::ShowImage(const QString &sourcePath, bool loaded, QImage image, int height,
                             int width) {
    showLoaded(PreviewPicture{PictureFileKey{sourcePath}, currentVariant(), std::move(image),
                              height, width},
               loaded);
}

void TPreviewPane::loadFinished(PreviewPicture picture, bool loaded, bool prefetch) {
    const QString path = picture.key.path;
    if (!prefetch) {
        dropRunning(m_loading, path, picture.variant);
        // The user went on meanwhile: a picture of a row next to the new one is kept for it.
        const TFileInfo *target = previewTarget();
        if (m_prefetch && !m_stopped && (!target || target->FullPath != path) && loaded &&
            picture.key.isValid() && picture.variant == currentVariant() &&
            m_neighbours.contains(path)) {
            m_cache.insert(std::move(picture));
            return;
        }
        showLoaded(std::move(picture), loaded);
        return;
    }
    dropRunning(m_ahead, path, picture.variant);
    if (m_stopped)
        return;
    if (!m_waitingFor.isEmpty() && m_waitingFor == path) {
        m_waitingFor.clear();
        // Decoded from the file as it still is, for the pane as it still is: show it.
        // Otherwise (rewritten meanwhile, pane resized) load it anew.
        if (picture.key.isValid() && picture.key == pictureFileKey(path) &&
            picture.variant == currentVariant())
            showLoaded(std::move(picture), loaded);
        else if (const TFileInfo *target = previewTarget(); target && target->FullPath == path)
            startLoad(path, currentVariant(), false);
        return;
    }
    // Kept only for a row that is still next to the one shown; a picture read while its
    // file changed has no valid key and is never kept.
    if (m_prefetch && loaded && picture.key.isValid() && picture.variant == currentVariant() &&
        m_neighbours.contains(path))
        m_cache.insert(std::move(picture));
}

void TPreviewPane::showLoaded(PreviewPicture picture, bool loaded) {
    if (!m_selection->hasSelection()) {
        hideName();
        clearPicture();
        m_panel->clear();
        return;
    }
    // A result for a file that is no longer the one to preview is dropped, also when its
    // load failed: it must not wipe the newer file's preview. Paths compare exactly, since
    // a.jpg and A.jpg are two files here.
    const TFileInfo *target = previewTarget();
    if (!target || target->FullPath != picture.key.path)
        return;
    std::optional<PreviewPicture> previous = std::exchange(m_shown, std::nullopt);
    if (loaded && present(picture)) {
        hideName();
    } else {
        // The name stays over the empty pane, so that the message is not taken for the
        // row before.
        clearPicture();
        showName(target->FullPath);
        QString status = tr("ロードできません.");
        // Refused for its size: the file is not broken, and its declared size says why.
        if (!loaded && picture.tooLarge) {
            status += QStringLiteral("  ") + tr("画像が大きすぎます");
            if (picture.height > 0 && picture.width > 0)
                status += QStringLiteral(" (H:%1 W:%2)").arg(picture.height).arg(picture.width);
        }
        m_panel->setText(status);
    }
    prefetchNeighbours(std::move(previous));
}

bool TPreviewPane::present(PreviewPicture &picture) {
    // Without memory for the picture or its copy on the screen, the load has failed: a blank
    // pane must not pass for the picture with its size beside it.
    if (picture.image.isNull())
        return false;
    const QString path = picture.key.path;
    // Pixels that already suit the view (the file's own size while zoomed) stay when the same
    // state of the file arrives in another variant, as a load begun before a zoom does.
    const bool keepPixels = path == m_viewPath && !Image1->pixmap().isNull() &&
                            m_viewVariant == viewVariant() && picture.variant != m_viewVariant &&
                            picture.key == m_viewKey;
    if (!keepPixels) {
        const QPixmap pixmap = QPixmap::fromImage(picture.image);
        if (pixmap.isNull())
            return false;
        if (path != m_viewPath) {
            // Another picture: it opens as fit chooses, from its centre, unless the zoom and
            // the position are locked.
            if (!m_zoomLock)
                resetView();
            m_viewPath = path;
            m_viewLoad.reset();
        }
        const QSize own = picture.variant.fit && picture.width > 0 && picture.height > 0
                              ? QSize(picture.width, picture.height)
                              : pixmap.size();
        // Scroll moves while the new pixels come in are not the user's.
        const QScopedValueRollback placing(m_placing, true);
        Image1->setPicture(pixmap, own);
        m_viewVariant = picture.variant;
        m_viewKey = picture.key;
        layoutView();
    }
    if (m_viewLoad && *m_viewLoad == std::pair(path, picture.variant))
        m_viewLoad.reset();
    // The picture's own size, also when it is shown reduced; a picture from a damaged file
    // says so, as its missing part is filled in and would pass for the picture.
    QString status = QStringLiteral("H:%1 W:%2").arg(picture.height).arg(picture.width);
    if (picture.damaged)
        status += QStringLiteral("  ") + tr("画像が壊れています（読めた部分だけを表示）");
    m_panel->setText(status);
    m_shown = std::move(picture);
    requestViewVariant();
    return true;
}

void TPreviewPane::keepNeighbours(int row, std::optional<PreviewPicture> previous) {
    m_neighbours.clear();
    if (!m_prefetch || m_stopped) {
        m_cache.clear();
        return;
    }
    for (const int neighbour : prefetchRows(row, m_direction, m_prefetchAhead, m_model->rowCount()))
        m_neighbours << m_model->entryAt(neighbour)->FullPath;
    m_cache.retainPaths(m_neighbours);
    // The picture shown until now is often one of them (the user went on by one row): it
    // is kept rather than decoded again.
    if (previous && m_neighbours.contains(previous->key.path) &&
        previous->variant == currentVariant() && previous->key.isValid() &&
        previous->key == pictureFileKey(previous->key.path))
        m_cache.insert(std::move(*previous));
}

void TPreviewPane::prefetchNeighbours(std::optional<PreviewPicture> previous) {
    keepNeighbours(previewTargetRow(), std::move(previous));
    if (!m_prefetch || m_stopped)
        return;
    const PreviewVariant variant = currentVariant();
    // Nearest first: the pool starts them in this order.
    for (const QString &path : std::as_const(m_neighbours)) {
        const PictureFileKey key = pictureFileKey(path);
        if (!key.isValid() || m_cache.contains(key, variant) || isRunning(m_ahead, path, variant) ||
            isRunning(m_loading, path, variant))
            continue;
        startLoad(path, variant, true);
    }
}

void TPreviewPane::setFit(bool fit) {
    if (m_fit == fit)
        return;
    m_fit = fit;
    m_cache.clear();
    // The picture in view follows as Z takes it there from the keyboard: at 100 % from the
    // picture point at the pane's centre.
    if (m_viewFit != fit) {
        if (!fit)
            m_relative = viewCentre();
        m_viewFit = fit;
        m_zoom = 1.0;
    }
    layoutView();
    requestViewVariant();
    refit();
}

double TPreviewPane::zoom() const {
    return Image1->pixmap().isNull() ? (m_viewFit ? 1.0 : m_zoom) : Image1->zoom();
}

bool TPreviewPane::canPan() const {
    return !Image1->pixmap().isNull() &&
           (Image1->width() > viewport()->width() || Image1->height() > viewport()->height());
}

QPointF TPreviewPane::viewCentre() const {
    if (Image1->pixmap().isNull())
        return {0.5, 0.5};
    // Fitted, the whole picture is in view: its middle.
    ZoomGeometry geometry = viewGeometry();
    const QPointF centre = geometry.pictureAt(
        QPointF(geometry.viewport.width() / 2.0, geometry.viewport.height() / 2.0));
    const QSize picture = geometry.picture;
    return picture.isEmpty() ? QPointF(0.5, 0.5)
                             : QPointF(std::clamp(centre.x() / picture.width(), 0.0, 1.0),
                                       std::clamp(centre.y() / picture.height(), 0.0, 1.0));
}

ZoomGeometry TPreviewPane::viewGeometry() const {
    return {Image1->pictureSize(), Image1->zoom(), QPointF(Image1->pos()), viewport()->size()};
}

void TPreviewPane::resetView() {
    m_viewFit = m_fit;
    m_zoom = 1.0;
    m_relative = {0.5, 0.5};
}

void TPreviewPane::layoutView(std::optional<std::pair<QPointF, QPointF>> keep) {
    const QScopedValueRollback placing(m_placing, true);
    const Qt::ScrollBarPolicy bars = m_viewFit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != bars) {
        setHorizontalScrollBarPolicy(bars);
        setVerticalScrollBarPolicy(bars);
    }
    setAlignment(m_viewFit ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (Image1->pixmap().isNull())
        return;
    const QSize pane = maximumViewportSize();
    if (m_viewFit) {
        // Pixels decoded for a box are shown as they came (a box of another size is loaded
        // anew once a resize rests); pixels of the own size are scaled into the pane until
        // the fitted ones come.
        if (m_viewVariant.fit)
            Image1->showAt(Image1->pixmap().size());
        else
            Image1->setZoom(ZoomGeometry::fitZoom(Image1->pictureSize(), pane));
        return;
    }
    Image1->setZoom(m_zoom);
    const QSize shown = Image1->size();
    const QSize picture = Image1->pictureSize();
    // The inside as it will be once the scroll bars the picture needs are there, so that the
    // point kept is not moved again by their coming.
    const QSize inside =
        ZoomGeometry::viewportFor(shown, pane, horizontalScrollBar()->sizeHint().height(),
                                  verticalScrollBar()->sizeHint().width());
    const double zoom = Image1->zoom();
    const auto [point, at] = keep ? *keep
                                  : std::pair(QPointF(m_relative.x() * picture.width(),
                                                      m_relative.y() * picture.height()),
                                              QPointF(inside.width() / 2.0, inside.height() / 2.0));
    const QPoint scroll = ZoomGeometry::scrollPlacing(point, at, zoom, shown, inside);
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - inside.width()));
    horizontalScrollBar()->setPageStep(inside.width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - inside.height()));
    verticalScrollBar()->setPageStep(inside.height());
    // The scroll bars show or hide for their new ranges only on a later turn of the event loop;
    // laid out now, the inside is at once the one the place was computed for (after an empty
    // pane, which had none).
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layoutRequest);
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
    m_relative = ZoomGeometry{picture, zoom, QPointF(-scroll), inside}.relativeCentre();
}

void TPreviewPane::requestViewVariant() {
    // A fitted picture for a box of another size is the resize's business (refit).
    if (!m_shown || m_stopped || Image1->pixmap().isNull() ||
        m_viewVariant.fit == viewVariant().fit)
        return;
    const TFileInfo *target = previewTarget();
    if (!target || target->FullPath != m_viewPath)
        return;
    const std::pair wanted(m_viewPath, viewVariant());
    if (m_viewLoad == wanted)
        return;
    m_viewLoad = wanted;
    startLoad(wanted.first, wanted.second, false);
}

void TPreviewPane::toggleZoom(std::optional<QPointF> at) {
    const TFileInfo *target = previewTarget();
    if (!target)
        return;
    const PreviewVariant next = currentVariant();
    if (target->FullPath != m_viewPath) {
        // Z before the row's picture came: the state is set for it, and the picture opens in
        // it.
        if (!m_zoomLock)
            resetView();
        m_viewPath = target->FullPath;
        m_viewLoad.reset();
        Image1->clearPicture();
    }
    const ZoomGeometry before = viewGeometry();
    if (m_viewFit) {
        m_viewFit = false;
        m_zoom = 1.0;
        // From the keyboard, the picture point at the centre stays at the centre of the
        // pane, whose inside the scroll bars may make smaller.
        if (Image1->pixmap().isNull() || !at) {
            m_relative = viewCentre();
            layoutView();
        } else {
            layoutView(std::pair(before.pictureAt(*at), *at));
        }
    } else {
        m_viewFit = true;
        layoutView();
    }
    requestViewVariant();
    if (next != currentVariant())
        decodeAheadAnew();
}

void TPreviewPane::zoomBy(int notches, QPointF at) {
    if (Image1->pixmap().isNull() || notches == 0)
        return;
    const PreviewVariant next = currentVariant();
    const ZoomGeometry before = viewGeometry();
    const double to = ZoomGeometry::wheelZoom(before.zoom, notches);
    if (notches < 0 && to <= ZoomGeometry::fitZoom(before.picture, maximumViewportSize())) {
        // Out as far as the whole picture fits: fitted.
        m_viewFit = true;
        layoutView();
    } else {
        m_viewFit = false;
        m_zoom = to;
        layoutView(std::pair(before.pictureAt(at), at));
    }
    requestViewVariant();
    if (next != currentVariant())
        decodeAheadAnew();
}

void TPreviewPane::setZoomLock(bool lock) {
    if (m_zoomLock == lock)
        return;
    const PreviewVariant next = currentVariant();
    m_zoomLock = lock;
    if (next != currentVariant())
        decodeAheadAnew();
}

void TPreviewPane::decodeAheadAnew() {
    // The rows next to the picture are decoded ahead for the variant they will open in.
    m_cache.clear();
    if (m_shown && m_prefetch)
        prefetchNeighbours(std::nullopt);
}

void TPreviewPane::panBy(QPoint delta) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
}

bool TPreviewPane::eventFilter(QObject *watched, QEvent *event) {
    if (watched != widget() && event->type() == QEvent::KeyPress && canPan())
        if (const std::optional<QPoint> step =
                panStep(static_cast<QKeyEvent *>(event), viewport()->size())) {
            panBy(*step);
            return true;
        }
    return QScrollArea::eventFilter(watched, event);
}

void TPreviewPane::keyPressEvent(QKeyEvent *event) {
    if (canPan())
        if (const std::optional<QPoint> step = panStep(event, viewport()->size())) {
            panBy(*step);
            return;
        }
    QScrollArea::keyPressEvent(event);
}

void TPreviewPane::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && canPan()) {
        m_dragFrom = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    QScrollArea::mousePressEvent(event);
}

void TPreviewPane::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragFrom) {
        const QPoint here = event->position().toPoint();
        panBy(*m_dragFrom - here);
        m_dragFrom = here;
        return;
    }
    QScrollArea::mouseMoveEvent(event);
}

void TPreviewPane::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragFrom && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        viewport()->unsetCursor();
        return;
    }
    QScrollArea::mouseReleaseEvent(event);
}

void TPreviewPane::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !Image1->pixmap().isNull()) {
        toggleZoom(event->position());
        return;
    }
    QScrollArea::mouseDoubleClickEvent(event);
}

void TPreviewPane::wheelEvent(QWheelEvent *event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A notch is 120; finer wheels and touch pads add up to one.
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        zoomBy(notches, event->position());
    event->accept();
}

void TPreviewPane::setPrefetch(bool prefetch) {
    if (m_prefetch == prefetch)
        return;
    m_prefetch = prefetch;
    if (!prefetch)
        m_cache.clear();
    else if (m_shown)
        prefetchNeighbours(std::nullopt);
}

void TPreviewPane::setPrefetchAhead(int ahead) {
    ahead = std::clamp(ahead, 0, 8);
    if (m_prefetchAhead == ahead)
        return;
    m_prefetchAhead = ahead;
    m_cache.setMaxEntries(prefetchCacheEntries(ahead));
    if (m_shown)
        prefetchNeighbours(std::nullopt);
    else
        keepNeighbours(previewTargetRow(), std::nullopt);
}

QString TPreviewPane::shownPath() const {
    return m_shown ? m_shown->key.path : m_namedPath;
}

void TPreviewPane::showName(const QString &path) {
    m_namedPath = path;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    m_name->setText(name);
    m_name->setAccessibleName(tr("読み込み中: %1").arg(name));
    m_name->setGeometry(viewport()->rect());
    m_name->raise();
    m_name->show();
}

void TPreviewPane::hideName() {
    m_namedPath.clear();
    m_name->hide();
    m_name->clear();
}

bool TPreviewPane::isPrefetched(const QString &path) const {
    return m_cache.contains(pictureFileKey(path), currentVariant());
}

void TPreviewPane::resizeEvent(QResizeEvent *event) {
    {
        // The scroll range follows the pane; the point at the centre is kept below.
        const QScopedValueRollback placing(m_placing, true);
        QScrollArea::resizeEvent(event);
    }
    layoutView();
    if (m_viewFit && m_shown && m_viewVariant != viewVariant())
        m_refitTimer->start();
}

void TPreviewPane::refit() {
    // The picture shown is loaded again for the pane as it is now (off this thread: scaling a
    // large picture here would stop the window).
    if (!m_shown || !m_viewFit || m_viewVariant == viewVariant())
        return;
    const TFileInfo *target = previewTarget();
    if (target && target->FullPath == m_viewPath) {
        m_viewLoad = std::pair(m_viewPath, viewVariant());
        startLoad(m_viewPath, viewVariant(), false);
    }
}

void TPreviewPane::waitForPreviewLoads() {
    m_stopped = true;
    Timer1->stop();
    m_refitTimer->stop();
    m_pool->clear(); // loads not begun yet are not needed any more
    m_pool->waitForDone();
}

void TPreviewPane::stopTimer() {
    Timer1->stop();
}

} // namespace velmora
