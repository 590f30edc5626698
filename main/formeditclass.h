#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TSHBrowseForFolderEx;

// The registration dialog of a class: a name and an existing folder. OK is enabled exactly
// when both are acceptable (isAcceptableClass); there is no message.
class TFormEditClass final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormEditClass)

public:
    explicit TFormEditClass(QWidget *parent = nullptr);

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
};

} // namespace velmora
