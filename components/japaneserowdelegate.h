#pragma once

#include <QStyledItemDelegate>

namespace velmora {

// An item delegate whose rows are never lower than a line holding both Japanese and Latin
// text. A view with uniform row heights takes every row's height from its first row; when that
// row is Latin text alone, the rows below lose the bottom of their Japanese letters, which are
// drawn with a taller fallback font.
class JapaneseRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JapaneseRowDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace velmora
