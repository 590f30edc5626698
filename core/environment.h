#pragma once

#include <QString>

#include <utility>

namespace haldex {
class IHaldexServer;
}

namespace velmora {

class Clock;
class FileOps;

// The folders the program writes its own files in, as the XDG base directory rules name them
// (a variable that is unset, empty or not an absolute path gives the default below $HOME).
struct StateFolders {
    QString config; // $XDG_CONFIG_HOME/velmora: the settings store (registry.reg)
    QString state;  // $XDG_STATE_HOME/velmora: the undo journal
    QString data;   // $XDG_DATA_HOME: the home trash (Trash) lives here

    // The folders as the environment variables name them now.
    static StateFolders fromXdg();
};

// What the program's code reaches of its surroundings, made once at start-up and handed to
// the windows and tools that need it: the file operations, the clock, the image component,
// the trash and the folders the program keeps its state in. Holds references only; whoever
// makes it keeps the parts alive for as long as it is used.
class Environment {
public:
    Environment(FileOps &fileOps, Clock &clock, haldex::IHaldexServer *imageComponent,
                StateFolders folders)
        : m_fileOps(fileOps), m_clock(clock), m_imageComponent(imageComponent),
          m_folders(std::move(folders)) {}

    FileOps &fileOps() const { return m_fileOps; }
    Clock &clock() const { return m_clock; }
    // The bound image component; null where none is bound (it then loads nothing).
    haldex::IHaldexServer *imageComponent() const { return m_imageComponent; }
    const StateFolders &folders() const { return m_folders; }
    // The home trash: deleted files go there through fileOps().moveToTrash (a file on another
    // file system goes to the trash at the top of its own).
    QString trash() const { return m_folders.data + QStringLiteral("/Trash"); }
    // Where the undo journal keeps the move batches.
    QString undoJournalFolder() const { return m_folders.state; }

private:
    FileOps &m_fileOps;
    Clock &m_clock;
    haldex::IHaldexServer *m_imageComponent;
    StateFolders m_folders;
};

} // namespace velmora
