// The four exports of the import plug-in and its entry routine. Every failure inside an
// export becomes a result code: nothing is ever thrown to the host and nothing is shown.

#include "pexlet.h"

#include "memblock.h"
#include "pcximage.h"
#include "pexletversion.h"
#include "winlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#if defined(_WIN32)
#define PEXLET_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define PEXLET_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Written once on process attach, before any export can be called; read-only afterwards.
char title[256];
char modulePath[256];

// A copy of the input that the plug-in owns: the host's memory is never kept or written.
struct InputCopy {
    std::uint8_t *bytes = nullptr;
    std::size_t capacity = 0;
    std::int32_t size = 0;

    InputCopy() = default;
    InputCopy(const InputCopy &) = delete;
    InputCopy &operator=(const InputCopy &) = delete;
    ~InputCopy() { reset(); }
    void allocate(std::size_t n) {
        reset();
        bytes = static_cast<std::uint8_t *>(pexletmem::allocateZeroed(n));
        if (!bytes)
            throw std::bad_alloc();
        capacity = n;
    }
    void reset() {
        pexletmem::release(bytes, capacity);
        bytes = nullptr;
        capacity = 0;
    }
};

bool copyFromMemory(const char *source, pexlet::LengthArg length, InputCopy &input) {
    if (!source || length < 0 || length > std::numeric_limits<std::int32_t>::max())
        return false;
    input.allocate(static_cast<std::size_t>(length) + 1);
    std::memcpy(input.bytes, source, static_cast<std::size_t>(length));
    input.size = static_cast<std::int32_t>(length);
    return true;
}

bool readWholeFile(const char *path, InputCopy &input) {
    if (!path)
        return false;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    struct Closer {
        std::FILE *f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max() ||
        std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    input.allocate(static_cast<std::size_t>(length) + 1);
    input.size = static_cast<std::int32_t>(
        std::fread(input.bytes, 1, static_cast<std::size_t>(length), file));
    return !std::ferror(file);
}

// Low three bits of the flag word: 0 for a file path, anything else for memory.
bool takeInput(const char *source, pexlet::LengthArg length, unsigned int flag, InputCopy &input) {
    if ((flag & 7u) != 0)
        return copyFromMemory(source, length, input);
    return readWholeFile(source, input); // the length is an offset there, and unused
}

// Reads the maker's notice from the string values of the same version block, bounded so
// that the title always fits its buffer.
void readNotice(const void *block, char *notice, std::size_t capacity) {
    notice[0] = '\0';
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return;
    const auto *translation = static_cast<const WORD *>(value);
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\LegalCopyright",
                  static_cast<unsigned>(translation[0]), static_cast<unsigned>(translation[1]));
    if (!VerQueryValueA(block, query, &value, &length) || length == 0)
        return;
    const char *text = static_cast<const char *>(value);
    std::size_t n = 0;
    while (n + 1 < capacity && n < length && text[n] != '\0') {
        notice[n] = text[n];
        ++n;
    }
    notice[n] = '\0';
}

bool BuildTitle(const char *path, char *out) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (static_cast<std::int32_t>(size) <= 0)
        return false;
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block || !GetFileVersionInfoA(path, handle, size, block.get()))
        return false;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.get(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    char notice[160];
    readNotice(block.get(), notice, sizeof notice);
    const int major = static_cast<int>(fixed->dwFileVersionMS >> 16);
    const int minor = static_cast<int>(fixed->dwFileVersionMS & 0xFFFF);
    const int patch = static_cast<int>(fixed->dwFileVersionLS >> 16);
    const int build = static_cast<int>(fixed->dwFileVersionLS & 0xFFFF);
#if defined(_WIN32)
    wsprintfA(out, "PCX Plug-in (v%d.%d.%d Build %d) %s", major, minor, patch, build, notice);
#else
    std::snprintf(out, sizeof title, "PCX Plug-in (v%d.%d.%d Build %d) %s", major, minor, patch,
                  build, notice);
#endif
    return true;
}

// The library's entry routine: reason 1 is the process attach.
int entry(HMODULE module, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        title[0] = '\0';
        modulePath[0] = '\0';
        GetModuleFileNameA(module, modulePath, sizeof modulePath);
        modulePath[sizeof modulePath - 1] = '\0';
        if (!BuildTitle(modulePath, title))
            title[0] = '\0';
    }
    return 1;
}

} // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return entry(module, reason);
}
#else
__attribute__((constructor)) static void attachNative() {
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&attachNative), &info);
    entry(info.dli_fbase, DLL_PROCESS_ATTACH);
}
#endif

PEXLET_EXPORT int PEXLET_CALL GetPluginInfo(int infono, char *buf, int buflen) {
    const char *text = nullptr;
    switch (infono) {
    case 0:
        text = "00IN";
        break;
    case 1:
        text = title;
        break;
    case 2:
        text = "*.PCX";
        break;
    case 3:
        text = "PCX Image";
        break;
    default:
        return 0;
    }
    const std::size_t length = std::strlen(text);
    if (!buf || static_cast<long long>(length) + 1 > buflen)
        return 0;
    std::memcpy(buf, text, length + 1);
    return static_cast<int>(length);
}

PEXLET_EXPORT int PEXLET_CALL IsSupported(const char *, pexlet::SupportDataArg dw) {
    // Upper 16 bits all 0: a file handle, which this plug-in does not read.
    if ((dw >> 16) == 0)
        return 0;
    return TPCXImage::IsPcxHeader(reinterpret_cast<const std::uint8_t *>(dw), 2048) ? 1 : 0;
}

PEXLET_EXPORT int PEXLET_CALL GetPictureInfo(const char *buf, pexlet::LengthArg len,
                                             unsigned int flag, pexlet::PictureInfo *lpInfo) {
    try {
        InputCopy input;
        if (!lpInfo || !takeInput(buf, len, flag, input))
            return pexlet::ResultFailed;
        TPCXImage image;
        if (!image.Decode(input.bytes, input.size))
            return pexlet::ResultFailed;
        const PcxBitmapInfoHeader *header = image.Header();
        pexlet::PictureInfo record{};
        record.width = header->biWidth;
        record.height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        record.colorDepth = static_cast<std::int16_t>(header->biBitCount);
        std::memcpy(lpInfo, &record, sizeof record);
        return pexlet::ResultOk;
    } catch (...) {
        return pexlet::ResultFailed;
    }
}

PEXLET_EXPORT int PEXLET_CALL GetPicture(const char *buf, pexlet::LengthArg len, unsigned int flag,
                                         void **pHBInfo, void **pHBm, pexlet::ProgressCallback,
                                         pexlet::CallbackDatum) {
    try {
        if (!pHBInfo || !pHBm)
            return pexlet::ResultFailed;
        // A picture in memory is decoded where it lies (it is only read, and not kept); a file
        // is read into a copy first.
        InputCopy input;
        const std::uint8_t *data = nullptr;
        std::int32_t size = 0;
        if ((flag & 7u) != 0) {
            if (!buf || len < 0 || len > std::numeric_limits<std::int32_t>::max())
                return pexlet::ResultFailed;
            data = reinterpret_cast<const std::uint8_t *>(buf);
            size = static_cast<std::int32_t>(len);
        } else {
            if (!readWholeFile(buf, input))
                return pexlet::ResultFailed;
            data = input.bytes;
            size = input.size;
        }
        const TPCXImage::Layout layout = TPCXImage::ReadLayout(data, size);
        if (!layout.valid || !layout.supported)
            return pexlet::ResultFailed;

        // Both blocks are had before either handle is stored: a failure leaves the host's
        // variables as they were and frees what this call allocated. The pixels are decoded
        // straight into the host's block, which comes zero-filled.
        struct Held {
            HLOCAL block = nullptr;
            void *address = nullptr;
            ~Held() {
                if (address)
                    LocalUnlock(block);
                if (block)
                    LocalFree(block);
            }
            bool allocate(std::size_t bytes) {
                block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
                address = block ? LocalLock(block) : nullptr;
                return address != nullptr;
            }
            HLOCAL release() {
                LocalUnlock(block);
                address = nullptr;
                return std::exchange(block, nullptr);
            }
        } infoBlock, bitsBlock;
        if (!infoBlock.allocate(static_cast<std::size_t>(layout.infoSize)) ||
            !bitsBlock.allocate(static_cast<std::size_t>(layout.bitsSize)))
            return pexlet::ResultFailed;
        TPCXImage::DecodeInto(data, size, layout, static_cast<std::uint8_t *>(infoBlock.address),
                              static_cast<std::uint8_t *>(bitsBlock.address));
        *pHBInfo = infoBlock.release();
        *pHBm = bitsBlock.release();
        return pexlet::ResultOk;
    } catch (...) {
        return pexlet::ResultFailed;
    }
}
