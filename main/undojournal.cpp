#include "main/undojournal.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace velmora {

namespace {

// The journal is text, one record a line, so that a person can read it:
//   VelmoraUndo 2                                     the first line (1: no I and X records;
//                                                     3: a delete batch, T and G records)
//   B <id> #<crc>                                     a batch begins
//   I <id> <size> <mtime ms> <dev> <inode> <old> <new> #<crc>   a file is about to move
//   M <id> <size> <mtime ms> <dev> <inode> <old> <new> #<crc>   one file moved
//   D <id> #<crc>                                     the move just intended was made, the file
//                                                     unchanged by it (a rename)
//   X <id> #<crc>                                     the move just intended was not made
//   E <id> #<crc>                                     the batch ended (and was synced)
//   W <id> <keep> #<crc>                              all but the first <keep> moves taken back
//   T <id> <size> <mtime ms> <dev> <inode> <old> <trashed> #<crc>   a file went to the trash
//   G <id> <size> <mtime ms> <dev> <inode> <old> #<crc>   a file was deleted for good
// Paths are their file-system bytes, percent-encoded (so a name that is not UTF-8 or holds a
// space survives); <crc> is the CRC-16 of the text before " #", in four hex digits. An I
// record holds the file as it lay at its old path; the D record that follows it marks it done,
// or an M record (same paths) replaces it with the file as it lies at the new one. Moves that
// an undo left where they were (their old name was taken) follow the W record that withdrew
// the rest, as M, I or T records again, in the batch's order. A T record holds the file as it
// lies in the trash (<trashed>: its files/ entry); a G record the file as it was before it
// went. Only delete batches hold T and G records, and their files begin with version 3, so
// that a version that knows no such records never mistakes them for moves. Each batch has a
// file of its own, named <sequence>-<id>.undo, in the order the batches began; earlier versions
// kept all batches in one file, undo.journal, with their lines interleaved.
constexpr char kHeader[] = "VelmoraUndo 2";
constexpr char kHeaderV1[] = "VelmoraUndo 1";
constexpr char kHeaderDeletes[] = "VelmoraUndo 3";
constexpr char kFileName[] = "/undo.journal";
constexpr char kLockName[] = "/undo.journal.lock";
constexpr char kSegmentFolder[] = "/undo.journal.d";
constexpr char kSegmentSuffix[] = ".undo";
constexpr int kSequenceDigits = 10;

QByteArray checked(const QByteArray &content) {
    return content + " #" +
           QByteArray::number(qChecksum(QByteArrayView(content)), 16).rightJustified(4, '0') + '\n';
}

QByteArray encodedPath(const QString &path) {
    return encodeFileName(path).toPercentEncoding("/");
}

QByteArray moveLine(const QByteArray &id, const UndoMove &m, bool done) {
    const char *kind = m.kind == UndoKind::Trashed   ? "T "
                       : m.kind == UndoKind::Deleted ? "G "
                       : done                        ? "M "
                                                     : "I ";
    QByteArray line = kind + id + ' ' + QByteArray::number(m.size) + ' ' +
                      QByteArray::number(m.mtimeMs) + ' ' + QByteArray::number(m.device) + ' ' +
                      QByteArray::number(m.inode) + ' ' + encodedPath(m.oldPath);
    if (m.kind != UndoKind::Deleted)
        line += ' ' + encodedPath(m.newPath);
    return line;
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

int readAll(int fd, QByteArray &bytes) {
    bytes.clear();
    struct ::stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            return 0;
        bytes.append(buffer, qsizetype(got));
    }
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

// Whether another writer still records into the file: it holds the file's lock as long as
// its batch runs, and the system drops the lock when the writer dies. A file this returns
// false for stays locked by us until `fd` is closed.
bool lockedElsewhere(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return true;
    }
    return false;
}

// A batch file's name: <sequence>-<id>.undo.
struct Segment {
    QByteArray name;
    qint64 sequence = 0;
    QByteArray id;
};

// The batch files, oldest first.
QList<Segment> listSegments(const QByteArray &folder) {
    QList<Segment> segments;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return segments;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.endsWith(kSegmentSuffix))
            continue;
        const qsizetype dash = name.indexOf('-');
        if (dash != kSequenceDigits)
            continue;
        bool ok = false;
        Segment segment{
            name, name.left(dash).toLongLong(&ok),
            name.mid(dash + 1, name.size() - dash - 1 - qsizetype(sizeof kSegmentSuffix - 1))};
        if (ok && !segment.id.isEmpty())
            segments.append(segment);
    }
    ::closedir(dir);
    std::sort(segments.begin(), segments.end(),
              [](const Segment &a, const Segment &b) { return a.name < b.name; });
    return segments;
}

QByteArray segmentName(qint64 sequence, const QByteArray &id) {
    return QByteArray::number(sequence).rightJustified(kSequenceDigits, '0') + '-' + id +
           kSegmentSuffix;
}

struct Parsed {
    QList<UndoBatch> batches; // in the order they began, empty ones included
    QList<bool> ended;
};

// Reads journal lines (whole lines only: a torn last line has been cut off). False when a
// line does not read back exactly; what came before it is in `parsed`. A line of a batch whose
// beginning is not in the text (a batch dropped while another window still recorded it, in
// earlier versions) begins that batch there; its end or withdrawal alone is of no use and is
// passed over. Either way it never makes the rest unreadable.
bool parseLines(const QByteArray &data, Parsed &parsed) {
    parsed = Parsed();
    QHash<QByteArray, qsizetype> index;
    QList<bool> intended; // per batch: its last move is an intent not yet resolved
    qsizetype from = 0;
    for (bool first = true; from < data.size(); first = false) {
        const qsizetype end = data.indexOf('\n', from);
        if (end < 0)
            return false;
        const QByteArray line = data.mid(from, end - from);
        from = end + 1;
        if (first) {
            if (line != kHeader && line != kHeaderV1 && line != kHeaderDeletes)
                return false;
            continue;
        }
        const qsizetype mark = line.lastIndexOf(" #");
        if (mark < 0 || checked(line.left(mark)) != line + '\n')
            return false;
        const QList<QByteArray> f = line.left(mark).split(' ');
        const QByteArray kind = f.value(0);
        const QByteArray id = f.value(1);
        if (id.isEmpty())
            return false;
        const bool isMove = ((kind == "M" || kind == "I" || kind == "T") && f.size() == 8) ||
                            (kind == "G" && f.size() == 7);
        if ((kind == "B" && f.size() == 2) || (isMove && !index.contains(id))) {
            if (kind == "B" && index.contains(id))
                return false;
            index.insert(id, parsed.batches.size());
            parsed.batches.append(UndoBatch{id, {}});
            parsed.ended.append(false);
            intended.append(false);
            if (kind == "B")
                continue;
        }
        const qsizetype at = index.value(id, -1);
        if (isMove) {
            bool ok[4] = {};
            UndoMove move;
            move.size = f.at(2).toLongLong(&ok[0]);
            move.mtimeMs = f.at(3).toLongLong(&ok[1]);
            move.device = f.at(4).toULongLong(&ok[2]);
            move.inode = f.at(5).toULongLong(&ok[3]);
            move.oldPath = decodeFileName(QByteArray::fromPercentEncoding(f.at(6)));
            move.kind = kind == "T"   ? UndoKind::Trashed
                        : kind == "G" ? UndoKind::Deleted
                                      : UndoKind::Moved;
            if (move.kind != UndoKind::Deleted)
                move.newPath = decodeFileName(QByteArray::fromPercentEncoding(f.at(7)));
            move.done = kind != "I";
            if (!(ok[0] && ok[1] && ok[2] && ok[3]) || move.oldPath.isEmpty() ||
                (move.newPath.isEmpty() && move.kind != UndoKind::Deleted))
                return false;
            QList<UndoMove> &moves = parsed.batches[at].moves;
            const bool completes = kind == "M" && intended.at(at) && !moves.isEmpty() &&
                                   moves.last().oldPath == move.oldPath &&
                                   moves.last().newPath == move.newPath;
            if (completes)
                moves.last() = move;
            else
                moves.append(move);
            intended[at] = !move.done;
        } else if (kind == "D" && f.size() == 2) {
            if (at >= 0 && intended.at(at)) {
                parsed.batches[at].moves.last().done = true;
                intended[at] = false;
            }
        } else if (kind == "X" && f.size() == 2) {
            if (at >= 0 && intended.at(at)) {
                parsed.batches[at].moves.removeLast();
                intended[at] = false;
            }
        } else if (kind == "E" && f.size() == 2) {
            if (at >= 0)
                parsed.ended[at] = true;
        } else if (kind == "W" && f.size() == 3) {
            bool ok = false;
            const qsizetype keep = f.at(2).toLongLong(&ok);
            if (!ok || keep < 0)
                return false;
            if (at >= 0 && keep < parsed.batches.at(at).moves.size()) {
                parsed.batches[at].moves.resize(keep);
                intended[at] = false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// The whole lines of a journal's text; a crash in the middle of a write leaves at most the
// last line without its end, and what it held was never synced.
QByteArray wholeLines(QByteArray data) {
    if (!data.endsWith('\n'))
        data.truncate(data.lastIndexOf('\n') + 1);
    return data;
}

// Cuts a torn last line off the file, before anything is appended to it.
int cutTornLine(int fd) {
    struct ::stat st {};
    if (::fstat(fd, &st) != 0)
        return lastError();
    off_t end = st.st_size;
    char buffer[4096];
    while (end > 0) {
        const off_t from = std::max<off_t>(0, end - off_t(sizeof buffer));
        const ssize_t got = ::pread(fd, buffer, size_t(end - from), from);
        if (got != ssize_t(end - from))
            return got < 0 ? lastError() : EIO;
        for (ssize_t i = got - 1; i >= 0; --i) {
            if (buffer[i] == '\n') {
                const off_t whole = from + i + 1;
                if (whole != st.st_size && ::ftruncate(fd, whole) != 0)
                    return lastError();
                return 0;
            }
        }
        end = from;
    }
    return st.st_size == 0 || ::ftruncate(fd, 0) == 0 ? 0 : lastError();
}

} // namespace

bool stillAsMoved(const UndoMove &move, const FileStat &now) {
    if (!now.exists || now.isDir || now.size != move.size || now.mtimeMs != move.mtimeMs)
        return false;
    return !move.done || (now.device == move.device && now.inode == move.inode);
}

bool neverLeft(const UndoMove &move, const FileStat &now) {
    return !move.done && now.exists && !now.isDir && now.device == move.device &&
           now.inode == move.inode && now.size == move.size && now.mtimeMs == move.mtimeMs;
}

UndoJournal::UndoJournal(QString folder, FileOps &ops) : m_folder(std::move(folder)), m_ops(ops) {}

UndoJournal::~UndoJournal() {
    if (recording())
        endBatch();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString UndoJournal::filePath() const {
    return m_folder + QLatin1String(kFileName);
}

QString UndoJournal::segmentFolder() const {
    return m_folder + QLatin1String(kSegmentFolder);
}

int UndoJournal::openLocked() {
    const QByteArray segments = encodeFileName(segmentFolder());
    if (const int error = makeFolders(segments); error != 0)
        return error;
    if (m_lockFd < 0) {
        m_lockFd = ::open((encodeFileName(m_folder) + kLockName).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0)
            return lastError();
    }
    while (::flock(m_lockFd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    return 0;
}

void UndoJournal::unlock() {
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_UN);
}

QString UndoJournal::setAside(const QByteArray &path) {
    // Kept for whoever wants to look at it; the history goes on without it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath() + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; m_ops.stat(aside).exists; ++n)
        aside = filePath() + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') +
                QString::number(n);
    if (::rename(path.constData(), encodeFileName(aside).constData()) != 0)
        return QString();
    return aside;
}

int UndoJournal::migrateLocked(QString *keptAside) {
    const QByteArray legacy = encodeFileName(filePath());
    const Result<QByteArray> read = m_ops.readAll(filePath());
    if (!read)
        return read.errorCode() == ENOENT ? 0 : read.errorCode();
    const QByteArray &data = *read;
    Parsed parsed;
    if (!parseLines(wholeLines(data), parsed)) {
        const QString aside = setAside(legacy);
        if (aside.isEmpty())
            return lastError();
        if (keptAside)
            *keptAside = aside;
        return 0;
    }
    const QByteArray folder = encodeFileName(segmentFolder());
    const QList<Segment> existing = listSegments(folder);
    QSet<QByteArray> ids;
    for (const Segment &segment : existing)
        ids.insert(segment.id);
    qint64 sequence = existing.isEmpty() ? 0 : existing.last().sequence;
    for (qsizetype i = 0; i < parsed.batches.size(); ++i) {
        const UndoBatch &batch = parsed.batches.at(i);
        // A crash after some batches were split off leaves them split: not twice.
        if (batch.moves.isEmpty() || ids.contains(batch.id))
            continue;
        QByteArray text = QByteArray(kHeader) + '\n' + checked("B " + batch.id);
        for (const UndoMove &move : batch.moves)
            text += checked(moveLine(batch.id, move, move.done));
        if (parsed.ended.at(i))
            text += checked("E " + batch.id);
        const QByteArray path = folder + '/' + segmentName(++sequence, batch.id);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return lastError();
        int error = writeAll(fd, text);
        if (error == 0 && ::fsync(fd) != 0)
            error = lastError();
        ::close(fd);
        if (error != 0) {
            ::unlink(path.constData());
            return error;
        }
    }
    syncFolder(folder);
    if (::unlink(legacy.constData()) != 0)
        return lastError();
    syncFolder(encodeFileName(m_folder));
    return 0;
}

UndoJournal::Loaded UndoJournal::load(int newest) {
    Loaded loaded;
    if (!m_ops.stat(filePath()).exists && !m_ops.stat(segmentFolder()).exists)
        return loaded;
    if ((loaded.error = openLocked()) != 0)
        return loaded;
    loaded.error = migrateLocked(&loaded.keptAside);
    const QByteArray folder = encodeFileName(segmentFolder());
    const QList<Segment> segments = listSegments(folder);
    QList<UndoBatch> found; // newest first
    for (qsizetype i = segments.size() - 1; i >= 0 && found.size() < newest; --i) {
        const QByteArray path = folder + '/' + segments.at(i).name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // dropped meanwhile
        const bool open = lockedElsewhere(fd);
        QByteArray data;
        const int error = readAll(fd, data);
        ::close(fd);
        if (error != 0) {
            if (loaded.error == 0)
                loaded.error = error;
            continue;
        }
        Parsed parsed;
        // A file still being written may show a line half written: what is whole is used,
        // and the writer goes on. One that nobody writes must read back exactly.
        if (!parseLines(wholeLines(data), parsed) && !open) {
            const QString aside = setAside(path);
            if (loaded.keptAside.isEmpty())
                loaded.keptAside = aside;
            continue;
        }
        for (qsizetype b = parsed.batches.size() - 1; b >= 0 && found.size() < newest; --b)
            if (!parsed.batches.at(b).moves.isEmpty())
                found.append(parsed.batches.at(b));
    }
    unlock();
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        loaded.batches.append(found.at(i));
    return loaded;
}

int UndoJournal::beginBatch(QString *keptAside, bool deletes) {
    if (recording())
        endBatch();
    m_failed = false;
    m_moves = 0;
    m_intended = false;
    m_batchId = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (const int error = openLocked(); error != 0) {
        m_failed = true;
        return error;
    }
    int error = migrateLocked(keptAside);
    const QByteArray folder = encodeFileName(segmentFolder());
    const QList<Segment> segments = listSegments(folder);
    // Room for this batch: the oldest batch files beyond the limit go, but never one that
    // another window is still recording (its next lines would have nowhere to go).
    qsizetype count = segments.size();
    for (qsizetype i = 0; i < segments.size() && count > kMaxBatches - 1; ++i) {
        const QByteArray path = folder + '/' + segments.at(i).name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (!lockedElsewhere(fd) && ::unlink(path.constData()) == 0)
            --count;
        ::close(fd);
    }
    const qint64 sequence = segments.isEmpty() ? 1 : segments.last().sequence + 1;
    m_segmentPath = folder + '/' + segmentName(sequence, m_batchId);
    m_fd =
        ::open(m_segmentPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    // Locked before anyone else can look at it: they take the journal's lock first.
    const int opened = m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 ? lastError() : 0;
    unlock();
    if (error == 0)
        error = opened;
    if (error == 0)
        error = writeAll(m_fd, QByteArray(deletes ? kHeaderDeletes : kHeader) + '\n' +
                                   checked("B " + m_batchId));
    m_failed = error != 0;
    return error;
}

int UndoJournal::appendLine(const QByteArray &line) {
    if (!recording() || m_failed)
        return m_failed ? EIO : 0;
    // One failure is reported; the rest of the batch is not tried again (the moves recorded
    // so far can still be taken back).
    const int error = writeAll(m_fd, checked(line));
    m_failed = error != 0;
    return error;
}

int UndoJournal::intend(const UndoMove &move) {
    // Written before the move is made, so that a file moved by a process that was killed
    // before it could say so is still known.
    const int error = appendLine(moveLine(m_batchId, move, false));
    if (error == 0 && recording()) {
        ++m_moves;
        m_intended = true;
        m_intent = move;
    }
    return error;
}

int UndoJournal::record(const UndoMove &move) {
    // A rename leaves the file as it was: a short line says so.
    UndoMove intended = m_intent;
    intended.done = true;
    const bool same = m_intended && intended == move;
    const int error = appendLine(same ? "D " + m_batchId : moveLine(m_batchId, move, true));
    if (error == 0 && recording()) {
        if (!m_intended)
            ++m_moves;
        m_intended = false;
    }
    return error;
}

int UndoJournal::notMoved() {
    if (!m_intended)
        return 0;
    const int error = appendLine("X " + m_batchId);
    if (error == 0) {
        --m_moves;
        m_intended = false;
    }
    return error;
}

int UndoJournal::endBatch() {
    if (!recording())
        return 0;
    int error = 0;
    if (m_fd >= 0 && m_moves == 0) {
        ::unlink(m_segmentPath.constData()); // nothing to take back
    } else if (!m_failed && m_fd >= 0) {
        error = writeAll(m_fd, checked("E " + m_batchId));
        if (error == 0 && ::fsync(m_fd) != 0)
            error = lastError();
        if (error == 0)
            error = syncFolder(encodeFileName(segmentFolder()));
    }
    if (m_fd >= 0)
        ::close(m_fd); // and with it the batch's lock
    m_fd = -1;
    m_segmentPath.clear();
    m_batchId.clear();
    m_failed = false;
    m_moves = 0;
    m_intended = false;
    return error;
}

int UndoJournal::withdraw(const QByteArray &id, int keep, const QList<UndoMove> &stay) {
    int error = openLocked();
    if (error != 0)
        return error;
    error = migrateLocked(nullptr);
    const QByteArray folder = encodeFileName(segmentFolder());
    QByteArray path;
    for (const Segment &segment : listSegments(folder))
        if (segment.id == id)
            path = folder + '/' + segment.name;
    const int fd =
        path.isEmpty() || error != 0 ? -1 : ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        if (!lockedElsewhere(fd)) {
            // Nobody writes to it: a whole withdrawal takes the file, a torn line goes first.
            if (keep <= 0 && stay.isEmpty()) {
                if (::unlink(path.constData()) != 0)
                    error = lastError();
                ::close(fd);
                unlock();
                return error;
            }
            error = cutTornLine(fd);
        }
        // The moves that stay are written again after the withdrawal, in one write with it.
        QByteArray lines = checked("W " + id + ' ' + QByteArray::number(qMax(0, keep)));
        for (const UndoMove &move : stay)
            lines += checked(moveLine(id, move, move.done));
        if (error == 0)
            error = writeAll(fd, lines);
        if (error == 0 && ::fsync(fd) != 0)
            error = lastError();
        ::close(fd);
    }
    unlock();
    return error;
}

} // namespace velmora
