// The binding's reader of the bitmap files a component hands out: any bytes as the block.

#include "haldex/ihaldexserver.h"
#include "haldex/taskalloc.h"
#include "platform/haldexbinding.h"

#include <QString>

#include <cstring>

namespace {

// Hands the fuzzer's bytes back from both LoadImage and GetExtensions, each time as a fresh
// taskAlloc block of exactly that length, so the binding's readers see them as a component's
// answer.
class BytesServer final : public haldex::IHaldexServer {
public:
    BytesServer(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    haldex::HRESULT QueryInterface(const haldex::Guid &, void **) override {
        return haldex::E_NOINTERFACE;
    }
    // The object lives on the stack for a single run, so no reference count is kept.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    haldex::HRESULT GetVersion(std::uint32_t *) override { return haldex::E_FAIL; }
    haldex::HRESULT ShowSettings(void *) override { return haldex::S_OK; }
    haldex::HRESULT GetExtensions(char **text) override {
        // Not zero-terminated on purpose: the reader must stop at the block's end.
        *text = static_cast<char *>(haldex::taskAlloc(m_size));
        if (m_size)
            std::memcpy(*text, m_data, m_size);
        return haldex::S_OK;
    }
    // Leaves height and width as they were; the block is the whole input, whether or not it holds
    // a bitmap header.
    haldex::HRESULT LoadImage(char *, std::int32_t *, std::int32_t *, std::int32_t,
                              std::uint8_t **image) override {
        *image = static_cast<std::uint8_t *>(haldex::taskAlloc(m_size));
        if (m_size)
            std::memcpy(*image, m_data, m_size);
        return haldex::S_OK;
    }
    haldex::HRESULT Setup() override { return haldex::S_OK; }
    haldex::HRESULT SaveImage(char *, const std::uint8_t *, std::int32_t, std::int32_t,
                              std::int32_t) override {
        return haldex::E_FAIL;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};

} // namespace

// Runs the bitmap reader and then the extension list reader over the same bytes; neither result is
// checked beyond being read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    BytesServer server(data, size);
    const velmora::LoadedImage li =
        velmora::loadImageViaComponent(&server, QStringLiteral("/fuzz"), 0, 0, false);
    // Reading the bottom-right pixel touches the far end of the image's pixel memory.
    if (li.ok && !li.image.isNull())
        (void)li.image.pixel(li.image.width() - 1, li.image.height() - 1);
    (void)velmora::componentExtensions(&server);
    return 0;
}
