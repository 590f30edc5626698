#pragma once

#include "main/previewcache.h"

#include <QImage>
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
class StatusPanelText;
class TFileInfo;

// The main window's preview: the picture of the focused file (or the first selected one),
// loaded off the user-interface thread through the environment's image component. Shown at
// its own size with scroll bars, or whole, scaled down into the pane ("fit"). It never shows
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

    FileListModel *m_model;
    QItemSelectionModel *m_selection;
    StatusPanelText *m_panel = nullptr;
    QLabel *Image1;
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
};

} // namespace velmora
