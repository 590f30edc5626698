#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

// Points the settings store, the state folder (the undo journal) and the data folder (the
// trash) at a fresh temporary folder for the lifetime of the object, so no test ever touches
// the real user's settings, history or trash.
class ScopedConfigHome {
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    QString path() const { return m_dir.path(); }
    QString storeFile() const; // .../velmora/registry.reg
    QString stateHome() const; // $XDG_STATE_HOME
    QString dataHome() const;  // $XDG_DATA_HOME

private:
    QTemporaryDir m_dir;
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// A home folder of our own for the object's lifetime (QDir::homePath and the standard
// locations follow $HOME).
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    QString path() const;
    QString make(const QString &relative) const; // creates a folder below it; its path

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The desktop's language as the program reads it (LC_ALL, which wins over LC_MESSAGES and
// LANG) for the object's lifetime. Set before the start-up routine runs, so that the windows
// speak the language a test compares with, whatever the machine's locale.
class ScopedMessagesLocale {
public:
    explicit ScopedMessagesLocale(const QByteArray &locale);
    ~ScopedMessagesLocale();

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Writes a file (creating folders on the way); returns its full path.
QString writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// File names that are not UTF-8 (kept as escapes in the program's paths, see
// platform/filename.h). QTemporaryDir cannot remove such names: this folder is removed by its
// bytes.
class RawTempDir {
public:
    ~RawTempDir();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Writes a file under its raw name bytes in a folder; returns the program's path for it.
QString writeRawFile(const QString &folder, const QByteArray &name,
                     const QByteArray &content = "x");
// Makes a folder under its raw name bytes; returns the program's path for it.
QString makeRawFolder(const QString &parent, const QByteArray &name);
// The names in a folder as the file system holds them, sorted.
QList<QByteArray> rawNames(const QString &folder);

// The id of a process that has exited and been reaped: no process has it now (until the system
// hands it out again). -1 when no child could be made.
int exitedProcessId();

} // namespace velmora::test
