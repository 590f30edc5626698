#include "main/previewpane.h"

#include "core/environment.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/loadimagethread.h"
#include "main/statuspaneltext.h"
#include "platform/clock.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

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

} // namespace

TPreviewPane::TPreviewPane(FileListModel *model, QItemSelectionModel *selection, Environment &env,
                           QWidget *parent)
    : QScrollArea(parent), m_model(model), m_selection(selection), m_env(env) {
    setObjectName(QStringLiteral("ScrollBox1"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    // Fitted, the scroll bars are off: the box is the whole inside of the pane.
    return m_fit ? PreviewVariant::fitInto(maximumViewportSize()) : PreviewVariant::ownSize();
}

void TPreviewPane::clearPicture() {
    Image1->clear();
    Image1->resize(0, 0);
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
    QPixmap pixmap = QPixmap::fromImage(picture.image);
    if (pixmap.isNull())
        return false;
    Image1->setPixmap(pixmap);
    Image1->adjustSize();
    // A new picture starts at its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The picture's own size, also when it is shown reduced; a picture from a damaged file
    // says so, as its missing part is filled in and would pass for the picture.
    QString status = QStringLiteral("H:%1 W:%2").arg(picture.height).arg(picture.width);
    if (picture.damaged)
        status += QStringLiteral("  ") + tr("画像が壊れています（読めた部分だけを表示）");
    m_panel->setText(status);
    m_shown = std::move(picture);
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
    const Qt::ScrollBarPolicy bars = fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
    setAlignment(fit ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    m_cache.clear();
    refit();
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
    QScrollArea::resizeEvent(event);
    if (m_fit && m_shown && m_shown->variant != currentVariant())
        m_refitTimer->start();
}

void TPreviewPane::refit() {
    // The picture shown is loaded again for the pane as it is now (off this thread: scaling a
    // large picture here would stop the window).
    if (!m_shown || m_shown->variant == currentVariant())
        return;
    const TFileInfo *target = previewTarget();
    if (target && target->FullPath == m_shown->key.path)
        startLoad(target->FullPath, currentVariant(), false);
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
