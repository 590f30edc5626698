#include "tools/lists/listfill.h"

#include "core/mainsettings.h"
#include "core/versionstring.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "platform/textlines.h"
#include "tools/lists/checksumpool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <unistd.h>

namespace velmora {

QString compareResultText(int status) {
    switch (status) {
    case 0:
        return QCoreApplication::translate("ListFill", "一致しました");
    case 1:
        return QCoreApplication::translate("ListFill", "ファイルのサイズが違います");
    case 2:
        return QCoreApplication::translate("ListFill", "CRCの結果が違います");
    case 3:
        return QCoreApplication::translate("ListFill", "ファイルが見つかりません");
    default:
        return QString();
    }
}

int verifyStatus(const ListRecord &record, const FileChecksum &file, bool crcList) {
    if (file.status == FileChecksum::Missing)
        return 3;
    if (file.status != FileChecksum::Ok)
        return -1;
    if (!crcList && file.size != record.sizeValue)
        return 1;
    if (file.crc != record.crcValue)
        return 2;
    return 0;
}

QString pictureSizeText(int width, int height) {
    return QString::asprintf("%4d x %4d", width, height);
}

QString componentPictureSize(haldex::IHaldexServer *server, const QString &path) {
    if (!server)
        return kUnknownPictureSize;
    // The header's size: the pixels are not needed for it.
    const MeasuredImage measured = measureImageViaComponent(server, path);
    if (!measured.ok)
        return kUnknownPictureSize;
    return pictureSizeText(measured.width, measured.height);
}

FillResult fillFromFiles(const QStringList &files, const PictureSizer &pictureSizer,
                         ListFillSink &sink, ProgressSink &progress, FileOps &ops, int threads) {
    FillResult result;
    const ReadPoll poll = [&sink] { return sink.keepGoing(); };
    // The files are read side by side; the rows are still made here, one by one in order.
    ChecksumPool pool(files, ops, threads);
    progress.begin(int(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!sink.keepGoing()) {
            result.stopped = true;
            break;
        }
        const QString &path = files.at(i);
        const FileChecksum sum = pool.take(i, poll);
        if (sum.status == FileChecksum::Missing) {
            result.missing << path;
            progress.setPosition(int(i + 1));
            continue;
        }
        if (!sum.ok()) {
            if (sum.error.isEmpty())
                result.stopped = true; // stopped by the poll
            else
                result.error = sum.error;
            break;
        }
        ListRow row;
        row.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        row.size = QString::number(sum.size);
        row.pictureSize = pictureSizer ? pictureSizer(path) : kUnknownPictureSize;
        row.crc = crc32Text(sum.crc);
        sink.addRow(row, QString());
        ++result.rows;
        progress.setPosition(int(i + 1));
    }
    progress.end();
    return result;
}

namespace {

// The file a record names. A CP932 list names a file by text, which on this system is a UTF-8
// name; a file unpacked from a Windows archive keeps the name's CP932 bytes instead, and is
// the one meant when no file of the UTF-8 name is there.
QString listedFile(const ListRecord &record, FileOps &ops) {
    if (record.bytePath.isEmpty() || ops.stat(record.path).exists ||
        !ops.stat(record.bytePath).exists)
        return record.path;
    return record.bytePath;
}

} // namespace

FillResult fillFromList(const QString &listFile, bool crcList, const TextCodec &codec,
                        ListFillSink &sink, ProgressSink &progress, FileOps &ops, int threads) {
    FillResult result;
    const Result<int> opened = ops.openRead(listFile);
    if (!opened) {
        result.error = opened.error();
        return result;
    }
    const int fd = *opened;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = file.errorString();
        return result;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();
    const ParsedList parsed =
        crcList ? readCrcList(data, listFile, codec) : readCsvList(data, listFile, codec);
    result.description = parsed.description;
    if (!parsed.error.isEmpty()) {
        result.error = parsed.error;
        return result;
    }
    const ReadPoll poll = [&sink] { return sink.keepGoing(); };
    // Every listed file is read side by side (a line with a fault names none); the rows are
    // still verified and made here, one by one in the list's order.
    QStringList paths;
    paths.reserve(parsed.lines.size());
    for (const ListLine &line : parsed.lines)
        paths << (line.fault.isEmpty() ? listedFile(line.record, ops) : QString());
    ChecksumPool pool(paths, ops, threads);
    progress.begin(int(parsed.lines.size()));
    for (qsizetype i = 0; i < parsed.lines.size(); ++i) {
        if (!sink.keepGoing()) {
            result.stopped = true;
            break;
        }
        const ListLine &line = parsed.lines.at(i);
        if (!line.fault.isEmpty()) {
            sink.lineFault(lineReport(line.number, line.fault));
            progress.setPosition(int(i + 1));
            continue;
        }
        const ListRecord &record = line.record;
        const FileChecksum sum = pool.take(i, poll);
        if (sum.status == FileChecksum::Unreadable && sum.error.isEmpty()) {
            result.stopped = true;
            break;
        }
        const int status = verifyStatus(record, sum, crcList);
        if (status < 0) {
            sink.lineFault(lineReport(line.number, sum.error));
            progress.setPosition(int(i + 1));
            continue;
        }
        ListRow row;
        row.name = record.name;
        row.size = record.size;
        row.pictureSize = record.pictureSize;
        row.crc = record.crc;
        row.comment = record.comment;
        row.status = status;
        sink.addRow(row, status == 0 ? paths.at(i) : QString());
        ++result.rows;
        progress.setPosition(int(i + 1));
    }
    progress.end();
    return result;
}

QString listGenerator() {
    return QStringLiteral("Velmora ") + versionString();
}

QString listGeneratedAt() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat);
}

Result<void> saveList(const QString &path, bool crcList, const QList<ListRow> &rows,
                      const QString &description, const TextCodec &codec, const QString &homePage) {
    const Result<QByteArray> encoded = [&]() -> Result<QByteArray> {
        if (!crcList)
            return writeCsvList(rows, codec);
        CrcListInfo info{description, listGenerator(), listGeneratedAt(), homePage};
        // The date text follows the user's locale and is never read back: one the code page
        // cannot hold is written in the ISO form instead of stopping the save.
        if (!codec.encode(info.generatedAt))
            info.generatedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
        return writeCrcList(rows, info, codec);
    }();
    if (!encoded)
        return encoded.failure();
    if (const Result<void> written = writeFileAtomically(path, *encoded); !written)
        return Failure(
            written.error().isEmpty()
                ? QCoreApplication::translate("ListFill", "%1 に書き込めません").arg(path)
                : written.error());
    return {};
}

} // namespace velmora
