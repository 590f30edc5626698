#include "main/previewpane.h"

#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/loadimagethread.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace velmora {

TPreviewPane::TPreviewPane(FileListModel *model, QItemSelectionModel *selection, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_selection(selection) {
    setObjectName(QStringLiteral("ScrollBox1"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(Image1);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &TPreviewPane::Timer1Timer);
    m_pool = new QThreadPool(this);
    m_pool->setMaxThreadCount(4);
}

TPreviewPane::~TPreviewPane() {
    Timer1->stop();
    waitForPreviewLoads();
}

void TPreviewPane::restart() {
    Timer1->start();
} // restarts the 400 ms

TFileInfo *TPreviewPane::previewTarget() const {
    if (!m_selection->hasSelection())
        return nullptr;
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid())
        return m_model->entryAt(current.row());
    int first = -1;
    for (const QItemSelectionRange &range : m_selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    return m_model->entryAt(first);
}

void TPreviewPane::clearPicture() {
    Image1->clear();
    Image1->resize(0, 0);
}

void TPreviewPane::Timer1Timer() {
    Timer1->stop();
    if (TFileInfo *target = previewTarget()) {
        ++m_previewLoads;
        m_pool->start(new TLoadImageThread(this, target->FullPath));
    } else {
        // Nothing to preview: no picture, and no size of a picture that is gone.
        clearPicture();
        m_panel->clear();
    }
}

void TPreviewPane::ShowImage(const QString &sourcePath, bool loaded, QImage image, int height,
                             int width) {
    if (!m_selection->hasSelection()) {
        clearPicture();
        m_panel->clear();
        return;
    }
    // A result for a file that is no longer the one to preview is dropped, also when its
    // load failed: it must not wipe the newer file's preview. Paths compare exactly, since
    // a.jpg and A.jpg are two files here.
    const TFileInfo *target = previewTarget();
    if (!target || target->FullPath != sourcePath)
        return;
    if (!loaded) {
        clearPicture();
        m_panel->setText(QString::fromUtf8("ロードできません."));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(std::move(image)));
    Image1->adjustSize();
    // A new picture starts at its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_panel->setText(QStringLiteral("H:%1 W:%2").arg(height).arg(width));
}

void TPreviewPane::waitForPreviewLoads() {
    m_pool->waitForDone();
}

void TPreviewPane::stopTimer() {
    Timer1->stop();
}

} // namespace velmora
