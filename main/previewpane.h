#pragma once

#include "main/previewcache.h"
#include "main/zoomgeometry.h"

#include <QImage>
#include <QPointF>
#include <QScrollArea>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QItemSelectionModel;
class QLabel;
class QThreadPool;
class QTimer;

namespace velmora {

class ClockTimer;
class Environment;
class FileListModel;
class PictureView;
class StatusPanelText;
class TFileInfo;

// The main window's preview: the picture of the focused file (or the first selected one),
// loaded off the user-interface thread through the environment's image component. Shown at
// its own size with scroll bars, or whole, scaled down into the pane ("fit"); Z, a double-click
// and Ctrl with the wheel zoom in and out, dragging and Shift with the arrow keys pan, and
// "ZoomLock" carries the zoom and position on from picture to picture. It never shows
// another row's picture: when the selection moves, a picture already decoded for the row
// (decoded ahead, or the one shown) is shown at once; otherwise the row's file name stands
// over an empty pane, and its load starts once the selection has rested for 400 ms (on the
// environment's clock), so that a held key does not start a load for every row passed.
// While a picture is shown the rows around it are decoded ahead into a small cache: some
// rows in the direction the user last went, and one behind. Its size, or why it could not be
// loaded, goes to a status panel.
class TPreviewPane final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPreviewPane)

public:
    TPreviewPane(FileListModel *model, QItemSelectionModel *selection, Environment &env,
                 QWidget *parent);
    ~TPreviewPane() override;

    void setStatusPanel(StatusPanelText *panel) { m_panel = panel; }
    // The selection or the focused row changed: a picture decoded for the row shows at once,
    // else its name until its picture is loaded (once the selection has rested for 400 ms).
    void restart();
    // The focused row's entry, or the first selected one when no row has the focus.
    TFileInfo *previewTarget() const;
    // Shows the file to preview (what the debounce timer does when it fires): at once when it
    // was decoded ahead, else once it is loaded.
    void Timer1Timer();
    // Publishes a loaded preview if its file is still the one to show.
    void ShowImage(const QString &sourcePath, bool loaded, QImage image, int height, int width);
    // Called on the user-interface thread with each load's result (TLoadImageThread).
    void loadFinished(PreviewPicture picture, bool loaded, bool prefetch);
    // Stops the preview for good (no load starts afterwards) and blocks until every load has
    // finished: the component may go away after it.
    void waitForPreviewLoads();
    void stopTimer();

    // The whole picture scaled down into the pane (never enlarged), or its own size.
    void setFit(bool fit);
    bool fit() const { return m_fit; }
    // Between fit and 100 % at a point of the pane (its inside's coordinates); without one, at
    // the pane's centre. Leaving fit loads the picture at its own size.
    void toggleZoom(std::optional<QPointF> at = std::nullopt);
    // Zooms by wheel notches (positive: closer) keeping the picture point under `at` there;
    // zooming out as far as the whole picture fits goes back to fit.
    void zoomBy(int notches, QPointF at);
    // Keeps the zoom and the picture point at the pane's centre (as a share of the picture)
    // when the next picture is shown, instead of opening it as fit chooses.
    void setZoomLock(bool lock);
    bool zoomLock() const { return m_zoomLock; }
    // Whether the picture in view is fitted, and its zoom (shown size / own size).
    bool showsFitted() const { return m_viewFit; }
    double zoom() const;
    // The picture in view is larger than the pane's inside: dragging and Shift+arrows pan it.
    bool canPan() const;
    // Decoding the neighbouring rows ahead (on unless switched off, as benchmarks compare).
    void setPrefetch(bool prefetch);
    // How many rows are decoded ahead in the direction of travel (0-8; one behind as well
    // unless 0, when only the row reached is loaded).
    void setPrefetchAhead(int ahead);
    int prefetchAhead() const { return m_prefetchAhead; }

    // What tests and benchmarks observe.
    int previewLoadsStarted() const { return m_previewLoads; }
    int prefetchLoadsStarted() const { return m_prefetchLoads; }
    // The file's picture, in its present state, waits in the cache for the present pane.
    bool isPrefetched(const QString &path) const;
    // The file whose picture, or whose name while its picture is not there, the pane shows;
    // empty when it shows nothing.
    QString shownPath() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Shift+arrows pan the picture also while another widget (the file list) has the keys.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int previewTargetRow() const;
    PreviewVariant currentVariant() const;
    void startLoad(const QString &path, const PreviewVariant &variant, bool prefetch);
    // A loaded picture for the file to preview: shown unless it is stale.
    void showLoaded(PreviewPicture picture, bool loaded);
    // Shows a loaded picture with its size; false, showing nothing, when it cannot be shown.
    bool present(PreviewPicture &picture);
    void prefetchNeighbours(std::optional<PreviewPicture> previous);
    // Names the rows to decode ahead around `row` and keeps only their pictures (and the one
    // shown until now when it is among them).
    void keepNeighbours(int row, std::optional<PreviewPicture> previous);
    // The file's name over the empty pane, while its picture is not there.
    void showName(const QString &path);
    void hideName();
    void refit();
    void clearPicture();
    // The variant the picture in view wants: fitted into the pane, or its own size.
    PreviewVariant viewVariant() const;
    // Sizes and places the picture in view for the view's state: fitted, or zoomed with the
    // picture point `keep` under the pane point `at` (without one, the kept relative position
    // at the pane's centre).
    void layoutView(std::optional<std::pair<QPointF, QPointF>> keep = std::nullopt);
    // The view's state for a picture opened anew: as fit chooses, at 100 % from its centre.
    void resetView();
    // Loads the picture in view in the variant the view wants, unless it has it or asked.
    void requestViewVariant();
    // The picture point at the pane's centre as a share of the picture (its middle when none).
    QPointF viewCentre() const;
    // Where the picture in view is now: its size, zoom and place in the pane.
    ZoomGeometry viewGeometry() const;
    // Pans by a distance in the pane's pixels.
    void panBy(QPoint delta);
    // The variant rows open in changed (ZoomLock with a zoom): what was decoded ahead is
    // dropped and the rows next to the picture are decoded again.
    void decodeAheadAnew();

    FileListModel *m_model;
    QItemSelectionModel *m_selection;
    StatusPanelText *m_panel = nullptr;
    PictureView *Image1;
    Environment &m_env;
    std::unique_ptr<ClockTimer> Timer1; // the 400 ms debounce
    QTimer *m_refitTimer;
    QThreadPool *m_pool;
    int m_previewLoads = 0;
    int m_prefetchLoads = 0;
    bool m_fit = false;
    bool m_prefetch = true;
    bool m_stopped = false;
    std::optional<PreviewPicture> m_shown;
    PreviewCache m_cache;
    QStringList m_neighbours;                                  // the rows decoded ahead
    std::vector<std::pair<QString, PreviewVariant>> m_ahead;   // their loads still running
    std::vector<std::pair<QString, PreviewVariant>> m_loading; // loads to show still running
    QString m_waitingFor;                                      // shown when its load ahead arrives
    QLabel *m_name;                                            // the name while nothing is shown
    QString m_namedPath;
    int m_prefetchAhead = 2;
    int m_lastRow = -1;  // the row previewed last
    int m_direction = 1; // of the last move: 1 down, -1 up

    // The view: whether the picture in view is fitted or at m_zoom, the picture point at the
    // pane's centre (a share of the picture), whose picture the state is for, and what it holds.
    bool m_zoomLock = false;
    bool m_viewFit = false;
    double m_zoom = 1.0;
    QPointF m_relative{0.5, 0.5};
    QString m_viewPath;
    PreviewVariant m_viewVariant; // of the pixels in Image1
    PictureFileKey m_viewKey;     // the file state they were decoded from
    std::optional<std::pair<QString, PreviewVariant>> m_viewLoad; // asked for the view
    bool m_placing = false;           // the view is being laid out: scroll moves are not the user's
    std::optional<QPoint> m_dragFrom; // a drag's last point
    int m_wheelRest = 0;              // a wheel's turn short of a notch
};

} // namespace velmora
