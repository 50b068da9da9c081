/*
 * Builds the BSTR set on demand, publishes it through one atomic pointer and frees it at unload.
 * Names() returns the published set without locking; when there is none, it builds one under
 * BuildLock, which TerminateXmlNames also takes. InitializeXmlNames merely runs that path early
 * and turns a bad_alloc into an HRESULT. References from Names() stay valid only until
 * TerminateXmlNames.
 */
#include "xml_names.h"

#include <atomic>
#include <mutex>
#include <new>

#include "area_kind.h"

namespace _xml_util {

namespace {

// Owns the BSTRs of one set; a failed allocation throws and releases what was made.
class NameSet {
public:
    // A constructor that throws never gets its destructor run, so the strings already made are
    // released here.
    NameSet() {
        try {
            build();
        } catch (...) {
            release();
            throw;
        }
    }
    NameSet(const NameSet&) = delete;
    NameSet& operator=(const NameSet&) = delete;
    ~NameSet() { release(); }

    const XmlNames& names() const noexcept { return names_; }

private:
    void build() {
        // Members not yet made must be NULL, because release() may run after any make() fails.
        names_ = XmlNames{};
        VariantInit(&names_.vosNamespace);
        VariantInit(&names_.nilTrue);
        names_.xsiType = make(L"xsi:type");
        names_.xsiNil = make(L"xsi:nil");
        names_.id = make(L"id");
        names_.contentId = make(L"content-id");
        names_.version = make(L"version");
        names_.defaultVersion = make(kDefaultVersion);
        names_.variantType = make(L"VariantType");
        names_.dateTime = make(L"dateTime");
        names_.dateFormat = make(L"%d-%u-%uT%u:%u:%u.%u");
        names_.encrAlgo = make(L"EncrAlgo");
        names_.encrAlgoValue = make(L"DV8-EncryptPasswordDB");
        names_.xmlnsVos = make(kAreaKindNamespaceAttribute);
        // The text is set before vt: if make() throws, the variant is still VT_EMPTY and
        // VariantClear frees nothing.
        names_.vosNamespace.bstrVal = make(kAreaKindNamespaceUri);
        names_.vosNamespace.vt = VT_BSTR;
        names_.nilTrue.bstrVal = make(L"true");
        names_.nilTrue.vt = VT_BSTR;

        static const wchar_t* const kPairs[5] = {L"vos:Report", L"vos:Page", L"vos:Group", L"vos:Details", L""};
        static const wchar_t* const kTypes[4] = {L"vos:Header", L"vos:Footer", L"vos:Details", L""};
        for (int i = 0; i < 5; ++i) names_.areaPairTexts[i] = make(kPairs[i]);
        for (int i = 0; i < 4; ++i) names_.areaTypeTexts[i] = make(kTypes[i]);
        // Same text as xmlnsVos but its own allocation, since release() frees each member
        // separately.
        names_.namespaceDeclarationName = make(kAreaKindNamespaceAttribute);
        names_.namespaceDeclarationValue = make(kAreaKindNamespaceUri);
    }

    static BSTR make(const wchar_t* text) {
        BSTR s = SysAllocString(text);
        if (!s) throw std::bad_alloc();
        return s;
    }

    // A BSTR added to XmlNames must be freed here too, or it leaks.
    void release() noexcept {
        BSTR* plain[] = {&names_.xsiType,       &names_.xsiNil,   &names_.id,          &names_.contentId,
                         &names_.version,       &names_.defaultVersion, &names_.variantType, &names_.dateTime,
                         &names_.dateFormat,    &names_.encrAlgo, &names_.encrAlgoValue, &names_.xmlnsVos,
                         &names_.namespaceDeclarationName, &names_.namespaceDeclarationValue};
        for (BSTR* s : plain) {
            SysFreeString(*s);
            *s = nullptr;
        }
        for (BSTR& s : names_.areaPairTexts) {
            SysFreeString(s);
            s = nullptr;
        }
        for (BSTR& s : names_.areaTypeTexts) {
            SysFreeString(s);
            s = nullptr;
        }
        VariantClear(&names_.vosNamespace);
        VariantClear(&names_.nilTrue);
    }

    XmlNames names_{};
};

std::atomic<NameSet*> g_names{nullptr};

// Made on first call, so start-up code in another translation unit can lock it regardless of
// initialization order.
std::mutex& BuildLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

const XmlNames& Names() {
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished strings.
    if (NameSet* set = g_names.load(std::memory_order_acquire)) return set->names();
    std::lock_guard<std::mutex> guard(BuildLock());
    // Checked again, as another thread may have built the set during the wait for the lock.
    NameSet* set = g_names.load(std::memory_order_relaxed);
    if (!set) {
        // If this throws, g_names stays NULL and the next call tries again.
        set = new NameSet();
        g_names.store(set, std::memory_order_release);
    }
    return set->names();
}

HRESULT InitializeXmlNames() noexcept {
    try {
        Names();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void TerminateXmlNames() noexcept {
    std::lock_guard<std::mutex> guard(BuildLock());
    // Leaves NULL behind, so a repeated call deletes nothing.
    delete g_names.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace _xml_util
