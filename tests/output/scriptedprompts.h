#pragma once

#include "tests/support/scriptedprompt.h"
#include "tools/output/outputprompts.h"

namespace velmora::test {

// Answers the output tools' questions from a script and records what was shown: the user's
// (ScriptedPrompt) and the catalog's font and colour choice.
class ScriptedPrompts final : public ScriptedPrompt, public OutputPrompts {
public:
    bool fontAccepted = false;
    QFont fontAnswer;
    QColor colorAnswer; // invalid: colour dialog cancelled

    QColor fontColorAnswer; // invalid: the colour stays
    bool chooseFont(QWidget *, QFont &font, QColor &color) override {
        if (fontAccepted) {
            font = fontAnswer;
            if (fontColorAnswer.isValid())
                color = fontColorAnswer;
        }
        return fontAccepted;
    }
    bool chooseColor(QWidget *, QColor &color) override {
        if (!colorAnswer.isValid())
            return false;
        color = colorAnswer;
        return true;
    }
};

} // namespace velmora::test
