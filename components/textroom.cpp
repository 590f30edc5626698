#include "components/textroom.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTreeView>

namespace velmora {

int columnWidthNeeded(const QTreeView *view, int column) {
    // QTreeView hides the cells' measure; the item view's own is public and the same.
    const auto *itemView = static_cast<const QAbstractItemView *>(view);
    int need = view->header()->isHidden() ? 0 : view->header()->sectionSizeHint(column);
    if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
        need = qMax(need, itemView->sizeHintForColumn(column));
    return need;
}

void fitColumnsInWindow(QTreeView *view) {
    QWidget *window = view->window();
    if (QLayout *layout = window->layout())
        layout->activate();
    QHeaderView *header = view->header();
    const bool stretch = header->stretchLastSection();
    const int last = header->logicalIndex(header->count() - 1);
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // A stretched last column's width is what is left over, not a width of its own.
        const int width = stretch && column == last
                              ? columnWidthNeeded(view, column)
                              : qMax(header->sectionSize(column), columnWidthNeeded(view, column));
        // The stretched one too: it keeps the width it is given as its least.
        header->resizeSection(column, width);
        total += width;
    }
    // Rows that do not all show bring a vertical scroll bar, which takes its width from the view.
    int room = view->viewport()->width();
    if (!view->verticalScrollBar()->isVisible() &&
        view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        const int rows = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
        const int rowHeight = rows > 0 ? view->sizeHintForRow(0) : 0;
        if (rows * rowHeight > view->viewport()->height() - header->height())
            room -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    if (total <= room)
        return;
    int grow = total - room;
    if (const QScreen *screen = window->screen()) {
        const int frame = window->frameGeometry().width() - window->width();
        grow = qMin(grow, qMax(0, screen->availableGeometry().width() - frame - window->width()));
    }
    if (grow <= 0)
        return;
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(window->width() + grow);
    else
        window->resize(window->width() + grow, window->height());
    if (QLayout *layout = window->layout())
        layout->activate();
}

namespace {

void fitFileDialog(QFileDialog *dialog) {
    // The dialog names its parts; one it does not have is left as Qt sizes it.
    auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (sidebar && splitter && splitter->indexOf(sidebar) >= 0 && sidebar->model()) {
        const auto *itemView = static_cast<const QAbstractItemView *>(sidebar);
        const int need = itemView->sizeHintForColumn(0) + 2 * sidebar->frameWidth();
        QList<int> sizes = splitter->sizes();
        const int at = splitter->indexOf(sidebar);
        if (sizes.size() == 2 && sizes.at(at) < need) {
            const int missing = need - sizes.at(at);
            dialog->resize(dialog->width() + missing, dialog->height());
            sizes[at] = need;
            sizes[1 - at] += missing;
            splitter->setSizes(sizes);
        }
    }
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        details && details->isVisible())
        fitColumnsInWindow(details);
}

class FileDialogFitter final : public QObject {
public:
    explicit FileDialogFitter(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            // Qt makes the dialog's parts when it first shows one of its own; the folder's
            // entries arrive from a thread after that, in batches measured once each.
            if (!m_model) {
                m_model = m_dialog->findChild<QFileSystemModel *>();
                if (m_model) {
                    connect(m_model, &QAbstractItemModel::rowsInserted, this,
                            &FileDialogFitter::schedule);
                    connect(m_model, &QAbstractItemModel::dataChanged, this,
                            &FileDialogFitter::schedule);
                    connect(m_model, &QFileSystemModel::directoryLoaded, this,
                            &FileDialogFitter::schedule);
                }
            }
            fitFileDialog(m_dialog);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule() {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (m_dialog->isVisible())
                fitFileDialog(m_dialog);
        });
    }

    QFileDialog *m_dialog;
    QFileSystemModel *m_model = nullptr;
    bool m_pending = false;
};

} // namespace

void keepFileDialogTextsWhole(QFileDialog *dialog) {
    new FileDialogFitter(dialog);
}

int lineEditWidthFor(const QLineEdit *edit, const QString &text) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins margins = edit->textMargins();
    // The edit keeps 2 pixels on each side of its text, and one for the cursor.
    const QSize contents(metrics.horizontalAdvance(text) + 2 * 2 + 1 + margins.left() +
                             margins.right(),
                         metrics.height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

int cellWidthFor(const QAbstractItemView *view, const QString &text) {
    // As the item delegate measures a cell: the focus frame's margin and a pixel on each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

} // namespace velmora
