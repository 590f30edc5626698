#pragma once

#include "tools/names/series.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class UserPrompt;

// "シリーズの再分類": shows the detected series sorted by name and lets the user merge
// ("まとめる") and rename them. Edits the groups in place; their own order stays the order
// of the moves.
class TFormSeriesList final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSeriesList)

public:
    // messages: where the refusal of a name in use goes (a message box when null).
    TFormSeriesList(SeriesGroups &groups, QWidget *parent = nullptr,
                    UserPrompt *messages = nullptr);
    ~TFormSeriesList() override;

    void SeriesListChange();
    void BtnCombineClick();
    // A caption edit was accepted with `text`: renames the series or refuses the name.
    void SeriesListEdited(QTreeWidgetItem *item, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showMessage(const QString &text);

    SeriesGroups &m_groups;
    UserPrompt *m_messages;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_combine = nullptr;
    bool m_columnsFitted = false;
};

} // namespace velmora
