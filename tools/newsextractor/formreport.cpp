/*
 * Builds a dialog that shows the given lines, one per text line, in a read-only text box that
 * never wraps and always shows both scroll bars, above a single OK button that accepts the dialog.
 */
#include "tools/newsextractor/formreport.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TFormReport::TFormReport(QWidget *owner, const QStringList &lines) : QDialog(owner) {
    setObjectName(QStringLiteral("FormReport"));
    setWindowTitle(tr("結果"));
    resize(480, 300);

    Report = new QPlainTextEdit(this);
    Report->setObjectName(QStringLiteral("Report"));
    Report->setReadOnly(true);
    Report->setLineWrapMode(QPlainTextEdit::NoWrap);
    Report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // An empty list gives an empty box, and a line that itself holds a newline takes up more than
    // one row.
    Report->setPlainText(lines.join(u'\n'));

    // Default button and, through Escape (QDialog::reject), the cancel button too.
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

    // The stretches on both sides keep OK centred however wide the dialog becomes.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Report);
    layout->addLayout(buttons);
}

} // namespace velmora
