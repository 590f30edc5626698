#pragma once

// The catalog window's own questions, the title font and the colours, behind one interface so
// that tests answer them with scripts instead of modal dialogs. Its messages and its save
// dialog, like those of the other output tools, go through UserPrompt.

#include <QColor>
#include <QFont>

class QWidget;

namespace velmora {

class OutputPrompts {
public:
    virtual ~OutputPrompts() = default;
    // Font and colour choice; false when cancelled. `font` and `color` are the start values.
    virtual bool chooseFont(QWidget *parent, QFont &font, QColor &color) = 0;
    virtual bool chooseColor(QWidget *parent, QColor &color) = 0;
};

// The real dialogs: QFontDialog with a colour beside it, QColorDialog.
OutputPrompts &outputDialogs();

} // namespace velmora
