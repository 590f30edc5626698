#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class Environment;

// Asks whether the file being moved replaces the one already at the destination, showing
// both files' names, places, sizes and (on request) previews. Created for one question.
class TFormOverwritePrompt final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormOverwritePrompt)

public:
    // The previews come through env's image component; env outlives the window.
    explicit TFormOverwritePrompt(Environment &env, QWidget *parent = nullptr);

    QString NewFile; // the file being moved
    QString OldFile; // the file already at the destination
    int Answer = 0;  // the closing button's tag; 0 when closed otherwise

    QLabel *Label1 = nullptr;
    QLineEdit *EditOldFileName = nullptr;
    QLabel *LbOldLocate = nullptr, *LbOldFileSize = nullptr, *LbOldHeight = nullptr,
           *LbOldWidth = nullptr;
    QLabel *ImageOldFile = nullptr;
    QCheckBox *ChkOldPreview = nullptr;
    QLineEdit *EditNewFileName = nullptr;
    QLabel *LbNewLocate = nullptr, *LbNewFileSize = nullptr, *LbNewHeight = nullptr,
           *LbNewWidth = nullptr;
    QLabel *ImageNewFile = nullptr;
    QCheckBox *ChkNewPreview = nullptr;
    QPushButton *BtnOverwrite = nullptr, *BtnAllOverwrite = nullptr, *BtnSkip = nullptr,
                *BtnAllSkip = nullptr, *BtnCancel = nullptr;

    void BtnOverwriteClick();
    void ChkNewPreviewClick();
    void ChkOldPreviewClick();
    // Names, places and sizes of both files (done when the window is shown).
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // Esc is the cancel button

private:
    Environment &m_env;
    void loadPreview(const QString &path, QLabel *picture, QLabel *height, QLabel *width,
                     QCheckBox *box);
};

} // namespace velmora
