#pragma once

// What a tool's entry gets from the window that opens it. The main window builds one per
// command (the selection is the one of that moment) and passes it to the tool; each entry
// takes, beside it, only what is the tool's own (its options, a list file, a test's script).

#include <QStringList>

class QWidget;

namespace velmora {

class Environment;
class ProgressSink;
class Registry;
class UserPrompt;

struct ToolContext {
    QWidget *parent = nullptr; // the window the tool's dialogs belong to
    Registry &store;           // the settings store
    QStringList selection;     // the selected files: full paths, in list order
    ProgressSink &progress;    // the status bar's progress while the tool runs
    // Where the tool's messages, questions and file choices go; null: message boxes and
    // dialogs on `parent`.
    UserPrompt *prompt = nullptr;
    // The file operations, image component and clock the tool works with.
    Environment &environment;
};

} // namespace velmora
