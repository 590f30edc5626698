#pragma once

#include <QFileDialog>

class QLineEdit;
class QPushButton;

namespace velmora {

// The folder dialog of "その他のフォルダ": opens in the current folder, lists folders only,
// and takes an existing folder or the name of one that does not exist yet, which it creates
// after asking (the dialog stays open when the answer is no or the folder cannot be made).
// Qt's own folder dialog refuses a name that does not exist, so the accept button is kept
// enabled for a typed new name and accept() makes the folder before Qt's checks run.
class OtherFolderDialog final : public QFileDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OtherFolderDialog)

public:
    explicit OtherFolderDialog(QWidget *parent = nullptr);

    // The folder chosen when the dialog was accepted (empty otherwise).
    QString chosenFolder() const { return m_chosen; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the typed text names something that does not exist (a folder to be made).
    bool typedNewName() const;

    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_acceptButton = nullptr;
    QString m_chosen;
};

} // namespace velmora
