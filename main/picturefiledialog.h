#pragma once

#include <QFileDialog>

class QLabel;

namespace velmora {

// The picture file dialog: several existing files, the picture filter, and a preview pane
// that shows the current file through the image component.
class TPictureFileDialog final : public QFileDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPictureFileDialog)

public:
    // filter in the "description|patterns|..." form (see buildPictureFilter).
    TPictureFileDialog(const QString &filter, QWidget *parent = nullptr);

    QLabel *previewPane() const { return m_preview; }
    void showPreview(const QString &path);

private:
    QLabel *m_preview;
};

} // namespace velmora
