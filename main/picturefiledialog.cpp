#include "main/picturefiledialog.h"

#include "components/textroom.h"
#include "core/environment.h"
#include "main/loadimage.h"
#include "platform/fileops.h"

#include <QGridLayout>
#include <QLabel>

namespace velmora {

namespace {
constexpr int kPreviewSize = 200;
}

TPictureFileDialog::TPictureFileDialog(const QString &filter, Environment &env, QWidget *parent)
    : QFileDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("OpenDialog1"));
    // Our own dialog, so the preview pane can sit beside the file view.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    keepFileDialogTextsWhole(this);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(toQtFilter(filter));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("PreviewPane"));
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    connect(this, &QFileDialog::currentChanged, this, &TPictureFileDialog::showPreview);
}

void TPictureFileDialog::showPreview(const QString &path) {
    m_preview->clear();
    // By the path's bytes, like the preview itself.
    const FileStat st = m_env.fileOps().stat(path);
    if (!st.exists || st.isDir)
        return;
    // Reduced into the pane by the component (JPEG decodes at reduced size), so moving
    // through a folder of large pictures stays quick.
    QImage picture;
    int height = kPreviewSize, width = kPreviewSize;
    if (LoadImageFile(m_env.imageComponent(), path, &picture, height, width, true))
        m_preview->setPixmap(QPixmap::fromImage(picture));
}

} // namespace velmora
