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

class Environment;
class UserPrompt;

// "ファイル名のリナンバリング": orders the given files and gives them a common base name with
// a running number. The renaming happens when the window closes with OK ("実行"); a new name
// that cannot be given is reported and keeps the window open with nothing renamed, and a
// renaming that failed half-way is undone and reported.
class TFormRenumber final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormRenumber)

public:
    // files: the work list (full paths, in file-list order), read only here.
    // The thumbnails come from env's image component and the renaming goes through its file
    // operations; env outlives the window.
    TFormRenumber(const QStringList &files, Environment &env, QWidget *parent = nullptr);
    ~TFormRenumber() override;

    // The counter temporary names are made from (tests inject a fixed one).
    void setTickCounter(TickCounter ticks) { m_ticks = std::move(ticks); }
    // Where a refused name or a renaming that had to be undone is reported (message boxes
    // unless set).
    void setMessages(UserPrompt &messages) { m_messages = &messages; }

    // After OK: each file's path before and after (files removed from the window are not in
    // it); after a renaming that was undone, the path it went back to or the one it was left
    // on. Empty after Cancel, and while a refused name keeps the window open.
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
    static QString refusalMessage(const QString &newName, NameFault fault);
    static QString rollbackMessage(const QList<RenumberRow> &rows, const RenumberOutcome &outcome);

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
    Environment &m_env;
    UserPrompt *m_messages = nullptr;
    QList<Renamed> m_renamed;
    bool m_columnsSized = false;
};

} // namespace velmora
