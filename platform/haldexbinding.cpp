#include "platform/haldexbinding.h"

#include "haldex/bmpfile.h"
#include "haldex/taskalloc.h"
#include "platform/filename.h"
#include "platform/installpaths.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

QString moduleFile() {
    const QByteArray named = qgetenv("VELMORA_HALDEX");
    // A relative name means the working folder: given to dlopen as it stands, a bare file
    // name would be searched for in the system's library folders instead.
    if (!named.isEmpty())
        return QFileInfo(QFile::decodeName(named)).absoluteFilePath();
    return componentModulePath(programDirectory());
}

QString dlText() {
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

void freeTaskBlock(void *block) {
    haldex::taskFree(block);
}

// Reverses the rows of 32-bit pixels in place and makes every pixel opaque on the way:
// QImage's RGB32 wants 0xFF in the byte a bitmap file leaves unused (and may hold zero).
void flipRowsOpaque(std::uint8_t *pixels, std::size_t stride, int width, int height) {
    auto opaque = [width](std::uint32_t *row) {
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    };
    std::uint8_t *top = pixels;
    std::uint8_t *bottom = pixels + stride * std::size_t(height - 1);
    for (; top < bottom; top += stride, bottom -= stride) {
        auto *a = reinterpret_cast<std::uint32_t *>(top);
        auto *b = reinterpret_cast<std::uint32_t *>(bottom);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t t = a[x];
            a[x] = b[x] | 0xFF000000u;
            b[x] = t | 0xFF000000u;
        }
    }
    if (top == bottom)
        opaque(reinterpret_cast<std::uint32_t *>(top));
}

// Turns a bitmap file in a task block into a QImage and takes the block over. The usual
// files (8, 24 or 32 bits, uncompressed, pixels on a 4-byte boundary) are read where they
// lie: the rows are turned over in place and the image uses the block's memory, which it
// frees when the last copy goes. A large picture is thus never copied on its way from the
// component to the screen. Other kinds of bitmap file go through Qt's BMP reader; a damaged
// file gives a null image.
QImage adoptBmpBlock(std::uint8_t *block) {
    const std::size_t length = haldex::taskGetSize(block);
    bool otherKind = false;
    const auto view = haldex::bmp::parse(block, length, &otherKind);
    if (!view && !otherKind) {
        haldex::taskFree(block); // damaged: cut short, or sizes that do not add up
        return {};
    }
    if (!view || (reinterpret_cast<std::uintptr_t>(block + view->offBits) % 4) != 0) {
        QImage image = QImage::fromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(block), qsizetype(length)),
            "BMP");
        haldex::taskFree(block);
        return image;
    }
    std::uint8_t *pixels = block + view->offBits;
    QImage::Format format = QImage::Format_RGB32;
    if (view->bitCount == 32) {
        if (view->bottomUp)
            flipRowsOpaque(pixels, view->stride, view->width, view->height);
        else {
            for (int y = 0; y < view->height; ++y) {
                auto *row =
                    reinterpret_cast<std::uint32_t *>(pixels + std::size_t(y) * view->stride);
                for (int x = 0; x < view->width; ++x)
                    row[x] |= 0xFF000000u;
            }
        }
    } else {
        format = view->bitCount == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
        if (view->bottomUp)
            haldex::bmp::flipRows(pixels, view->stride, view->height);
    }
    QImage image(pixels, view->width, view->height, qsizetype(view->stride), format, &freeTaskBlock,
                 block);
    if (image.isNull()) {
        haldex::taskFree(block);
        return {};
    }
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QList<QRgb>(view->palette.begin(), view->palette.end()));
    return image;
}

// The server's later interface I (a reference the caller releases), or null. Only the object
// itself counts: a stand-in that passes QueryInterface on to the object behind it would
// otherwise be gone around, and its own LoadImage never called.
template <typename I> I *extendedServer(haldex::IHaldexServer *server, const haldex::Guid &iid) {
    void *object = nullptr;
    if (server->QueryInterface(iid, &object) != haldex::S_OK || !object)
        return nullptr;
    auto *extended = static_cast<I *>(object);
    if (static_cast<haldex::IHaldexServer *>(extended) != server) {
        extended->Release();
        return nullptr;
    }
    return extended;
}

} // namespace

Result<HaldexServerPtr> createHaldexServer() {
    const QString file = moduleFile();
    dlerror();
    void *module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return Failure(QStringLiteral("%1: %2").arg(file, dlText()));
    auto factory = reinterpret_cast<haldex::HaldexCreateInstanceFn>(
        dlsym(module, haldex::kCreateInstanceSymbol));
    if (!factory) {
        const QString reason = dlText();
        dlclose(module);
        return Failure(QStringLiteral("%1: %2").arg(file, reason));
    }
    void *object = nullptr;
    const haldex::HRESULT hr =
        factory(&haldex::CLSID_HaldexServer, &haldex::IID_IHaldexServer, &object);
    if (hr != haldex::S_OK || !object) {
        dlclose(module); // nothing of the module is in use
        return Failure(QStringLiteral("%1: HaldexCreateInstance 0x%2")
                           .arg(file)
                           .arg(std::uint32_t(hr), 8, 16, QLatin1Char('0')));
    }
    // The module stays loaded for the rest of the process: the server's code lives in it.
    return HaldexServerPtr(static_cast<haldex::IHaldexServer *>(object));
}

LoadedImage loadImageViaComponent(haldex::IHaldexServer *server, const QString &path, int boxHeight,
                                  int boxWidth, bool fit) {
    LoadedImage result;
    if (!server || path.isEmpty())
        return result;
    // The file system's bytes, also for a name that is not UTF-8; a writable, zero-terminated copy.
    QByteArray name = encodeFileName(path);
    std::int32_t height = boxHeight;
    std::int32_t width = boxWidth;
    std::uint8_t *block = nullptr;
    std::uint32_t state = 0;
    haldex::HRESULT hr;
    if (auto *extended =
            extendedServer<haldex::IHaldexServer2>(server, haldex::IID_IHaldexServer2)) {
        hr =
            extended->LoadImageWithState(name.data(), &height, &width, fit ? 1 : 0, &block, &state);
        extended->Release();
    } else {
        hr = server->LoadImage(name.data(), &height, &width, fit ? 1 : 0, &block);
    }
    if (hr != haldex::S_OK || !block) {
        haldex::taskFree(block);
        if (hr != haldex::S_OK && (state & haldex::kLoadTooLarge)) {
            result.tooLarge = true;
            result.height = std::max(height, 0);
            result.width = std::max(width, 0);
        }
        return result;
    }
    result.image = adoptBmpBlock(block);
    if (result.image.isNull())
        return result;
    result.ok = true;
    result.height = height;
    result.width = width;
    result.damaged = (state & haldex::kLoadDamaged) != 0;
    return result;
}

MeasuredImage measureImageViaComponent(haldex::IHaldexServer *server, const QString &path) {
    MeasuredImage result;
    if (!server || path.isEmpty())
        return result;
    auto *measuring = extendedServer<haldex::IHaldexServer3>(server, haldex::IID_IHaldexServer3);
    if (!measuring) {
        const LoadedImage loaded = loadImageViaComponent(server, path, 0, 0, false);
        return MeasuredImage{loaded.ok, loaded.height, loaded.width};
    }
    QByteArray name = encodeFileName(path);
    std::int32_t height = 0, width = 0;
    const haldex::HRESULT hr = measuring->GetImageSize(name.data(), &height, &width);
    measuring->Release();
    if (hr == haldex::S_OK && height > 0 && width > 0)
        result = MeasuredImage{true, height, width};
    return result;
}

QStringList componentExtensions(haldex::IHaldexServer *server) {
    QStringList list;
    if (!server)
        return list;
    char *text = nullptr;
    const haldex::HRESULT hr = server->GetExtensions(&text);
    if (hr != haldex::S_OK || !text) {
        haldex::taskFree(text);
        return list;
    }
    // Bounded by the block's length: a list without its terminating zero is cut there.
    const std::size_t length = haldex::taskGetSize(text);
    const QString all = QString::fromLocal8Bit(text, qsizetype(strnlen(text, length)));
    haldex::taskFree(text);
    for (const QString &item : all.split(u',', Qt::SkipEmptyParts)) {
        QString ext = item.trimmed().toLower();
        if (ext.isEmpty())
            continue;
        if (!ext.startsWith(u'.'))
            ext.prepend(u'.');
        if (!list.contains(ext))
            list.append(ext);
    }
    return list;
}

QByteArray encodeBmpFile(const QImage &image) {
    if (image.isNull())
        return {};
    const QImage normalized = haldex::bmp::normalize(image);
    const auto layout = haldex::bmp::planFor(normalized);
    if (!layout)
        return {};
    QByteArray file(qsizetype(layout->fileSize), Qt::Uninitialized);
    haldex::bmp::write(reinterpret_cast<std::uint8_t *>(file.data()), *layout, normalized);
    return file;
}

bool saveImageViaComponent(haldex::IHaldexServer *server, const QString &path, const QImage &image,
                           int format, int quality) {
    if (!server || path.isEmpty() || image.isNull())
        return false;
    const QByteArray file = encodeBmpFile(image);
    if (file.isEmpty() || file.size() > INT32_MAX)
        return false;
    QByteArray name = encodeFileName(path);
    return server->SaveImage(name.data(), reinterpret_cast<const std::uint8_t *>(file.constData()),
                             std::int32_t(file.size()), format, quality) == haldex::S_OK;
}

} // namespace velmora
