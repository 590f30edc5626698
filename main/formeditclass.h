#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class FileOps;
class TSHBrowseForFolderEx;

// The registration dialog of a class: a name and an existing folder. OK is enabled exactly
// when both are acceptable (isAcceptableClass, the folder asked through the given file
// operations, which outlive the dialog); there is no message.
class TFormEditClass final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormEditClass)

public:
    explicit TFormEditClass(FileOps &ops, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *EditClass = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *EditFolder = nullptr;
    QPushButton *BtnBrowse = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    TSHBrowseForFolderEx *SelectDir = nullptr;

    void EditFolderChange();
    void BtnBrowseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    FileOps &m_ops;
};

} // namespace velmora
