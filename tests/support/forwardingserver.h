#pragma once

#include "haldex/ihaldexserver.h"

namespace velmora::test {

// An image component that hands every call to another one: a test derives from it to stand in
// front of the real component and watch or hold its loads (override LoadImage). Lives in the
// test, so counting references does nothing.
class ForwardingServer : public haldex::IHaldexServer {
public:
    explicit ForwardingServer(haldex::IHaldexServer *inner) : m_inner(inner) {}

    haldex::HRESULT QueryInterface(const haldex::Guid &iid, void **object) override {
        return m_inner->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    haldex::HRESULT GetVersion(std::uint32_t *version) override {
        return m_inner->GetVersion(version);
    }
    haldex::HRESULT ShowSettings(void *owner) override { return m_inner->ShowSettings(owner); }
    haldex::HRESULT GetExtensions(char **text) override { return m_inner->GetExtensions(text); }
    haldex::HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width,
                              std::int32_t fit, std::uint8_t **image) override {
        return m_inner->LoadImage(path, height, width, fit, image);
    }
    haldex::HRESULT Setup() override { return m_inner->Setup(); }
    haldex::HRESULT SaveImage(char *path, const std::uint8_t *bitmap, std::int32_t length,
                              std::int32_t format, std::int32_t quality) override {
        return m_inner->SaveImage(path, bitmap, length, format, quality);
    }

protected:
    haldex::IHaldexServer *m_inner;
};

} // namespace velmora::test
