/*
 * Creates in-process COM objects by ProgID, but only for names that begin with a prefix fixed when
 * the factory is made. CreatePersistObjectFactory hands out the factory; its CreateObject checks
 * the text, finds the class in the registry and instantiates it. Running out of memory for strings
 * or the factory becomes E_OUTOFMEMORY, so that std::bad_alloc does not cross the COM boundary.
 */
#include <atomic>
#include <cwchar>
#include <new>
#include <string>

#include "persist/persistcontext.h"
#include "platform/com.h"
#include "platform/oleauto.h"

namespace {

// A ProgID holds letters, digits, points and underscores only; anything else (a backslash above
// all) could lead the registry lookup elsewhere.
bool is_progid_text(const wchar_t* s) {
    for (; *s; ++s) {
        wchar_t c = *s;
        bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' ||
                  c == L'_';
        if (!ok) return false;
    }
    return true;
}

class Factory final : public PersistObjectFactory {
public:
    explicit Factory(std::wstring prefix) : prefix_(std::move(prefix)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_PersistObjectFactory) {
            *ppv = static_cast<PersistObjectFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ no longer exists after delete this.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP CreateObject(BSTR typeName, BSTR version, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!typeName || !*typeName) return E_INVALIDARG;
        // The prefix comparison is case-sensitive, and an empty prefix admits every name. The
        // version is checked too, as it becomes part of the ProgID.
        if (std::wcsncmp(typeName, prefix_.c_str(), prefix_.size()) != 0 || !is_progid_text(typeName) ||
            (version && !is_progid_text(version)))
            return CLASS_E_CLASSNOTAVAILABLE;
        try {
            CLSID clsid{};
            bool found = false;
            // For "A.B" with version "2", "A.B.2" is tried first, then "A.B" if that lookup fails.
            // A null or empty version goes straight to "A.B".
            if (version && *version) {
                std::wstring versioned = std::wstring(typeName) + L"." + version;
                found = SUCCEEDED(CLSIDFromProgID(versioned.c_str(), &clsid));
            }
            if (!found) found = SUCCEEDED(CLSIDFromProgID(typeName, &clsid));
            if (!found) return CLASS_E_CLASSNOTAVAILABLE;
            return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    ~Factory() = default;

    // Starts at 1, the reference that CreatePersistObjectFactory passes to its caller without a
    // further AddRef.
    std::atomic<ULONG> refs_{1};
    const std::wstring prefix_;
};

}  // namespace

STDAPI CreatePersistObjectFactory(LPCOLESTR prefix, PersistObjectFactory** factory) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    try {
        *factory = new Factory(prefix ? prefix : kPersistDefaultClassPrefix);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
