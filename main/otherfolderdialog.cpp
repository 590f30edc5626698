#include "main/otherfolderdialog.h"

#include "components/textroom.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

OtherFolderDialog::OtherFolderDialog(QWidget *parent)
    : QFileDialog(parent, tr("その他のフォルダ"), QDir::currentPath()) {
    setObjectName(QStringLiteral("OtherFolderDialog"));
    // Our accept() and the button below belong to Qt's own dialog, not to a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    m_nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        m_acceptButton = box->button(QDialogButtonBox::Open);
    // Qt disables the button whenever the typed name is not an existing folder; it is turned
    // back on for a new name, so that Enter or a click reaches accept() and its question.
    if (m_acceptButton)
        m_acceptButton->installEventFilter(this);
    keepFileDialogTextsWhole(this);
}

bool OtherFolderDialog::typedNewName() const {
    if (!m_nameEdit || m_nameEdit->text().trimmed().isEmpty())
        return false;
    const QStringList files = selectedFiles();
    return !files.isEmpty() && !QFileInfo::exists(files.first());
}

bool OtherFolderDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_acceptButton && event->type() == QEvent::EnabledChange &&
        !m_acceptButton->isEnabled() && typedNewName())
        m_acceptButton->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
}

void OtherFolderDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    const QString &folder = files.first();
    if (typedNewName()) {
        if (QMessageBox::question(this, tr("確認"),
                                  tr("フォルダ %1 は存在しません。作成しますか？").arg(folder)) !=
            QMessageBox::Yes)
            return; // the dialog stays open for another choice
        if (!QDir().mkpath(folder)) {
            QMessageBox::warning(this, QStringLiteral("Velmora"),
                                 tr("フォルダ %1 を作成できませんでした。").arg(folder));
            return;
        }
    }
    // Qt's checks now see an existing folder (or refuse a file).
    QFileDialog::accept();
    if (result() == QDialog::Accepted)
        m_chosen = folder;
}

} // namespace velmora
