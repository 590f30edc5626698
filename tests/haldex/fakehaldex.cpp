// A stand-in component for start-up tests: reports the version it was built with
// (FAKE_HALDEX_VERSION), or fails in its factory (FAKE_HALDEX_FAIL), or has no factory at
// all (FAKE_HALDEX_NO_FACTORY). Everything but GetVersion and Setup fails.

#include "haldex/ihaldexserver.h"

#include <atomic>

namespace {

// A server that knows only IHaldexServer; each factory call builds one object, which deletes
// itself when its reference count reaches zero.
class FakeServer final : public haldex::IHaldexServer {
public:
    // Answers only IHaldexServer's id; any other id clears *object and returns E_NOINTERFACE, and
    // a success adds the reference that the caller then owns.
    haldex::HRESULT QueryInterface(const haldex::Guid &iid, void **object) override {
        if (!object)
            return haldex::E_POINTER;
        if (!(iid == haldex::IID_IHaldexServer)) {
            *object = nullptr;
            return haldex::E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<haldex::IHaldexServer *>(this);
        return haldex::S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    // The decremented count is read once into left, so this object is not touched after delete.
    std::uint32_t Release() override {
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // The version word comes from the FAKE_HALDEX_VERSION macro, so modules built from this one
    // source report different versions.
    haldex::HRESULT GetVersion(std::uint32_t *version) override {
        if (!version)
            return haldex::E_POINTER;
        *version = FAKE_HALDEX_VERSION;
        return haldex::S_OK;
    }
    haldex::HRESULT ShowSettings(void *) override { return haldex::S_OK; }
    haldex::HRESULT GetExtensions(char **text) override {
        if (text)
            *text = nullptr;
        return haldex::E_FAIL;
    }
    haldex::HRESULT LoadImage(char *, std::int32_t *, std::int32_t *, std::int32_t,
                              std::uint8_t **image) override {
        if (image)
            *image = nullptr;
        return haldex::E_FAIL;
    }
    haldex::HRESULT Setup() override { return haldex::S_OK; }
    haldex::HRESULT SaveImage(char *, const std::uint8_t *, std::int32_t, std::int32_t,
                              std::int32_t) override {
        return haldex::E_FAIL;
    }

private:
    // Private, so the object can end only through Release.
    ~FakeServer() = default;
    // Starts at one: the reference held by whoever created the object.
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace

#ifndef FAKE_HALDEX_NO_FACTORY
// Exported with C linkage and default visibility so it can be found by name; *object is cleared
// first, so every failure leaves it null.
extern "C" __attribute__((visibility("default"))) haldex::HRESULT
HaldexCreateInstance(const haldex::Guid *clsid, const haldex::Guid *iid, void **object) {
    if (!object)
        return haldex::E_POINTER;
    *object = nullptr;
#ifdef FAKE_HALDEX_FAIL
    (void)clsid;
    (void)iid;
    return haldex::E_FAIL;
#else
    // A missing id, or any class but CLSID_HaldexServer, gets no object.
    if (!clsid || !iid || !(*clsid == haldex::CLSID_HaldexServer))
        return haldex::E_FAIL;
    auto *server = new FakeServer;
    // The query adds a reference for the caller, and the following Release drops the creator's. On
    // success this leaves the count at one; a failed query deletes the object.
    const haldex::HRESULT hr = server->QueryInterface(*iid, object);
    server->Release();
    return hr;
#endif
}
#else
// With FAKE_HALDEX_NO_FACTORY the module exports a symbol but not HaldexCreateInstance, so a
// loader looking for the factory finds none.
extern "C" __attribute__((visibility("default"))) int HaldexSomethingElse() {
    return 0;
}
#endif
