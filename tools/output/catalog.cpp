/*
 * Builds a thumbnail catalog image: an optional title line, then the pictures reduced into fixed
 * boxes, a fixed number per row, each with its file name under it. drawCatalog first runs
 * checkCatalogOptions, so the layout arithmetic below cannot overflow. It then sizes a Canvas from
 * the same figures and draws each picture in file order as the Prefetcher hands it over from
 * worker threads. The rest converts colours, moves the dialog's settings through a Registry, and
 * saves the finished image through the component, releasing it on the way.
 */
#include "tools/output/catalog.h"

#include "core/settingstore.h"
#include "platform/filename.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QThread>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

using namespace Qt::StringLiterals;

// The top bit marks a system colour, whose index is in the low byte; otherwise the value is
// 0x00BBGGRR.
QColor colorFromWindowsValue(quint32 value) {
    if (value & 0x80000000u) {
        // System colours: the text and window colours of the platform's palette; others black.
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base); // window
        case 8:
            return palette.color(QPalette::WindowText); // window text
        case 15:
            return palette.color(QPalette::Button); // button face
        case 18:
            return palette.color(QPalette::ButtonText); // button text
        default:
            return QColor(Qt::black);
        }
    }
    // Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 windowsValueFromColor(const QColor &color) {
    const QColor rgb = color.toRgb();
    // The inverse of the plain case: QColor(255, 128, 0) gives 0x000080FF. Alpha is dropped and
    // the top byte stays zero, so the result is never read back as a system colour.
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

QString catalogDialogFontFace() {
    return settings::thumbnail::FontFace.fallback;
}

QFont catalogCaptionFont() {
    QFont font(catalogDialogFontFace());
    font.setPixelSize(12);
    return font;
}

QString thumbnailSettingsKey() {
    return settingsKeyPath(SettingsKey::Thumbnail);
}

// Nothing is read when the key is absent, and each value is loaded on its own, so a single bad
// value does not stop the rest.
bool ThumbnailSettings::load(Registry &registry) {
    if (!settingsKeyExists(registry, SettingsKey::Thumbnail))
        return false;
    loadSettingIfValid(registry, settings::thumbnail::Title, title);
    loadSettingIfValid(registry, settings::thumbnail::TextAlign, textAlign);
    loadSettingIfValid(registry, settings::thumbnail::ImageWidth, imageWidth);
    loadSettingIfValid(registry, settings::thumbnail::ImageHeight, imageHeight);
    loadSettingIfValid(registry, settings::thumbnail::ImagePerLine, imagePerLine);
    loadSettingIfValid(registry, settings::thumbnail::BGColor, bgColor);
    loadSettingIfValid(registry, settings::thumbnail::FontFace, fontFace);
    loadSettingIfValid(registry, settings::thumbnail::FontSize, fontSize);
    loadSettingIfValid(registry, settings::thumbnail::FontColor, fontColor);
    loadSettingIfValid(registry, settings::thumbnail::FontStyleBold, fontBold);
    loadSettingIfValid(registry, settings::thumbnail::FontStyleItalic, fontItalic);
    loadSettingIfValid(registry, settings::thumbnail::FontStyleUnderline, fontUnderline);
    loadSettingIfValid(registry, settings::thumbnail::FontStyleStrikeOut, fontStrikeOut);
    loadSettingIfValid(registry, settings::thumbnail::JPEGQuality, jpegQuality);
    loadSettingIfValid(registry, settings::thumbnail::FilterIndex, filterIndex);
    return true;
}

Result<void> ThumbnailSettings::store(Registry &registry) const {
    SettingsWriter key(registry);
    key.write(settings::thumbnail::Title, title);
    key.write(settings::thumbnail::TextAlign, textAlign);
    key.write(settings::thumbnail::ImageWidth, imageWidth);
    key.write(settings::thumbnail::ImageHeight, imageHeight);
    key.write(settings::thumbnail::ImagePerLine, imagePerLine);
    key.write(settings::thumbnail::BGColor, bgColor);
    key.write(settings::thumbnail::FontFace, fontFace);
    key.write(settings::thumbnail::FontSize, fontSize);
    key.write(settings::thumbnail::FontColor, fontColor);
    key.write(settings::thumbnail::FontStyleBold, fontBold);
    key.write(settings::thumbnail::FontStyleItalic, fontItalic);
    key.write(settings::thumbnail::FontStyleUnderline, fontUnderline);
    key.write(settings::thumbnail::FontStyleStrikeOut, fontStrikeOut);
    key.write(settings::thumbnail::JPEGQuality, jpegQuality);
    key.write(settings::thumbnail::FilterIndex, filterIndex);
    return key.status();
}

QFont ThumbnailSettings::titleFont() const {
    QFont font(fontFace);
    // Points at 96 dots per inch, as the catalog is a picture and not the screen.
    font.setPixelSize(std::max(1, qRound(fontSize * 96.0 / 72.0)));
    font.setBold(fontBold);
    font.setItalic(fontItalic);
    font.setUnderline(fontUnderline);
    font.setStrikeOut(fontStrikeOut);
    return font;
}

void ThumbnailSettings::setTitleFont(const QFont &font) {
    fontFace = font.family();
    // A font set in pixels reports pointSize -1, so pixels are converted back: 16 px gives 12 pt,
    // and 9 pt round-trips through 12 px to 9 pt. If neither size is positive, fontSize keeps its
    // old value.
    if (font.pointSize() > 0)
        fontSize = font.pointSize();
    else if (font.pixelSize() > 0)
        fontSize = qRound(font.pixelSize() * 72.0 / 96.0);
    fontBold = font.bold();
    fontItalic = font.italic();
    fontUnderline = font.underline();
    fontStrikeOut = font.strikeOut();
}

QString perLineRefusedMessage() {
    return QCoreApplication::translate("Catalog",
                                       "1行あたりの画像数には1以上の整数を指定してください");
}

Result<void> checkCatalogOptions(const CatalogOptions &options, qsizetype fileCount) {
    if (options.perLine < 1)
        return Failure(perLineRefusedMessage());
    if (options.boxWidth < 1 || options.boxHeight < 1)
        return Failure(QCoreApplication::translate(
            "Catalog", "縮小画像の幅と高さには1以上の整数を指定してください"));
    // This is computed in 64 bits so that a huge perLine cannot wrap before the check. A box width
    // of 120 with 5 per row gives 124 * 5 + 4 = 624.
    const qint64 width = (qint64(options.boxWidth) + kCatalogGap) * options.perLine + kCatalogGap;
    if (width > 32767)
        return Failure(QCoreApplication::translate("Catalog", "カタログ画像の幅が大きすぎます"));
    // The tallest the catalog can become: every row a full box with its caption under it. It
    // must fit the raster's coordinates and, as a bitmap file of 32-bit pixels, the length the
    // component takes (a 32-bit count). Worked out in floating point so that nothing wraps.
    const int th = options.title.isEmpty() ? 0 : QFontMetrics(options.titleFont).height();
    const int ch = QFontMetrics(options.captionFont).height();
    const double rowHeight = double(options.boxHeight) + kCatalogGap + ch;
    const double height =
        2.0 * kCatalogGap + th +
        double(catalogRows(std::max<qsizetype>(fileCount, 0), options.perLine)) * rowHeight;
    // A fixed header plus 4 bytes for every pixel of the tallest possible catalog.
    const double bytes = 54.0 + double(width) * 4.0 * height;
    constexpr double kRasterLimit = (1 << 23) - 1;
    if (height > kRasterLimit || bytes > double(INT32_MAX))
        return Failure(
            QCoreApplication::translate("Catalog", "カタログ画像が大きすぎます (%1 x %2 pixels)")
                .arg(width)
                .arg(qint64(std::min(height, 9.0e18))));
    return {};
}

LoadedImage ComponentPictureLoader::load(const QString &path, int boxWidth, int boxHeight) const {
    return loadImageViaComponent(m_server, path, boxHeight, boxWidth, true);
}

int catalogWidth(int boxWidth, int perLine) {
    return (boxWidth + kCatalogGap) * perLine + kCatalogGap;
}

// Centre example: a width of 624 and a title 100 wide give (624 - 8 - 100) / 2 = 258. Right
// alignment gives 624 - 4 - 100 = 520. A title wider than the catalog gets a negative left edge.
int catalogTitleLeft(int alignment, int catalogWidth, int titleWidth) {
    switch (alignment) {
    case 1:
        return (catalogWidth - 2 * kCatalogGap - titleWidth) /
               2; // C++ division truncates toward zero
    case 2:
        return catalogWidth - kCatalogGap - titleWidth;
    default:
        return kCatalogGap;
    }
}

// Ceiling division: 11 files at 5 per row give 2 + 1 = 3 rows, and 0 files give 0. perLine must be
// at least 1, which checkCatalogOptions ensures before drawCatalog gets here.
qsizetype catalogRows(qsizetype fileCount, int perLine) {
    return fileCount / perLine + (fileCount % perLine ? 1 : 0);
}

namespace {

// The catalog bitmap. Its height only grows; rows are kept in a buffer with spare room so that
// growing does not copy the picture each time.
class Canvas {
public:
    // capacity: the expected final height, so that the rows normally fit without a copy.
    Canvas(int width, int height, int capacity, const QColor &background)
        : m_background(background), m_height(height) {
        // Rows beyond the logical height are already filled with the background, so growing within
        // capacity only moves m_height.
        m_buffer = QImage(width, std::max(height, capacity), QImage::Format_RGB32);
        if (!m_buffer.isNull())
            m_buffer.fill(background);
    }
    // Returns false when the image could not be allocated.
    bool ok() const { return !m_buffer.isNull(); }
    int height() const { return m_height; }

    // The logical height never shrinks. Past capacity, the buffer is doubled or raised straight to
    // the request, whichever is larger: 64 rows asked for 100 become 128, and asked for 200 become
    // 200. On a failed allocation it returns false and keeps the old buffer.
    bool setHeight(int height) {
        if (height <= m_buffer.height()) {
            m_height = std::max(m_height, height);
            return true;
        }
        const int capacity = std::max(height, m_buffer.height() * 2);
        QImage bigger(m_buffer.width(), capacity, QImage::Format_RGB32);
        if (bigger.isNull())
            return false;
        bigger.fill(m_background);
        // Only the rows in use are copied; the rest of the new buffer already holds the
        // background.
        for (int row = 0; row < m_height; ++row)
            std::memcpy(bigger.scanLine(row), m_buffer.constScanLine(row),
                        size_t(m_buffer.bytesPerLine()));
        m_buffer = std::move(bigger);
        m_height = height;
        return true;
    }

    QImage &buffer() { return m_buffer; }

    // When the buffer is used exactly, it is moved out without a copy and the canvas is left null.
    // Otherwise the top m_height rows are copied.
    QImage take() {
        if (m_height == m_buffer.height())
            return std::move(m_buffer);
        return m_buffer.copy(0, 0, m_buffer.width(), m_height);
    }

private:
    QImage m_buffer;
    QColor m_background;
    int m_height;
};

// Decodes pictures ahead on worker threads, a bounded number ahead of the drawing.
class Prefetcher {
public:
    // Keeps references to files and loader, so both must outlive the object. Workers start at
    // once. The window is twice the thread count: with 4 threads and m_consumed at 3, indexes up
    // to 10 may be claimed.
    Prefetcher(const QStringList &files, const CatalogPictureLoader &loader, int boxWidth,
               int boxHeight, int threads)
        : m_files(files), m_loader(loader), m_boxWidth(boxWidth), m_boxHeight(boxHeight),
          m_window(qsizetype{threads} * 2) {
        for (int t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
    // The stop flag is set under the lock so that no worker misses the wake-up. A worker that is
    // inside load finishes that picture before join returns, and results that were never taken are
    // discarded with m_ready.
    ~Prefetcher() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
    }

    // Blocks until that index is decoded. Each index below files.size() may be taken only once;
    // any other index would wait forever. Raising m_consumed wakes workers held back by the
    // window.
    LoadedImage take(qsizetype index) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready.count(index) != 0; });
        LoadedImage image = std::move(m_ready[index]);
        m_ready.erase(index);
        m_consumed = index + 1;
        m_changed.notify_all();
        return image;
    }

private:
    void work() {
        for (;;) {
            qsizetype index;
            {
                std::unique_lock lock(m_mutex);
                // The predicate also wakes workers once every index is claimed, so that they
                // return.
                m_changed.wait(lock, [&] {
                    return m_stop || m_next >= m_files.size() || m_next < m_consumed + m_window;
                });
                if (m_stop || m_next >= m_files.size())
                    return;
                index = m_next++;
            }
            // Decoding runs outside the lock so several pictures load at once. Results may finish
            // out of order, which is why they are keyed by index.
            LoadedImage image = m_loader.load(m_files.at(index), m_boxWidth, m_boxHeight);
            {
                std::lock_guard lock(m_mutex);
                m_ready.emplace(index, std::move(image));
            }
            m_changed.notify_all();
        }
    }

    const QStringList &m_files;
    const CatalogPictureLoader &m_loader;
    const int m_boxWidth;
    const int m_boxHeight;
    const qsizetype m_window;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<qsizetype, LoadedImage> m_ready;
    qsizetype m_next = 0;
    qsizetype m_consumed = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

// The caption: a name that is not UTF-8 is drawn readably.
QString fileNamePart(const QString &path) {
    // A path without a slash is used whole.
    const qsizetype slash = path.lastIndexOf(u'/');
    return displayFileName(slash >= 0 ? path.mid(slash + 1) : path);
}

} // namespace

CatalogResult drawCatalog(const QStringList &files, const CatalogOptions &options,
                          const CatalogPictureLoader &loader, ProgressSink &progress, int threads) {
    CatalogResult result;
    // Must come first: every size computed below relies on the limits checked here.
    if (const Result<void> usable = checkCatalogOptions(options, files.size()); !usable) {
        result.error = usable.error();
        return result;
    }
    const int IW = options.boxWidth, IH = options.boxHeight, N = options.perLine;
    const qsizetype C = files.size();
    const int W = catalogWidth(IW, N);
    const QString cannotDraw =
        QCoreApplication::translate("Catalog", "カタログ画像を作成できません");

    const QFontMetrics captionMetrics(options.captionFont);
    const int th = options.title.isEmpty() ? 0 : QFontMetrics(options.titleFont).height();
    const qint64 expected =
        2 * kCatalogGap + th +
        qint64(catalogRows(C, N)) * (IH + kCatalogGap + captionMetrics.height());
    // Within 256 MB the whole catalog is taken at once; beyond, it grows as the rows come.
    const int capacity = expected * W * 4 <= (qint64(256) << 20) ? int(expected) : 64;
    // The starting height covers the top and bottom gaps; the title and each row add to it.
    Canvas canvas(W, 2 * kCatalogGap, capacity, options.background);
    if (!canvas.ok()) {
        result.error = cannotDraw;
        return result;
    }
    int y = kCatalogGap;

    if (!options.title.isEmpty()) {
        const QFontMetrics metrics(options.titleFont);
        const int tw = metrics.horizontalAdvance(options.title);
        const int x = catalogTitleLeft(options.alignment, W, tw);
        canvas.setHeight(canvas.height() + th);
        QPainter painter(&canvas.buffer());
        painter.setFont(options.titleFont);
        painter.setPen(options.textColor);
        painter.drawText(QPoint(x, kCatalogGap + metrics.ascent()), options.title);
        // The layout from the top is gap, title, gap, then the first row.
        y = kCatalogGap + th + kCatalogGap;
    }

    const qsizetype rows = catalogRows(C, N);
    progress.begin(int(C));
    progress.setPosition(0);

    if (threads <= 0)
        threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    // There are never more threads than files, and always at least one: 3 files with 8 threads run
    // 3.
    threads = int(std::clamp<qsizetype>(threads, 1, std::max<qsizetype>(C, 1)));
    Prefetcher prefetcher(files, loader, IW, IH, threads);

    for (qsizetype r = 0; r < rows; ++r) {
        int x = kCatalogGap;
        // Each row first grows by one box and gap. A caption's height is added below only when a
        // picture is actually drawn.
        if (!canvas.setHeight(canvas.height() + IH + kCatalogGap)) {
            result.error = cannotDraw;
            progress.end();
            return result;
        }
        int tallestCaption = 0;
        for (int c = 0; c < N; ++c) {
            const qsizetype i = qsizetype(N) * r + c;
            // Empty slots after the last file are still stepped and checked for cancellation.
            progress.setPosition(int(i));
            progress.step();
            if (progress.cancelled()) {
                progress.end();
                result.cancelled = true;
                return result;
            }
            if (i >= C)
                continue;
            const LoadedImage picture = prefetcher.take(i);
            // x is not advanced, so the next picture takes this slot and the row ends with an
            // empty place.
            if (!picture.ok || picture.image.isNull())
                continue; // no place is left for it
            const QString name = fileNamePart(files.at(i));
            const int ph = picture.image.height();
            const int pw = picture.image.width();
            const int ch = captionMetrics.height();
            // A picture smaller than the box has its caption directly under the picture, not at
            // the foot of the box.
            if (canvas.height() < y + ph + ch + kCatalogGap &&
                !canvas.setHeight(y + ph + ch + kCatalogGap)) {
                result.error = cannotDraw;
                progress.end();
                return result;
            }
            QPainter painter(&canvas.buffer());
            painter.fillRect(QRect(x, y + ph, pw, ch), options.background);
            painter.drawImage(QPoint(x, y), picture.image);
            painter.setFont(options.captionFont);
            painter.setPen(options.textColor);
            // The name is cut at the picture's right edge.
            painter.setClipRect(QRect(x, y + ph, pw, ch));
            painter.drawText(QPoint(x, y + ph + captionMetrics.ascent()), name);
            // The painter is ended before the next setHeight can replace the buffer it draws on.
            painter.end();
            // Advances a full box width whatever the picture's width, so the columns line up.
            x += IW + kCatalogGap;
            tallestCaption = std::max(tallestCaption, ch);
        }
        // A row in which nothing was drawn advances only by the box and gap, because
        // tallestCaption stays 0.
        y += tallestCaption + IH + kCatalogGap;
    }
    progress.end();
    result.image = canvas.take();
    result.ok = true;
    return result;
}

// Any fileType other than 1 gets ".bmp". A dot counts only after the last slash: "dir.v2/file"
// becomes "dir.v2/file.jpg", "a.JPEG" as JPEG is kept, and "a.png" as bitmap becomes "a.png.bmp".
QString applyCatalogExtension(const QString &path, int fileType) {
    const QString wanted = fileType == 1 ? u".jpg"_s : u".bmp"_s;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = dot > slash ? path.mid(dot) : QString();
    if (extension.compare(wanted, Qt::CaseInsensitive) == 0 ||
        (fileType == 1 && extension.compare(u".jpeg"_s, Qt::CaseInsensitive) == 0))
        return path;
    return path + wanted;
}

QString catalogSaveFailedMessage() {
    return QCoreApplication::translate("Catalog", "保存に失敗しました");
}

bool saveCatalog(haldex::IHaldexServer *server, const QString &path, QImage &&catalog, int fileType,
                 int jpegQuality) {
    if (!server || catalog.isNull())
        return false;
    // The bitmap file image replaces the catalog before the component makes its own copy, so
    // that no more than two copies of a large catalog are held at once.
    const QByteArray file = encodeBmpFile(catalog);
    catalog = QImage();
    // The component takes the length as a 32-bit count.
    if (file.isEmpty() || file.size() > INT32_MAX)
        return false;
    QByteArray name = encodeFileName(path);
    return server->SaveImage(name.data(), reinterpret_cast<const std::uint8_t *>(file.constData()),
                             std::int32_t(file.size()), fileType,
                             jpegQuality & 0xFFFF) == haldex::S_OK;
}

} // namespace velmora
