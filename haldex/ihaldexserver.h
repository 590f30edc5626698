#pragma once

// The image component's interface, shared by the program and the component module.
// Reference counted like a COM object; methods return HRESULT-style 32-bit codes.

#include <cstdint>

namespace haldex {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
};
inline bool operator==(const Guid &a, const Guid &b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

// One identifier is both the class and the interface id.
constexpr Guid CLSID_HaldexServer = {
    0x6c1f3a52, 0x9d04, 0x4e7b, {0x8a, 0x31, 0x5e, 0x2b, 0x90, 0xc4, 0x17, 0xd8}};
constexpr Guid IID_IHaldexServer = CLSID_HaldexServer;

// Version word: bits 31-28 major, 27-24 minor, 23-16 release, 15-0 build.
constexpr std::uint32_t makeVersion(unsigned major, unsigned minor, unsigned release,
                                    unsigned build) {
    return (std::uint32_t(major & 0xF) << 28) | (std::uint32_t(minor & 0xF) << 24) |
           (std::uint32_t(release & 0xFF) << 16) | std::uint32_t(build & 0xFFFF);
}
constexpr unsigned versionMajor(std::uint32_t v) {
    return v >> 28;
}
constexpr unsigned versionMinor(std::uint32_t v) {
    return (v >> 24) & 0xF;
}
constexpr unsigned versionRelease(std::uint32_t v) {
    return (v >> 16) & 0xFF;
}
constexpr unsigned versionBuild(std::uint32_t v) {
    return v & 0xFFFF;
}

class IHaldexServer {
public:
    // IUnknown
    virtual HRESULT QueryInterface(const Guid &iid, void **object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    // Slot order of the interface.
    virtual HRESULT GetVersion(std::uint32_t *version) = 0;
    // ownerWindow: the QWidget the dialog belongs to, or null. Shows nothing in a program
    // without a widget application.
    virtual HRESULT ShowSettings(void *ownerWindow) = 0;
    // Zero-terminated, comma-separated extensions with their dot (".bmp,.jpg"); a task block.
    virtual HRESULT GetExtensions(char **text) = 0;
    // path: zero-terminated UTF-8 of any length. On entry height/width give the display area;
    // a non-zero fit reduces the picture into it (never enlarges). On success *image is one
    // complete BMP file in a task block and height/width hold the image's own size.
    virtual HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width,
                              std::int32_t fit, std::uint8_t **image) = 0;
    virtual HRESULT Setup() = 0;
    // format 0 = BMP, 1 = JPEG; quality 1-99 in the low 16 bits.
    virtual HRESULT SaveImage(char *path, const std::uint8_t *bitmapFile, std::int32_t length,
                              std::int32_t format, std::int32_t quality) = 0;

protected:
    ~IHaldexServer() = default;
};

// A later interface of the same server, reached with QueryInterface: the load that also says
// how the picture was decoded. A component that answers E_NOINTERFACE is used through
// IHaldexServer alone, and its pictures count as whole.
constexpr Guid IID_IHaldexServer2 = {
    0x6c1f3a53, 0x9d04, 0x4e7b, {0x8a, 0x31, 0x5e, 0x2b, 0x90, 0xc4, 0x17, 0xd8}};

// Bits of the state a load reports.
constexpr std::uint32_t kLoadDamaged = 1;  // the file ended early or held faults: the picture
                                           // shows what could be decoded, the rest filled in
constexpr std::uint32_t kLoadTooLarge = 2; // a failed load only: the picture is larger than
                                           // the component decodes (in pixels, or more memory
                                           // than it may take); height/width hold the size
                                           // the file declares

class IHaldexServer2 : public IHaldexServer {
public:
    // As LoadImage; on success *state holds the kLoad... bits (0: a whole picture). On failure
    // it is kLoadTooLarge when the picture was refused for its size, else 0.
    virtual HRESULT LoadImageWithState(char *path, std::int32_t *height, std::int32_t *width,
                                       std::int32_t fit, std::uint8_t **image,
                                       std::uint32_t *state) = 0;

protected:
    ~IHaldexServer2() = default;
};

// A later interface still, reached with QueryInterface: a picture's size without its pixels.
constexpr Guid IID_IHaldexServer3 = {
    0x6c1f3a54, 0x9d04, 0x4e7b, {0x8a, 0x31, 0x5e, 0x2b, 0x90, 0xc4, 0x17, 0xd8}};

class IHaldexServer3 : public IHaldexServer2 {
public:
    // The picture's own size (as LoadImage reports it: turned as it is viewed), read from the
    // file's header where its format gives it, else by decoding it. Nothing is handed out.
    virtual HRESULT GetImageSize(char *path, std::int32_t *height, std::int32_t *width) = 0;

protected:
    ~IHaldexServer3() = default;
};

// The one export of a component module.
extern "C" using HaldexCreateInstanceFn =
    HRESULT(*)(const Guid *clsid, const Guid *iid, void **object);
constexpr const char *kCreateInstanceSymbol = "HaldexCreateInstance";

} // namespace haldex
