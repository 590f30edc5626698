#include "tools/newsextractor/newsextractorwindowasker.h"

#include "tools/newsextractor/formreport.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace velmora {

bool MessageBoxNewsExtractorAsker::askYesNo(const QString &question) {
    return QMessageBox::question(m_parent,
                                 QCoreApplication::translate("NewsExtractorWindowAsker", "確認"),
                                 question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxNewsExtractorAsker::notify(const QString &message) {
    QMessageBox::information(m_parent, QStringLiteral("Velmora"), message);
}

void MessageBoxNewsExtractorAsker::showReport(QWidget *parent, const QStringList &lines) {
    TFormReport report(parent, lines);
    report.exec();
}

} // namespace velmora
