#include "components/folderbrowserdialog.h"

#include "components/browsefolders.h"
#include "components/textroom.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace velmora {

FolderBrowserDialog::FolderBrowserDialog(QWidget *parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    keepFileDialogTextsWhole(this);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    setLabelText(QFileDialog::Reject, tr("キャンセル"));

    if (auto *box = findChild<QDialogButtonBox *>())
        m_okButton = box->button(QDialogButtonBox::Open);
    if (m_okButton)
        m_okButton->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusText"));
    m_status->setVisible(false);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_status, grid->rowCount(), 0, 1, grid->columnCount());

    connect(this, &QFileDialog::directoryEntered, this, &FolderBrowserDialog::keepInsideRoot);
}

void FolderBrowserDialog::setRoot(const QString &root) {
    m_root = root;
    if (!root.isEmpty())
        setSidebarUrls({QUrl::fromLocalFile(root)});
}

void FolderBrowserDialog::setOKButtonState(TOKButtonState state) {
    m_okState = state;
    if (m_okButton && state == obsDefault)
        m_okButton->setEnabled(true);
    enforceOKButtonState();
}

void FolderBrowserDialog::enforceOKButtonState() {
    if (!m_okButton || m_okState == obsDefault)
        return;
    const bool wanted = m_okState == obsEnabled;
    if (m_okButton->isEnabled() != wanted)
        m_okButton->setEnabled(wanted);
}

void FolderBrowserDialog::setStatusLineEnabled(bool enabled) {
    m_status->setVisible(enabled);
}

void FolderBrowserDialog::setStatusText(const QString &text) {
    m_status->setText(text);
}

QString FolderBrowserDialog::chosenFolder() const {
    const QStringList files = selectedFiles();
    const QString folder = files.isEmpty() ? directory().absolutePath() : files.first();
    return QDir::cleanPath(QDir(directory()).absoluteFilePath(folder));
}

void FolderBrowserDialog::accept() {
    if (m_okState == obsDisabled)
        return;
    if (!isInsideFolder(chosenFolder(), m_root)) {
        setDirectory(m_root);
        return;
    }
    QFileDialog::accept();
}

void FolderBrowserDialog::keepInsideRoot(const QString &directory) {
    if (!isInsideFolder(directory, m_root))
        setDirectory(m_root);
}

void FolderBrowserDialog::showEvent(QShowEvent *event) {
    if (!m_initialized) {
        m_initialized = true;
        emit initialized();
    }
    QFileDialog::showEvent(event);
}

bool FolderBrowserDialog::eventFilter(QObject *watched, QEvent *event) {
    // The dialog re-enables its button as the user types or selects; a handler's choice wins.
    if (watched == m_okButton && event->type() == QEvent::EnabledChange)
        enforceOKButtonState();
    return QFileDialog::eventFilter(watched, event);
}

} // namespace velmora
