#include "main/undojournal.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace velmora {

namespace {

// The journal is text, one record a line, so that a person can read it:
//   VelmoraUndo 1                                     the first line
//   B <id> #<crc>                                     a batch begins
//   M <id> <size> <mtime ms> <dev> <inode> <old> <new> #<crc>   one file moved
//   E <id> #<crc>                                     the batch ended (and was synced)
//   W <id> <keep> #<crc>                              all but the first <keep> moves taken back
// Paths are their file-system bytes, percent-encoded (so a name that is not UTF-8 or holds a
// space survives); <crc> is the CRC-16 of the text before " #", in four hex digits.
constexpr char kHeader[] = "VelmoraUndo 1";
constexpr char kFileName[] = "/undo.journal";
constexpr char kLockName[] = "/undo.journal.lock";

QByteArray checked(const QByteArray &content) {
    return content + " #" +
           QByteArray::number(qChecksum(QByteArrayView(content)), 16).rightJustified(4, '0') + '\n';
}

QByteArray encodedPath(const QString &path) {
    return encodeFileName(path).toPercentEncoding("/");
}

int lastError() {
    return errno != 0 ? errno : EIO;
}

int writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += written;
        left -= written;
    }
    return 0;
}

int syncFolder(const QByteArray &folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    const int result = ::fsync(fd) == 0 ? 0 : lastError();
    ::close(fd);
    return result;
}

// mkdir -p, private to the user as the state folder should be.
int makeFolders(const QByteArray &folder) {
    struct ::stat st {};
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makeFolders(folder.left(slash)); error != 0)
            return error;
    }
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return lastError();
    return 0;
}

} // namespace

bool stillAsMoved(const UndoMove &move, const FileStat &now) {
    return now.exists && !now.isDir && now.device == move.device && now.inode == move.inode &&
           now.size == move.size && now.mtimeMs == move.mtimeMs;
}

struct UndoJournal::Parsed {
    QList<UndoBatch> batches; // in the order they began, empty ones included
    QList<bool> ended;
};

UndoJournal::UndoJournal(QString folder) : m_folder(std::move(folder)) {}

UndoJournal::~UndoJournal() {
    if (recording())
        endBatch();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString UndoJournal::defaultFolder() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // The base directory specification ignores a relative path.
    if (state.startsWith('/'))
        return decodeFileName(state) + QStringLiteral("/velmora");
    return decodeFileName(qgetenv("HOME")) + QStringLiteral("/.local/state/velmora");
}

QString UndoJournal::filePath() const {
    return m_folder + QLatin1String(kFileName);
}

int UndoJournal::openLocked() {
    const QByteArray folder = encodeFileName(m_folder);
    if (const int error = makeFolders(folder); error != 0)
        return error;
    if (m_lockFd < 0) {
        m_lockFd = ::open((folder + kLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0)
            return lastError();
    }
    while (::flock(m_lockFd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    if (const int error = reopenIfReplaced(); error != 0) {
        unlock();
        return error;
    }
    return 0;
}

void UndoJournal::unlock() {
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_UN);
}

int UndoJournal::reopenIfReplaced() {
    // Another process may have rewritten the journal (dropping old batches) or set it aside:
    // appending to the file we opened before would write into a file nobody reads again.
    const QByteArray path = encodeFileName(filePath());
    if (m_fd >= 0) {
        struct ::stat opened {
        }, named{};
        if (::fstat(m_fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return 0;
        ::close(m_fd);
        m_fd = -1;
    }
    m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    return m_fd >= 0 ? 0 : lastError();
}

int UndoJournal::appendLine(const QByteArray &line) {
    struct ::stat st {};
    if (::fstat(m_fd, &st) != 0)
        return lastError();
    if (st.st_size == 0) {
        if (const int error = writeAll(m_fd, QByteArray(kHeader) + '\n'); error != 0)
            return error;
    }
    return writeAll(m_fd, checked(line));
}

int UndoJournal::readLocked(Parsed &parsed, QString *keptAside) {
    parsed = Parsed();
    const QByteArray path = encodeFileName(filePath());
    QByteArray data;
    const int error = FileOps::system().readAll(filePath(), &data);
    if (error == ENOENT)
        return 0;
    if (error != 0)
        return error;

    bool damaged = false;
    QHash<QByteArray, qsizetype> index;
    // A crash in the middle of a write leaves at most the last line without its end: what it
    // held was never synced, so it goes (before anything is appended to it). Everything
    // before it must read back exactly.
    if (!data.endsWith('\n')) {
        data.truncate(data.lastIndexOf('\n') + 1);
        if (::truncate(path.constData(), off_t(data.size())) != 0)
            return lastError();
    }
    QList<QByteArray> lines = data.split('\n');
    lines.removeLast();
    for (qsizetype i = 0; i < lines.size() && !damaged; ++i) {
        const QByteArray &line = lines.at(i);
        if (i == 0) {
            damaged = line != kHeader;
            continue;
        }
        const qsizetype mark = line.lastIndexOf(" #");
        if (mark < 0 || checked(line.left(mark)) != line + '\n') {
            damaged = true;
            break;
        }
        const QList<QByteArray> f = line.left(mark).split(' ');
        const QByteArray kind = f.value(0);
        const QByteArray id = f.value(1);
        if (id.isEmpty()) {
            damaged = true;
        } else if (kind == "B" && f.size() == 2) {
            if (index.contains(id)) {
                damaged = true;
                break;
            }
            index.insert(id, parsed.batches.size());
            parsed.batches.append(UndoBatch{id, {}});
            parsed.ended.append(false);
        } else if (!index.contains(id)) {
            damaged = true;
        } else if (kind == "M" && f.size() == 8) {
            bool ok[4] = {};
            UndoMove move;
            move.size = f.at(2).toLongLong(&ok[0]);
            move.mtimeMs = f.at(3).toLongLong(&ok[1]);
            move.device = f.at(4).toULongLong(&ok[2]);
            move.inode = f.at(5).toULongLong(&ok[3]);
            move.oldPath = decodeFileName(QByteArray::fromPercentEncoding(f.at(6)));
            move.newPath = decodeFileName(QByteArray::fromPercentEncoding(f.at(7)));
            damaged = !(ok[0] && ok[1] && ok[2] && ok[3]) || move.oldPath.isEmpty() ||
                      move.newPath.isEmpty();
            parsed.batches[index.value(id)].moves.append(move);
        } else if (kind == "E" && f.size() == 2) {
            parsed.ended[index.value(id)] = true;
        } else if (kind == "W" && f.size() == 3) {
            bool ok = false;
            const qsizetype keep = f.at(2).toLongLong(&ok);
            QList<UndoMove> &moves = parsed.batches[index.value(id)].moves;
            damaged = !ok || keep < 0;
            if (!damaged && keep < moves.size())
                moves.resize(keep);
        } else {
            damaged = true;
        }
    }
    if (!damaged)
        return 0;

    // Kept for whoever wants to look at it; the history starts again empty.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath() + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; FileOps::system().stat(aside).exists; ++n)
        aside = filePath() + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') +
                QString::number(n);
    parsed = Parsed();
    if (::rename(path.constData(), encodeFileName(aside).constData()) != 0)
        return lastError();
    if (keptAside)
        *keptAside = aside;
    return reopenIfReplaced();
}

int UndoJournal::rewriteLocked(const QList<UndoBatch> &batches, const QList<bool> &ended) {
    const QByteArray path = encodeFileName(filePath());
    const QByteArray temporary = path + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    QByteArray text = QByteArray(kHeader) + '\n';
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const UndoBatch &batch = batches.at(i);
        text += checked("B " + batch.id);
        for (const UndoMove &m : batch.moves)
            text += checked("M " + batch.id + ' ' + QByteArray::number(m.size) + ' ' +
                            QByteArray::number(m.mtimeMs) + ' ' + QByteArray::number(m.device) +
                            ' ' + QByteArray::number(m.inode) + ' ' + encodedPath(m.oldPath) + ' ' +
                            encodedPath(m.newPath));
        // A batch that another window is still recording goes on in the new file.
        if (ended.at(i))
            text += checked("E " + batch.id);
    }
    int error = writeAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0)
        error = lastError();
    ::close(fd);
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        error = lastError();
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    syncFolder(encodeFileName(m_folder));
    return reopenIfReplaced();
}

UndoJournal::Loaded UndoJournal::load() {
    Loaded loaded;
    if (!FileOps::system().stat(filePath()).exists)
        return loaded;
    if ((loaded.error = openLocked()) != 0)
        return loaded;
    Parsed parsed;
    loaded.error = readLocked(parsed, &loaded.keptAside);
    unlock();
    for (const UndoBatch &batch : std::as_const(parsed.batches))
        if (!batch.moves.isEmpty())
            loaded.batches.append(batch);
    if (loaded.batches.size() > kMaxBatches)
        loaded.batches.remove(0, loaded.batches.size() - kMaxBatches);
    return loaded;
}

int UndoJournal::beginBatch(QString *keptAside) {
    if (recording())
        endBatch();
    m_failed = false;
    if (const int error = openLocked(); error != 0) {
        m_failed = true;
        return error;
    }
    Parsed parsed;
    int error = readLocked(parsed, keptAside);
    if (error == 0) {
        // Room for this batch: the oldest batches beyond the limit go, and with them the
        // lines of batches that were taken back.
        QList<UndoBatch> kept;
        QList<bool> ended;
        for (qsizetype i = 0; i < parsed.batches.size(); ++i)
            if (!parsed.batches.at(i).moves.isEmpty() || !parsed.ended.at(i)) {
                kept.append(parsed.batches.at(i));
                ended.append(parsed.ended.at(i));
            }
        if (kept.size() >= kMaxBatches) {
            kept.remove(0, kept.size() - (kMaxBatches - 1));
            ended.remove(0, ended.size() - (kMaxBatches - 1));
        }
        if (parsed.batches.size() >= kMaxBatches)
            error = rewriteLocked(kept, ended);
    }
    m_batchId = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (error == 0)
        error = appendLine("B " + m_batchId);
    m_failed = error != 0;
    unlock();
    return error;
}

int UndoJournal::record(const UndoMove &move) {
    if (!recording() || m_failed)
        return m_failed ? EIO : 0;
    int error = openLocked();
    if (error == 0) {
        error = appendLine("M " + m_batchId + ' ' + QByteArray::number(move.size) + ' ' +
                           QByteArray::number(move.mtimeMs) + ' ' +
                           QByteArray::number(move.device) + ' ' + QByteArray::number(move.inode) +
                           ' ' + encodedPath(move.oldPath) + ' ' + encodedPath(move.newPath));
        unlock();
    }
    // One failure is reported; the rest of the batch is not tried again (the moves recorded
    // so far can still be taken back).
    m_failed = error != 0;
    return error;
}

int UndoJournal::endBatch() {
    if (!recording())
        return 0;
    int error = m_failed ? 0 : openLocked();
    if (!m_failed && error == 0) {
        error = appendLine("E " + m_batchId);
        if (error == 0 && ::fsync(m_fd) != 0)
            error = lastError();
        unlock();
    }
    m_batchId.clear();
    m_failed = false;
    return error;
}

int UndoJournal::withdraw(const QByteArray &id, int keep) {
    int error = openLocked();
    if (error != 0)
        return error;
    error = appendLine("W " + id + ' ' + QByteArray::number(qMax(0, keep)));
    if (error == 0 && ::fsync(m_fd) != 0)
        error = lastError();
    unlock();
    return error;
}

} // namespace velmora
