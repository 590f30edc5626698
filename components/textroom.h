#pragma once

class QAbstractItemView;
class QFileDialog;
class QLineEdit;
class QString;
class QTreeView;

namespace velmora {

// The width column `column` of `view` needs to show its title (with room for the sort arrow
// when the view sorts) and every cell it holds now, with the style's margins.
int columnWidthNeeded(const QTreeView *view, int column);

// Called once the window holding `view` is laid out (its show event): every column becomes
// at least as wide as it needs, keeping a larger width it already has (its default or the
// user's stored width), and the window grows, as far as its screen allows, until all the
// columns show side by side without scrolling. A column that sorts stretches, so the last
// column takes the room that is left.
void fitColumnsInWindow(QTreeView *view);

// Qt's own file dialog (shown where there is no native one) gives the places on its left and
// its detail columns widths made for short Latin texts. From its first showing on, and each
// time a folder's entries arrive, both widen (the dialog with them) to show their texts whole.
void keepFileDialogTextsWhole(QFileDialog *dialog);

// The width a line edit needs to show `text` whole, with its frame and margins.
int lineEditWidthFor(const QLineEdit *edit, const QString &text);

// The width a cell of `view` needs to show `text` whole, with the style's margins.
int cellWidthFor(const QAbstractItemView *view, const QString &text);

} // namespace velmora
