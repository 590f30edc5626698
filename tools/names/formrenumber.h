#pragma once

#include "tools/names/renumber.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace velmora {

// "ファイル名のリナンバリング": orders the given files and gives them a common base name with
// a running number. The renaming happens when the window closes with OK ("実行").
class TFormRenumber final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormRenumber)

public:
    // files: the work list (full paths, in file-list order), read only here.
    explicit TFormRenumber(const QStringList &files, QWidget *parent = nullptr);
    ~TFormRenumber() override;

    // The counter temporary names are made from (tests inject a fixed one).
    void setTickCounter(TickCounter ticks) { m_ticks = std::move(ticks); }
    // The file operations the renaming uses (tests inject failures).
    void setFileOps(FileOps &ops) { m_ops = &ops; }

    // After OK: each renamed file's path before and after (files removed from the window
    // are not in it). Empty after Cancel.
    struct Renamed {
        QString oldPath;
        QString newPath;
    };
    QList<Renamed> renamed() const { return m_renamed; }

    void EditBaseNameChange();
    void FileListChange(); // selection changed
    void BtnUpClick();
    void BtnDownClick();
    void BtnDeleteClick();
    void done(int result) override; // FormClose: renames on OK

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sizeColumns();  // after layout, when the list's width is known
    void fitNewNames();  // after the new names changed
    void keepOnScreen(); // after the window grew
    RenumberParams params() const;
    void rowsChanged(); // the lowest digit count follows the row count
    void exchangeRows(int a, int b);

    QTreeWidget *m_list = nullptr;
    QLineEdit *m_baseName = nullptr;
    QSpinBox *m_start = nullptr;
    QSpinBox *m_width = nullptr;
    QCheckBox *m_fixedExtension = nullptr;
    QLineEdit *m_extension = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_preview = nullptr;
    QCheckBox *m_previewCheck = nullptr;
    TickCounter m_ticks = monotonicTickCount;
    FileOps *m_ops = nullptr;
    QList<Renamed> m_renamed;
    bool m_columnsSized = false;
};

} // namespace velmora
