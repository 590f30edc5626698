#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace velmora {

// The report of a joining run: one line per part that could not be joined.
class TFormReport final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormReport)

public:
    TFormReport(QWidget *owner, const QStringList &lines);

    QPlainTextEdit *Report = nullptr;
    QPushButton *BtnOK = nullptr;
};

} // namespace velmora
