#pragma once

#include "components/windowprompt.h"
#include "tools/output/catalog.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;

namespace velmora {

class Environment;

class OutputPrompts;
class UserPrompt;
class TStatusProgressBar;

// Settings of the thumbnail catalog for the given files; OK asks for the file, draws the
// catalog, saves it through the image component and stores the settings.
class TFormGenerateThumbnail final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormGenerateThumbnail)

public:
    // The pictures are read and the catalog saved through env's image component.
    TFormGenerateThumbnail(QWidget *owner, Registry &store, Environment &env,
                           const QStringList &files, UserPrompt *prompt = nullptr,
                           OutputPrompts *fonts = nullptr);
    ~TFormGenerateThumbnail() override;

    void SetAlignment(int alignment);
    int GetAlignment() const;
    void ApplySampleFont(const QFont &font);

    void done(int result) override;
    // True while the catalog is being drawn (キャンセル and Esc stop it then).
    bool isDrawing() const { return m_drawing; }

private:
    void EditImageWidthChange();
    void EditTitleChange();
    void BtnFontClick();
    void BtnSelectBGColorClick();
    void showBackground();
    // Draws, saves and stores; false when the options were refused and the dialog stays open.
    bool FormClose();

    void setDrawing(bool drawing);

    QStringList m_files;
    bool m_drawing = false;
    bool m_stopRequested = false;
    Registry &m_store;
    Environment &m_env;
    WindowPrompt m_ownPrompt{this};
    UserPrompt *m_prompts;
    OutputPrompts *m_fonts;
    ThumbnailSettings
        m_settings; // font, colours and file type: FontDialog1, BGColorSample, SaveDialog1
    QLineEdit *EditTitle;
    QPushButton *BtnFont;
    QGroupBox *GroupSample;
    QLabel *TitleSample;
    QToolButton *BtnAlignLeft;
    QToolButton *BtnAlignCenter;
    QToolButton *BtnAlignRight;
    QButtonGroup *m_alignGroup;
    QLineEdit *EditImageWidth;
    QLineEdit *EditImageHeight;
    QLineEdit *EditImagePerLine;
    QLabel *BGColorSample;
    QPushButton *BtnSelectBGColor;
    QSlider *JPEGQuality;
    QLabel *LbQuality;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QPushButton *BtnStop; // shown while drawing
    QStatusBar *StatusBar1;
    TStatusProgressBar *StatusProgressBar1;
};

} // namespace velmora
