/*
 * Declares the option dialog, which edits a copy of Options and hands the edited values back
 * through options(). Its settings are spread over tab pages, each built by its own private
 * builder. Two button groups hold the same-name action and the code page, and check boxes and spin
 * boxes hold the other settings. Two extension lists each have their own edit fields and add and
 * delete buttons. The eight public handlers serve those two lists.
 */
#pragma once

#include "tools/names/options.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace velmora {

// "動作の設定": the option dialog. Filled from a copy of the options; options() gives the
// edited values, which the caller takes over on OK only.
class TFormOption final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormOption)

public:
    explicit TFormOption(const Options &options, QWidget *parent = nullptr);
    ~TFormOption() override;

    // Returns a new Options value rather than a reference, so the dialog's copy is never shared
    // with the caller.
    Options options() const;

    // These handlers are ordinary public members, not declared slots, so they are reached through
    // function-pointer connects or called directly.
    void EditExtensionChange();
    void BtnAddExtensionClick();
    void DeleteExtensionClick();
    void BtnDeleteExtensionClick();
    void EditTargetExtChange();
    void BtnAddExtension2Click();
    void ConvertExtensionClick();
    void BtnDeleteExtension2Click();

private:
    // Each builder returns one tab page for m_pages, and the widgets it creates are stored in the
    // member pointers below.
    QWidget *buildActionPage();
    QWidget *buildBatchPage();
    QWidget *buildClassPage();
    QWidget *buildSortingPage();
    // Widgets made here carry an object name as well as a caption.
    QCheckBox *makeCheck(const char *name, const QString &caption);
    QPushButton *makeButton(const char *name, const QString &caption);

    // All widget pointers stay null until the pages are built.
    QTabWidget *m_pages = nullptr;
    QButtonGroup *m_sameNameAction = nullptr;
    QButtonGroup *m_codePage = nullptr;
    QComboBox *m_language = nullptr;
    QCheckBox *m_searchSubFolder = nullptr;
    QCheckBox *m_overwriteWithValidImage = nullptr;
    QCheckBox *m_removeParentheses = nullptr;
    QCheckBox *m_removeHyphen = nullptr;
    QCheckBox *m_forceLowerCase = nullptr;
    QCheckBox *m_deleteWithExtension = nullptr;
    QCheckBox *m_convertExtension = nullptr;
    QLineEdit *m_editExtension = nullptr;
    QListWidget *m_deleteExtension = nullptr;
    QPushButton *m_addExtension = nullptr;
    QPushButton *m_deleteExtensionButton = nullptr;
    QLineEdit *m_editTargetExt = nullptr;
    QLineEdit *m_editNewExt = nullptr;
    QListWidget *m_convertExtensionList = nullptr;
    QPushButton *m_addExtension2 = nullptr;
    QPushButton *m_deleteExtension2 = nullptr;
    QLineEdit *m_asNumericChar = nullptr;
    QSpinBox *m_deleteCharCount = nullptr;
    QCheckBox *m_selectNextAfterMove = nullptr;
    QCheckBox *m_numberKeyMove = nullptr;
    QCheckBox *m_previewFit = nullptr;
    QCheckBox *m_deleteToTrash = nullptr;
    QSpinBox *m_prefetchAhead = nullptr;
};

} // namespace velmora
