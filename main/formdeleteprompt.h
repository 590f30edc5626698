#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class Environment;

// Asks before a file is deleted for good, with its name, place, size and a preview on request.
// Created for one question.
class TFormDeletePrompt final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormDeletePrompt)

public:
    // The preview and the file's facts come through env, which outlives the window.
    explicit TFormDeletePrompt(Environment &env, QWidget *parent = nullptr);

    // What a "はい" does to the file, which the question says.
    enum class Wording {
        Delete,  // deleted (the trash is not used)
        Trash,   // moved to the desktop trash
        NoTrash, // deleted for good although the trash is used: its file system has none
    };

    QString FileName;
    Wording FileWording = Wording::Delete;
    int Answer = -1; // the closing button's tag; -1 (cancel) when closed by the close box

    QLabel *Label1 = nullptr;
    QLineEdit *EditFileName = nullptr;
    QLabel *LbLocate = nullptr, *LbFileSize = nullptr, *LbHeight = nullptr, *LbWidth = nullptr;
    QLabel *PreviewImage = nullptr;
    QCheckBox *ChkPreview = nullptr;
    QPushButton *BtnYes = nullptr, *BtnAllYes = nullptr, *BtnNo = nullptr, *BtnCancel = nullptr;

    void BtnYesClick();
    void ChkPreviewClick();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Environment &m_env;
};

} // namespace velmora
