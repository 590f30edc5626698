/*
 * Implements the helpers declared in testsupport.h. The scoped objects point environment variables
 * at a temporary folder they own, and put the earlier values back when destroyed. The file helpers
 * either go through Qt or, for names that are not UTF-8, through encodeFileName and decodeFileName
 * and POSIX calls, so that such names reach the disk byte for byte. Each variable is set in the
 * constructor after its old state is saved. The temporary folder is a member, so it outlives the
 * constructor and the variables keep pointing at an existing folder.
 */
#include "tests/support/testsupport.h"

#include "platform/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

ScopedConfigHome::ScopedConfigHome() {
    // All three variables point into the one temporary folder: the config home at its root, the
    // state and data homes in subfolders that are named here but not created.
    const std::pair<const char *, QString> homes[] = {
        {"XDG_CONFIG_HOME", m_dir.path()},
        {"XDG_STATE_HOME", stateHome()},
        {"XDG_DATA_HOME", dataHome()},
    };
    for (const auto &[name, folder] : homes) {
        // Whether the variable was set is kept apart from its value, so that one which was absent
        // is unset again in the destructor instead of being left set to an empty value.
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, QFile::encodeName(folder));
    }
}

ScopedConfigHome::~ScopedConfigHome() {
    for (const Saved &saved : std::as_const(m_saved)) {
        if (saved.wasSet)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

QString ScopedConfigHome::stateHome() const {
    return m_dir.path() + QStringLiteral("/state");
}

QString ScopedConfigHome::dataHome() const {
    return m_dir.path() + QStringLiteral("/data");
}

QString ScopedConfigHome::storeFile() const {
    return m_dir.path() + QStringLiteral("/velmora/registry.reg");
}

ScopedMessagesLocale::ScopedMessagesLocale(const QByteArray &locale)
    : m_previous(qgetenv("LC_ALL")), m_hadPrevious(qEnvironmentVariableIsSet("LC_ALL")) {
    qputenv("LC_ALL", locale);
}

ScopedMessagesLocale::~ScopedMessagesLocale() {
    if (m_hadPrevious)
        qputenv("LC_ALL", m_previous);
    else
        qunsetenv("LC_ALL");
}

ScopedHome::ScopedHome() : m_previous(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(m_dir.path()));
}
ScopedHome::~ScopedHome() {
    qputenv("HOME", m_previous);
}
QString ScopedHome::path() const {
    return QDir::cleanPath(m_dir.path());
}
// mkpath creates every missing level of `relative`; the returned path is joined to the cleaned
// root, not to the folder's raw path.
QString ScopedHome::make(const QString &relative) const {
    QDir(m_dir.path()).mkpath(relative);
    return path() + QLatin1Char('/') + relative;
}

QString writeFile(const QString &path, const QByteArray &content) {
    // The parent folders are made first, so a path deep inside a fresh temporary folder can be
    // written. If the open fails, the result is an empty string, not a path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(content);
    return QFileInfo(path).absoluteFilePath();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

RawTempDir::~RawTempDir() {
    std::error_code ignored;
    // remove_all gets the encoded bytes, so names that are not UTF-8 are removed as they are
    // stored. The error_code overload reports failure instead of throwing from a destructor.
    std::filesystem::remove_all(encodeFileName(m_dir.path()).toStdString(), ignored);
}

QString writeRawFile(const QString &folder, const QByteArray &name, const QByteArray &content) {
    const QByteArray full = encodeFileName(folder) + '/' + name;
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. The path is shown in hex because it may not be valid UTF-8.
    EXPECT_GE(fd, 0) << full.toHex().constData();
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())),
                  ssize_t(content.size()));
        ::close(fd);
    }
    // Decoded from the same bytes that were opened, so the result names the file the way the
    // program's own paths do.
    return decodeFileName(full);
}

QString makeRawFolder(const QString &parent, const QByteArray &name) {
    const QByteArray full = encodeFileName(parent) + '/' + name;
    EXPECT_EQ(::mkdir(full.constData(), 0755), 0) << full.toHex().constData();
    return decodeFileName(full);
}

QList<QByteArray> rawNames(const QString &folder) {
    QList<QByteArray> names;
    // The "." and ".." entries that readdir returns are dropped. A folder that cannot be opened
    // gives an empty list.
    if (DIR *dir = ::opendir(encodeFileName(folder).constData())) {
        while (const dirent *d = ::readdir(dir))
            if (qstrcmp(d->d_name, ".") != 0 && qstrcmp(d->d_name, "..") != 0)
                names << QByteArray(d->d_name);
        ::closedir(dir);
    }
    // Sorting makes the result independent of the order in which readdir happens to return
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

int exitedProcessId() {
    const pid_t pid = ::fork();
    // The child leaves at once with _exit, so it runs no atexit handlers and none of the test
    // framework's shutdown.
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    // waitpid reaps the child, so the id is left to no zombie either. A failed fork, or a wait
    // that returns another id, gives -1.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return pid;
}

} // namespace velmora::test
