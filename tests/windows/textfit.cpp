/*
 * Checks a shown window for text that does not fit where it is drawn, and gathers the texts a user
 * can see so that leftover Japanese can be found. A Collector, built for one window and a list of
 * "view/column" cells allowed to elide, holds one message per fault; textFitFaults walks the
 * window and its descendants, sends each visible widget to the single check for its type, and
 * compares the widget's current geometry with what Qt's size hints, style metrics and font metrics
 * say its text needs. visibleTexts walks the same tree, including hidden widgets, and records tool
 * tips, captions, model cells and actions under a location name. japaneseLeft filters those lines
 * to the ones still holding Japanese-range characters once user data is removed, and
 * japaneseGlyphFamily reports which font actually draws the first Japanese letter. The checks read
 * live sizes, so the window must be laid out and shown first.
 */
#include "tests/windows/textfit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace velmora::test {

namespace {

// Prefers the object name, then the accessible name, and otherwise builds a path of class names up
// to the first named ancestor. For example, an unnamed QLabel in an unnamed QGroupBox in a dialog
// named "settings" becomes "QLabel in QGroupBox in settings".
QString nameOf(const QWidget *w) {
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const QWidget *parent = w->parentWidget())
        name += QStringLiteral(" in ") + nameOf(parent);
    return name;
}

// What a mnemonic caption shows: "&&" is one ampersand, a single one marks the next letter.
QString shownText(const QString &caption) {
    QString shown;
    // Traced on "Save && &Quit": each '&' with a character after it is dropped and that next
    // character is kept, giving "Save & Quit". A lone trailing '&' is kept because nothing follows
    // it.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// Each check reads a widget's current size and appends a message to faults. The window and the
// elide list stay fixed for the collector's life, so a new window needs a new Collector.
class Collector {
public:
    Collector(QWidget *window, const QStringList &mayElide)
        : m_window(window), m_mayElide(mayElide) {}
    // Messages in the order the walk finds them; textFitFaults returns this list as it stands.
    QStringList faults;

    void add(const QWidget *w, const QString &text, const QString &why) {
        // Format is "window: widget \"text\": reason". The text is empty for placement faults,
        // which concern geometry rather than a caption.
        faults << QStringLiteral("%1: %2 \"%3\": %4").arg(nameOf(m_window), nameOf(w), text, why);
    }

    void label(QLabel *l) {
        const QString text = l->text();
        // Pixmap and movie labels draw no text, so their text property is not measured.
        if (text.isEmpty() || !l->pixmap().isNull() || l->movie())
            return;
        if (!l->wordWrap()) {
            // Without wrapping the label's own hint is the whole text on its lines plus margins.
            const QSize need = l->sizeHint();
            if (need.width() > l->width() || need.height() > l->height())
                add(l, text,
                    QStringLiteral("needs %1 x %2, has %3 x %4")
                        .arg(need.width())
                        .arg(need.height())
                        .arg(l->width())
                        .arg(l->height()));
            return;
        }
        // heightForWidth wraps the text at the label's current width, so the result is the height
        // the wrapped lines really take.
        const int height = l->heightForWidth(l->width());
        if (height > l->height())
            add(l, text,
                QStringLiteral("wraps to a height of %1, has %2").arg(height).arg(l->height()));
        // The plain-text layout below cannot reproduce how markup is laid out, so rich text gets
        // only the height check above.
        if (l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        // The lines as the label breaks them: each break must fall between words, and no
        // word may be wider than the line.
        const QRect cr = l->contentsRect();
        // Example: a contents rect 200 wide with margin 4 and indent 10 leaves 200 - 8 - 10 = 182
        // for the lines.
        int room = cr.width() - 2 * l->margin();
        if (l->indent() > 0)
            room -= l->indent();
        QTextLayout layout(text, l->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        // Every line gets the same width, so the layout breaks the text the same way the label's
        // word wrap does for this font.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            lines << line;
        }
        layout.endLayout();
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
        for (const QTextLine &line : lines) {
            const int start = line.textStart();
            // A line starting right after '\n' is a forced break and is not checked. Any other
            // start that is not a word boundary means a word was split, and the message shows up
            // to four characters on each side, e.g. "expo|rted".
            if (start > 0 && text.at(start - 1) != u'\n') {
                words.setPosition(start);
                if (!words.isAtBoundary())
                    add(l, text,
                        QStringLiteral("breaks a word at \"%1|%2\"")
                            .arg(text.left(start).right(4), text.mid(start, 4)));
            }
            // With WordWrap a word wider than the line is not split but runs past it, which shows
            // up here as a natural width above room.
            if (line.naturalTextWidth() > room)
                add(l, text,
                    QStringLiteral("a word is %1 wide, the line %2")
                        .arg(qCeil(line.naturalTextWidth()))
                        .arg(room));
        }
    }

    void pushButton(QPushButton *b) {
        const QString text = b->text();
        if (text.isEmpty())
            return;
        const QFontMetrics fm(b->font());
        // TextShowMnemonic measures "&&" as one ampersand and a single '&' as nothing. The height
        // is raised to at least 14.
        QSize contents = fm.size(Qt::TextShowMnemonic, text);
        contents.setHeight(qMax(contents.height(), 14));
        QStyleOptionButton option;
        option.initFrom(b);
        option.features = QStyleOptionButton::None;
        if (b->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (b->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (b->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (!b->icon().isNull()) {
            // An icon adds its width plus a 4-pixel gap, and the contents become at least as tall
            // as the icon.
            contents.rwidth() += b->iconSize().width() + 4;
            contents.setHeight(qMax(contents.height(), b->iconSize().height()));
            option.icon = b->icon();
            option.iconSize = b->iconSize();
        }
        if (b->menu()) {
            option.features |= QStyleOptionButton::HasMenu;
            // A button with a menu also needs room for the style's menu indicator.
            contents.rwidth() +=
                b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, b);
        }
        // The text stays out of the option: the style would add its smallest width for a
        // captioned button, which says nothing about whether the caption fits.
        option.rect = QRect(QPoint(), contents);
        // The style adds its bevel and margins around the contents. The result is compared with
        // the button's current size, not with its size hint.
        const QSize need =
            b->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, b);
        if (need.width() > b->width() || need.height() > b->height())
            add(b, text,
                QStringLiteral("needs %1 x %2 with its margins, has %3 x %4")
                    .arg(need.width())
                    .arg(need.height())
                    .arg(b->width())
                    .arg(b->height()));
    }

    // Buttons other than push buttons, such as check boxes, radio buttons and tool buttons, are
    // judged by their own sizeHint.
    void button(QAbstractButton *b) {
        if (b->text().isEmpty())
            return;
        // An icon-only tool button draws no caption, so its text cannot overflow.
        if (auto *tool = qobject_cast<QToolButton *>(b);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const QSize need = b->sizeHint();
        if (need.width() > b->width() || need.height() > b->height())
            add(b, b->text(),
                QStringLiteral("needs %1 x %2, has %3 x %4")
                    .arg(need.width())
                    .arg(need.height())
                    .arg(b->width())
                    .arg(b->height()));
    }

    void lineEdit(QLineEdit *e) {
        // displayText is what is painted; in password mode it is the mask characters, not the real
        // text.
        const QString shown = e->displayText();
        if (shown.isEmpty())
            return;
        QStyleOptionFrame option;
        option.initFrom(e);
        option.rect = e->rect();
        option.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (e->isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        // The style's contents rect, with the edit's text margins removed, is the area the text is
        // drawn in.
        const QRect contents = e->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, e)
                                   .marginsRemoved(e->textMargins());
        const int room = contents.width() - 2 * 2; // the edit's own margin on each side
        const int need = QFontMetrics(e->font()).horizontalAdvance(shown) + 1; // and the cursor
        // Example: contents 120 wide gives room 116; a text advance of 115 needs 116 and fits,
        // while 116 needs 117 and is reported.
        if (need > room)
            add(e, shown, QStringLiteral("needs %1, has %2").arg(need).arg(room));
    }

    // Every entry is measured, not just the current one, because any entry can be chosen and shown
    // in the field. Each needs its advance plus 2, plus the icon width and 4 when the entry has an
    // icon.
    void comboBox(QComboBox *c) {
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        option.frame = c->hasFrame();
        option.subControls = QStyle::SC_All;
        option.rect = c->rect();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        // Every entry, as each is shown there once chosen.
        for (int i = 0; i < c->count(); ++i) {
            int need = fm.horizontalAdvance(c->itemText(i)) + 2;
            if (!c->itemIcon(i).isNull())
                need += c->iconSize().width() + 4;
            if (need > field.width())
                add(c, c->itemText(i),
                    QStringLiteral("needs %1, has %2").arg(need).arg(field.width()));
        }
    }

    void spinBox(QAbstractSpinBox *s) {
        // Only the width is compared; the minimum size hint already covers the longest value the
        // box can show.
        const QSize need = s->minimumSizeHint();
        if (need.width() > s->width())
            add(s, s->text(), QStringLiteral("needs %1, has %2").arg(need.width()).arg(s->width()));
    }

    // The style option is filled so that the style places the label rectangle where the title is
    // drawn. A checkable box adds the check-box subcontrol, which moves the label right by the
    // indicator.
    void groupBox(QGroupBox *g) {
        const QString title = g->title();
        if (title.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.rect = g->rect();
        option.text = title;
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = g->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        // The title is measured without its mnemonic ampersands, because they are not drawn.
        const int need = QFontMetrics(g->font()).horizontalAdvance(shownText(title));
        // The title is drawn from the label's left edge; the box must hold it from there.
        if (label.left() < 0 || label.left() + need > g->width())
            add(g, title,
                QStringLiteral("title needs %1 from %2, the box is %3 wide")
                    .arg(need)
                    .arg(label.left())
                    .arg(g->width()));
    }

    void tabBar(QTabBar *bar) {
        const QFontMetrics fm(bar->font());
        // The style's horizontal tab padding is added to each caption, so a tab needs its text
        // plus that space.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            const int need = fm.horizontalAdvance(shownText(bar->tabText(i))) + space;
            // A tab is reported when its rect runs past the bar, for example when it has been
            // scrolled out of view, or when it is narrower than its caption needs. Hidden tabs are
            // skipped above.
            if (!bar->rect().contains(r) || r.width() < need)
                add(bar, bar->tabText(i),
                    QStringLiteral("tab needs %1, has %2 at %3 in a bar %4 wide")
                        .arg(need)
                        .arg(r.width())
                        .arg(r.left())
                        .arg(bar->width()));
        }
    }

    void menuBar(QMenuBar *bar) {
        for (QAction *action : bar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QRect r = bar->actionGeometry(action);
            // A visible, non-separator action with no geometry, or with geometry reaching outside
            // the bar, has a title the user cannot fully see.
            if (r.isEmpty() || !bar->rect().contains(r))
                add(bar, action->text(),
                    QStringLiteral("menu title outside the bar (%1 wide)").arg(bar->width()));
        }
    }

    // The widest cell text of a column, to name it in a fault.
    static QString widestCell(const QAbstractItemView *view, int column,
                              const QModelIndex &parent = {}) {
        const QAbstractItemModel *model = view->model();
        const QFontMetrics fm(view->font());
        QString widest;
        // At most 500 rows are scanned to bound the cost on large models. On a tie the first text
        // wins, and the result is empty when no row has text.
        for (int row = 0; row < model->rowCount(parent) && row < 500; ++row) {
            const QString text = model->index(row, column, parent).data().toString();
            if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest))
                widest = text;
        }
        return widest;
    }

    void treeView(QTreeView *view) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        QHeaderView *header = view->header();
        const int viewportWidth = view->viewport()->width();
        // Columns come from the top-level model; hidden columns are skipped.
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            // The part of the column that shows without scrolling.
            const int left = header->sectionViewportPosition(column);
            // Example: a section at -30 that is 100 wide in a 200-wide viewport shows min(70, 200)
            // - 0 = 70; a section at 150 that is 100 wide shows 200 - 150 = 50.
            const int shown =
                qMax(0, qMin(left + header->sectionSize(column), viewportWidth) - qMax(left, 0));
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            if (!header->isHidden()) {
                // The header's title is checked only while the header is shown, against the part
                // of the section that is on screen.
                const int need = header->sectionSizeHint(column);
                if (need > shown)
                    add(view, title,
                        QStringLiteral("column title needs %1, shows %2 of %3 at %4 in %5")
                            .arg(need)
                            .arg(shown)
                            .arg(header->sectionSize(column))
                            .arg(left)
                            .arg(viewportWidth));
            }
            // Cells are skipped when the top level has no rows, or when "viewName/columnTitle",
            // built exactly as here with nameOf, is on the elide list.
            if (model->rowCount() == 0 || m_mayElide.contains(nameOf(view) + u'/' + title))
                continue;
            const int need =
                static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column);
            if (need > shown)
                add(view, widestCell(view, column),
                    QStringLiteral("cell of column \"%1\" needs %2, shows %3 of %4")
                        .arg(title)
                        .arg(need)
                        .arg(shown)
                        .arg(header->sectionSize(column)));
        }
    }

    // Rows as tall as their texts: a row of Japanese text drawn with a taller fallback font
    // must not lose the bottom of its letters to a row height taken from Latin text.
    void rowHeights(QAbstractItemView *view) {
        const QAbstractItemModel *model = view->model();
        // Only rows under the root index in column 0 are checked, and at most 200 of them.
        for (int row = 0; row < model->rowCount(view->rootIndex()) && row < 200; ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QRect shown = view->visualRect(index);
            // Rows with an empty visual rect, or starting below the viewport, are not on screen
            // and are not judged.
            if (shown.isEmpty() || shown.top() > view->viewport()->height())
                continue;
            const int need = view->sizeHintForRow(row);
            if (need > shown.height())
                add(view, index.data().toString(),
                    QStringLiteral("row needs a height of %1, has %2")
                        .arg(need)
                        .arg(shown.height()));
        }
    }

    void listView(QListView *view) {
        // Icon mode is left alone, and so is an empty model. This check does not consult the elide
        // list.
        if (!view->model() || view->viewMode() != QListView::ListMode ||
            view->model()->rowCount() == 0)
            return;
        // The widest entry's hint for the shown column is compared with the whole viewport width.
        const int need = view->sizeHintForColumn(view->modelColumn());
        const int room = view->viewport()->width();
        if (need > room)
            add(view, widestCell(view, view->modelColumn()),
                QStringLiteral("entry needs %1, has %2").arg(need).arg(room));
    }

    // A child must lie wholly inside its parent's rect. Example: a child at x 190 and 20 wide in a
    // 200-wide parent is reported.
    void placement(QWidget *w) {
        QWidget *parent = w->parentWidget();
        if (!parent || w->isWindow())
            return;
        // What a scroll area holds moves inside it by design.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent)
            return;
        if (!parent->rect().contains(w->geometry()))
            add(w, QString(),
                QStringLiteral("lies at %1,%2 %3 x %4, outside its parent %5 (%6 x %7)")
                    .arg(w->x())
                    .arg(w->y())
                    .arg(w->width())
                    .arg(w->height())
                    .arg(nameOf(parent))
                    .arg(parent->width())
                    .arg(parent->height()));
    }

private:
    QWidget *m_window;
    QStringList m_mayElide;
};

} // namespace

// Returns one message per fault found in the window. The screen check compares the frame geometry,
// title bar included, with the screen's available area.
QStringList textFitFaults(QWidget *window, const QStringList &mayElide) {
    Collector collector(window, mayElide);
    if (const QScreen *screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        if (window->frameGeometry().width() > available.width() ||
            window->frameGeometry().height() > available.height())
            collector.add(window, window->windowTitle(),
                          QStringLiteral("the window is larger than the screen"));
    }
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // isVisible requires the widget and all its ancestors to be shown. Widgets that belong to
        // another window, such as dialogs parented here, are left to their own check.
        if (!w->isVisible() || (w != window && w->window() != window))
            continue;
        collector.placement(w);
        // Order matters: QPushButton is tested before QAbstractButton so push buttons get the
        // style-based check. Each widget gets at most one type check, after placement.
        if (auto *l = qobject_cast<QLabel *>(w))
            collector.label(l);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            collector.pushButton(b);
        else if (auto *ab = qobject_cast<QAbstractButton *>(w))
            collector.button(ab);
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Line edits inside spin boxes and combo boxes are covered by their owner's check, so
            // they are not measured twice.
            if (!qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
                !qobject_cast<QComboBox *>(w->parentWidget()))
                collector.lineEdit(e);
        } else if (auto *c = qobject_cast<QComboBox *>(w))
            collector.comboBox(c);
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            collector.spinBox(s);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            collector.groupBox(g);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            collector.tabBar(t);
        else if (auto *m = qobject_cast<QMenuBar *>(w))
            collector.menuBar(m);
        else if (auto *v = qobject_cast<QTreeView *>(w)) {
            // Tree views also get the row-height check, but only when they have a model. List
            // views get only the entry-width check.
            collector.treeView(v);
            if (v->model())
                collector.rowHeights(v);
        } else if (auto *lv = qobject_cast<QListView *>(w))
            collector.listView(lv);
    }
    return collector.faults;
}

namespace {

void addText(QStringList &texts, const QString &where, const QString &text) {
    // Whitespace-only texts are dropped; each entry reads "where: text".
    if (!text.trimmed().isEmpty())
        texts << where + QStringLiteral(": ") + text;
}

// Separators are skipped. An action is named by its object name, else its caption, appended to the
// path, e.g. "window/file/export" for nested menus.
void addAction(QStringList &texts, const QString &where, QAction *action) {
    if (action->isSeparator())
        return;
    const QString name =
        where + u'/' + (action->objectName().isEmpty() ? action->text() : action->objectName());
    addText(texts, name, action->text());
    // A tool tip equal to the caption with ampersands removed only repeats the caption, so only a
    // differing tool tip is recorded.
    if (action->toolTip() != shownText(action->text()))
        addText(texts, name + QStringLiteral(" tool tip"), action->toolTip());
    addText(texts, name + QStringLiteral(" status tip"), action->statusTip());
    // Submenus add their title and recurse with this action's name as the new path.
    if (QMenu *menu = action->menu()) {
        addText(texts, name, menu->title());
        for (QAction *inner : menu->actions())
            addAction(texts, name, inner);
    }
}

// Header texts are taken only at the top level, where parent is invalid. Each column yields up to
// 200 rows of display and tool-tip text, and child rows are not visited.
void addModel(QStringList &texts, const QString &where, const QAbstractItemModel *model,
              const QModelIndex &parent = {}) {
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(parent); ++column) {
        if (!parent.isValid())
            addText(texts, where + QStringLiteral(" header"),
                    model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(parent) && row < 200; ++row) {
            const QModelIndex index = model->index(row, column, parent);
            addText(texts, where, index.data().toString());
            addText(texts, where + QStringLiteral(" tool tip"),
                    index.data(Qt::ToolTipRole).toString());
        }
    }
}

} // namespace

// Unlike textFitFaults, hidden widgets are included too, since their texts can still reach the
// user later. Every widget contributes its tool tip, status tip and what's-this text, then its
// type-specific texts, then its actions.
QStringList visibleTexts(QWidget *window) {
    QStringList texts;
    addText(texts, nameOf(window) + QStringLiteral(" title"), window->windowTitle());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        const QString where = nameOf(w);
        addText(texts, where + QStringLiteral(" tool tip"), w->toolTip());
        addText(texts, where + QStringLiteral(" status tip"), w->statusTip());
        addText(texts, where + QStringLiteral(" what's this"), w->whatsThis());
        if (auto *label = qobject_cast<QLabel *>(w))
            addText(texts, where, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            addText(texts, where, button->text());
        else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            addText(texts, where, edit->displayText());
            addText(texts, where + QStringLiteral(" placeholder"), edit->placeholderText());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                addText(texts, where, combo->itemText(i));
        } else if (auto *group = qobject_cast<QGroupBox *>(w))
            addText(texts, where, group->title());
        else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                addText(texts, where, bar->tabText(i));
                addText(texts, where + QStringLiteral(" tool tip"), bar->tabToolTip(i));
            }
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            addText(texts, where, spin->text());
        else if (auto *view = qobject_cast<QAbstractItemView *>(w))
            addModel(texts, where, view->model());
        else if (auto *menu = qobject_cast<QMenu *>(w))
            addText(texts, where, menu->title());
        for (QAction *action : w->actions())
            addAction(texts, where, action);
    }
    return texts;
}

// Returns the original lines, unstripped, that still hold a Japanese-range character after every
// occurrence of each user-data name is removed.
QStringList japaneseLeft(const QStringList &texts, const QStringList &userData) {
    // The longest first, so that a name holding a shorter one goes whole.
    QStringList names = userData;
    // Example: with names "駅" and "駅前", "駅前" is removed first and goes whole; removing "駅" first
    // would leave "前" and flag the line.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList left;
    for (const QString &line : texts) {
        QString text = line;
        for (const QString &name : std::as_const(names))
            text.remove(name);
        for (const QChar c : std::as_const(text)) {
            const char16_t u = c.unicode();
            // The ranges are the Unicode blocks for CJK punctuation, hiragana and katakana,
            // katakana phonetic extensions, CJK extension A, unified and compatibility ideographs,
            // and halfwidth and fullwidth forms. Fullwidth Latin letters and digits therefore
            // count, while surrogate pairs never match.
            if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) ||
                (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)) {
                left << line;
                break;
            }
        }
    }
    return left;
}

QString japaneseGlyphFamily(const QWidget *widget, const QString &text) {
    qsizetype at = -1;
    // The index found is in UTF-16 units, which is what the layout's glyph-run range expects.
    for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
        const QChar::Script script = text.at(i).script();
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana ||
            script == QChar::Script_Han)
            at = i;
    }
    if (at < 0)
        return QString();
    // The text is laid out as one line with no width limit, in the widget's font, so font fallback
    // picks the font that really draws each character.
    QTextLayout layout(text, widget->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(int(at), 1);
    // The raw font of the run for that single character names the family in use, which may be a
    // fallback rather than the widget's font. The result is empty when no Japanese character is
    // found or no run comes back.
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

} // namespace velmora::test
