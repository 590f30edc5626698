#pragma once

#include <QFileDialog>

class QLabel;

namespace velmora {

class Environment;

// The picture file dialog: several existing files, the picture filter, and a preview pane
// that shows the current file through the image component.
class TPictureFileDialog final : public QFileDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPictureFileDialog)

public:
    // filter in the "description|patterns|..." form (see buildPictureFilter); the preview comes
    // through env, which outlives the dialog.
    TPictureFileDialog(const QString &filter, Environment &env, QWidget *parent = nullptr);

    QLabel *previewPane() const { return m_preview; }
    void showPreview(const QString &path);

private:
    Environment &m_env;
    QLabel *m_preview;
};

} // namespace velmora
