#include "platform/registryfile.h"

#include "platform/fileops.h"
#include "platform/textlines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using namespace regformat;

RegistryError::RegistryError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString RegistryError::message() const {
    return QString::fromStdString(what());
}

namespace {

// What identifies one version of the store file: an atomic replace gives a new inode, an
// edit in place a new change time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp &o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp stampOf(const QString &file) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    return stamp;
}

// Parsed store files shared by every Registry object of the process, so that a start-up
// reading thirty values parses the file once.
struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const Key> top;
};

QMutex &cacheMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, CacheEntry> &cache() {
    static QHash<QString, CacheEntry> entries;
    return entries;
}

QMutex &reportMutex() {
    static QMutex mutex;
    return mutex;
}

QString &pendingReport() {
    static QString report;
    return report;
}

void addReport(const QString &message) {
    QMutexLocker locker(&reportMutex());
    QString &report = pendingReport();
    if (!report.isEmpty())
        report.append(u'\n');
    report.append(message);
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// An exclusive lock on "<store>.lock", held while one change is read, applied and written.
// flock() locks belong to the open file, so two Registry objects of one process exclude each
// other as well as two processes do.
class FileLock {
public:
    explicit FileLock(const QString &storeFile) {
        const QByteArray path = QFile::encodeName(storeFile + QStringLiteral(".lock"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            const int error = errno;
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルをロックできません: %1: %2")
                    .arg(native(QFile::decodeName(path)),
                         QString::fromLocal8Bit(std::strerror(error))));
        }
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            ::close(m_fd);
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルをロックできません: %1: %2")
                    .arg(native(QFile::decodeName(path)),
                         QString::fromLocal8Bit(std::strerror(error))));
        }
    }
    ~FileLock() {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole store file through the file operations (so a test can make it unreadable
// whoever runs it). A failure keeps the system's errno in *error.
ReadStatus readWholeFile(FileOps &ops, const QString &file, QByteArray *bytes, int *error) {
    Result<QByteArray> read = ops.readAll(file);
    const int reason = read.errorCode();
    *bytes = std::move(read).valueOr(QByteArray());
    if (reason == ENOENT || reason == ENOTDIR)
        return ReadStatus::Missing;
    if (reason != 0) {
        *error = reason;
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

QSet<QString> &unreadableReported() {
    static QSet<QString> files;
    return files;
}

// A store file that exists but cannot be read is reported once, until it reads again.
void noteUnreadable(const QString &file, int error) {
    {
        QMutexLocker locker(&reportMutex());
        if (unreadableReported().contains(file))
            return;
        unreadableReported().insert(file);
    }
    addReport(QCoreApplication::translate(
                  "Registry", "設定ファイル「%1」を読み取れません（%2）。設定は初期値で続けますが、"
                              "このファイルには書き込みません。")
                  .arg(native(file), FileOps::errorText(error)));
}

void noteReadable(const QString &file) {
    QMutexLocker locker(&reportMutex());
    unreadableReported().remove(file);
}

// Moves a store file that does not parse out of the way, under a name no earlier copy has,
// and leaves the message for takeDamageReport(). Called with the lock held.
bool moveAside(const QString &file, const ParseError &error) {
    const QString base = file + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    bool moved = false;
    for (int n = 2; n < 1000 && !moved; ++n) {
        // QFile::rename never replaces an existing file.
        if (!QFileInfo::exists(target) && QFile::rename(file, target)) {
            moved = true;
            break;
        }
        target = base + u'-' + QString::number(n);
    }
    if (!moved)
        return false;
    QString where = error.line > 0 ? QCoreApplication::translate("Registry", "%1 行目: %2")
                                         .arg(error.line)
                                         .arg(error.reason)
                                   : error.reason;
    addReport(QCoreApplication::translate(
                  "Registry",
                  "設定ファイル「%1」を読み取れませんでした（%2）。元のファイルは「%3」として残し、"
                  "設定は初期値で続けます。")
                  .arg(native(file), where, native(target)));
    return true;
}

void publish(const QString &file, const FileStamp &stamp, std::shared_ptr<const Key> top) {
    QMutexLocker locker(&cacheMutex());
    cache().insert(file, CacheEntry{stamp, std::move(top)});
}

// The current contents for reading. Never creates anything; a damaged file is moved aside.
std::shared_ptr<const Key> loadForReading(const QString &file, FileOps &ops) {
    const FileStamp stamp = stampOf(file);
    {
        QMutexLocker locker(&cacheMutex());
        const auto it = cache().constFind(file);
        if (it != cache().cend() && it->stamp == stamp)
            return it->top;
    }
    auto top = std::make_shared<Key>();
    if (!stamp.exists) {
        publish(file, stamp, top);
        return top;
    }
    QByteArray bytes;
    int readError = 0;
    const ReadStatus status = readWholeFile(ops, file, &bytes, &readError);
    if (status == ReadStatus::Failed)
        noteUnreadable(file, readError);
    else
        noteReadable(file);
    ParseError error;
    if (status == ReadStatus::Ok && !parse(bytes, *top, &error)) {
        *top = Key();
        try {
            // Look again under the lock: another instance may have replaced it meanwhile.
            FileLock lock(file);
            bytes.clear();
            if (readWholeFile(ops, file, &bytes, &readError) == ReadStatus::Ok &&
                !parse(bytes, *top, &error)) {
                *top = Key();
                if (!moveAside(file, error))
                    addReport(QCoreApplication::translate(
                                  "Registry", "設定ファイル「%1」を読み取れませんでした。")
                                  .arg(native(file)));
            }
        } catch (const RegistryError &lockFailure) {
            // Without the lock the file is only read around; writes will report the problem.
            *top = Key();
            addReport(lockFailure.message());
        }
        publish(file, stampOf(file), top);
        return top;
    }
    // An unreadable file reads as empty, reported above; writes refuse to touch it (see modify()).
    publish(file, stamp, top);
    return top;
}

} // namespace

RegistryFile::RegistryFile(const QString &file, FileOps &ops) : m_file(file), m_ops(&ops) {}

std::shared_ptr<const Key> RegistryFile::load() const {
    return loadForReading(m_file, *m_ops);
}

bool RegistryFile::modify(const std::function<bool(Key &)> &change) {
    const QString &file = m_file;
    FileOps *ops = m_ops;
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        throw RegistryError(
            QCoreApplication::translate("Registry", "設定ファイルのフォルダを作れません: %1")
                .arg(native(dir)));
    FileLock lock(file);
    auto top = std::make_shared<Key>();
    QByteArray bytes;
    int readError = 0;
    const ReadStatus status = readWholeFile(*ops, file, &bytes, &readError);
    // What is in a file that cannot be read must not be replaced by a store holding only
    // this change.
    if (status == ReadStatus::Failed)
        throw RegistryError(
            QCoreApplication::translate(
                "Registry", "設定ファイル「%1」を読み取れないため、書き込みませんでした（%2）。")
                .arg(native(file), FileOps::errorText(readError)));
    ParseError error;
    if (status == ReadStatus::Ok && !parse(bytes, *top, &error)) {
        *top = Key();
        if (!moveAside(file, error))
            throw RegistryError(
                QCoreApplication::translate(
                    "Registry", "設定ファイル「%1」を読み取れず、別名で残すこともできません。")
                    .arg(native(file)));
    }
    const bool changed = change(*top);
    if (changed) {
        if (const Result<void> written = writeFileAtomically(file, serialize(*top)); !written)
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルに書き込めません: %1")
                    .arg(written.error()));
    }
    publish(file, stampOf(file), std::move(top));
    return changed;
}

QString RegistryFile::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora/registry.reg");
}

QString RegistryFile::takeDamageReport() {
    QMutexLocker locker(&reportMutex());
    QString report;
    report.swap(pendingReport());
    return report;
}

} // namespace velmora
