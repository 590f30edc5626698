#include "components/japaneserowdelegate.h"

#include <QApplication>
#include <QStyle>

namespace velmora {

QSize JapaneseRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The same cell holding a sample of both scripts, with its icon and margins.
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    sample.text = QStringLiteral("漢字かなカナ_Agjy");
    sample.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    size.setHeight(
        qMax(size.height(),
             style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget).height()));
    return size;
}

} // namespace velmora
