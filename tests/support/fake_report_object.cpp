/*
 * Implements a reference-counted report object by hand, together with the class factory that
 * creates it for COM. One member table serves the accessors, the copy and the exchange with a DOM
 * element. Clone fills a fresh object through CopyTo, while CopyTo and Equals reach the other side
 * through its interface, so that side may be another implementation. Both classes start with a
 * reference count of zero, so a new object must go straight into a smart pointer. Two process-wide
 * counters let tests see objects left alive and clones made.
 */
#include "fake_report_object.h"

#include <atomic>
#include <cwchar>
#include <iterator>

#include "atl/combstr.h"
#include "classname.h"
#include "isxmlserializableimpl.h"
#include "kobstr_x.h"
#include "member_table.h"
#include "platform/com.h"
#include "sax_handler_impl.h"

namespace {

// Raised in the constructor and lowered in the destructor, so it covers objects made by
// MakeFakeReportObject, Clone and the factory alike.
std::atomic<LONG> g_alive{0};
// Goes up only after the copy in Clone has succeeded and is not reset, so a test should compare
// the values before and after.
std::atomic<LONG> g_clones{0};

struct FakeReportObjectData {
    ATL::CComBSTR m_Name;
    LONG m_Left = 0;
    LONG m_Top = 0;
    LONG m_Width = 0;
    LONG m_Height = 0;
};

// Written by hand rather than over the module's class templates, so that it needs no ATL
// module or type library in the test program.
class CFakeReportObject final : public ITVOReportObject,
                                public ISPersistXml,
                                public IVOXmlSerializeImpl<CFakeReportObject>,
                                public IVOSAXEventHandlerImpl<CFakeReportObject>,
                                public FakeReportObjectData {
public:
    DECLARE_KO_CLASS_NAME(FakeReportObject)

    // The members as child elements on both paths, with their accessors; a copy goes through
    // the target's setters in this order.
    BEGIN_KO_MEMBERS(CFakeReportObject, ITVOReportObject)
        KO_STRING(Name, L"Name")
        KO_LONG(Left, LONG, L"Left")
        KO_LONG(Top, LONG, L"Top")
        KO_LONG(Width, LONG, L"Width")
        KO_LONG(Height, LONG, L"Height")
    END_KO_MEMBERS()

    CFakeReportObject() { ++g_alive; }
    ~CFakeReportObject() { --g_alive; }
    CFakeReportObject(const CFakeReportObject&) = delete;
    CFakeReportObject& operator=(const CFakeReportObject&) = delete;

    // ---- IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Several bases derive from IUnknown, so the cast must name one of them. IUnknown has to
        // give this same pointer on every call, because SameObject compares against it.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITVOReportObject)
            *out = static_cast<ITVOReportObject*>(this);
        else if (riid == IID_ISPersistXml)
            *out = static_cast<ISPersistXml*>(this);
        else if (riid == IID_IVOXmlSerialize)
            *out = static_cast<IVOXmlSerialize*>(this);
        else if (riid == IID_IVOSAXEventHandler)
            *out = static_cast<IVOSAXEventHandler*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        // The new count is kept in a local because m_refs no longer exists after the delete.
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    // ---- IDispatch: no type information
    STDMETHOD(GetTypeInfoCount)(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // ---- ITVOReportObject
    STDMETHOD(Clone)(VARIANT_BOOL deep, ITVOReportObject** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The smart pointer takes the count from 0 to 1. If CopyTo fails, its release destroys the
        // half-filled clone and the caller's pointer stays null.
        ATL::CComPtr<ITVOReportObject> clone(new CFakeReportObject());
        HRESULT hr = CopyTo(clone, deep);
        if (FAILED(hr)) return hr;
        ++g_clones;
        *out = clone.Detach();
        return S_OK;
    }
    STDMETHOD(CopyTo)(ITVOReportObject* target, VARIANT_BOOL deep) override {
        if (!target) return E_POINTER;
        // A copy onto itself ends here, before any setter runs.
        if (SameObject(target)) return S_OK;
        return KOCopyOrCompareMembers(*this, target, deep, nullptr, KOCopyMode, KO_HERE);
    }
    // Through the other's getters, the four numbers read before they are compared; names
    // compare case-sensitively, NULL equal to empty. A failure answers unequal.
    STDMETHOD(Equals)(ITVOReportObject* other, VARIANT_BOOL* equal) override {
        // The answer is set to unequal before anything can fail, so the early returns below need
        // not touch it.
        if (!equal) return E_POINTER;
        *equal = VARIANT_FALSE;
        if (!other) return E_POINTER;
        if (SameObject(other)) {
            *equal = VARIANT_TRUE;
            return S_OK;
        }
        ATL::CComBSTR name;
        HRESULT hr = other->get_Name(&name);
        if (FAILED(hr)) return hr;
        // A different name is a valid answer, not an error: S_OK with VARIANT_FALSE, and the
        // number getters are not called.
        if (!CompareBstr(m_Name, name, caseSensitive)) return S_OK;
        const LONG mine[] = {m_Left, m_Top, m_Width, m_Height};
        LONG theirs[4] = {};
        // The getters fill theirs in the same order as mine. The chain stops at the first failure,
        // with hr holding that getter's code.
        if (FAILED(hr = other->get_Left(&theirs[0])) || FAILED(hr = other->get_Top(&theirs[1])) ||
            FAILED(hr = other->get_Width(&theirs[2])) || FAILED(hr = other->get_Height(&theirs[3])))
            return hr;
        // For example, 10, 20, 30, 40 against 10, 20, 30, 41 differs at i = 3 and returns with the
        // answer still VARIANT_FALSE.
        for (int i = 0; i < 4; ++i)
            if (mine[i] != theirs[i]) return S_OK;
        *equal = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(get_ClassName)(BSTR* out) override { return KOGetXmlClassName<CFakeReportObject>(out); }

    STDMETHOD(get_SectionCode)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_SectionCode)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Kind)(VoReportObjectKindEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_Kind)(VoReportObjectKindEnum) override { return E_NOTIMPL; }
    // The getters that go through NoObject also clear the caller's pointer, so a caller that
    // ignores E_NOTIMPL finds null there and no stale value.
    STDMETHOD(get_Format)(ITVOObjectFormat** out) override { return NoObject(out); }
    STDMETHOD(put_Format)(ITVOObjectFormat*) override { return E_NOTIMPL; }
    STDMETHOD(get_Border)(ITVOBorder** out) override { return NoObject(out); }
    STDMETHOD(put_Border)(ITVOBorder*) override { return E_NOTIMPL; }
    STDMETHOD(get_SectionName)(BSTR* out) override { return NoObject(out); }
    STDMETHOD(put_SectionName)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_LinkedURI)(BSTR* out) override { return NoObject(out); }
    STDMETHOD(put_LinkedURI)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_ReportPartBookmark)(ITVOReportPartBookmark** out) override { return NoObject(out); }
    STDMETHOD(put_ReportPartBookmark)(ITVOReportPartBookmark*) override { return E_NOTIMPL; }
    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

    // ---- ISPersistXml (GetClassName serves IVOXmlSerialize as well)
    STDMETHOD(GetSupportedIIDs)(ULONG* count, IID** iids) override {
        if (!count || !iids) return E_POINTER;
        // These are the interfaces QueryInterface answers, apart from IUnknown. An interface added
        // there belongs here too.
        static const IID kAnswered[] = {IID_ITVOReportObject, IID_IDispatch, IID_ISPersistXml, IID_IVOXmlSerialize,
                                        IID_IVOSAXEventHandler};
        *count = 0;
        *iids = static_cast<IID*>(CoTaskMemAlloc(sizeof kAnswered));
        // The count is still 0 here, so a failed allocation leaves an empty list. On success the
        // caller owns the array and frees it with CoTaskMemFree.
        if (!*iids) return E_OUTOFMEMORY;
        for (size_t i = 0; i < std::size(kAnswered); ++i) (*iids)[i] = kAnswered[i];
        *count = ULONG(std::size(kAnswered));
        return S_OK;
    }
    STDMETHOD(GetClassName)(BSTR* out) override { return KOGetXmlClassName<CFakeReportObject>(out); }
    // The BOOL is ignored; saving and loading differ only in the flag given to Exchange.
    STDMETHOD(Save)(IUnknown* node, BOOL, PersistenceContext* context) override {
        return Exchange(node, false, context);
    }
    STDMETHOD(Load)(IUnknown* node, PersistenceContext* context) override { return Exchange(node, true, context); }
    STDMETHOD(GetOptions)(ULONG* options) override {
        if (options) *options = 1;
        return S_OK;
    }

private:
    template <class T>
    static HRESULT NoObject(T** out) {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    // Two interface pointers of one object can differ in address, so the other's IUnknown is
    // compared instead. An object that refuses IUnknown counts as a different one. The argument
    // must not be null, which the callers check first.
    bool SameObject(IUnknown* other) {
        ATL::CComPtr<IUnknown> identity;
        if (FAILED(other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return false;
        return identity.p == static_cast<IUnknown*>(static_cast<ITVOReportObject*>(this));
    }

    // Works on DOM elements only: a null node, or one that does not answer IXMLDOMElement, gives
    // E_INVALIDARG before any member is touched.
    HRESULT Exchange(IUnknown* node, bool load, PersistenceContext* context) {
        return KOGuardPersistence([&]() -> HRESULT {
            ATL::CComPtr<IXMLDOMElement> element;
            if (!node || FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))))
                return E_INVALIDARG;
            KOExchangeMembers(*this, element.p, load, context);
            return S_OK;
        });
    }

    // Without a holder, a passing AddRef and Release, such as the identity query in SameObject,
    // would go 0, 1, 0 and delete the object.
    std::atomic<ULONG> m_refs{0};
};

class CFakeReportObjectFactory final : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // With the local holder the count goes to 1, a successful query makes it 2, and the
        // holder's release leaves the caller's 1. If riid is not supported, that release destroys
        // the object.
        ATL::CComPtr<ITVOReportObject> object(new CFakeReportObject());
        return object->QueryInterface(riid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> m_refs{0};
};

}  // namespace

ATL::CComPtr<ITVOReportObject> MakeFakeReportObject(const wchar_t* name, LONG left, LONG top, LONG width,
                                                    LONG height) {
    ATL::CComPtr<ITVOReportObject> object(new CFakeReportObject());
    // With no name given the setter is skipped, so the member keeps its initial NULL.
    if (name) object->put_Name(ATL::CComBSTR(name));
    object->put_Left(left);
    object->put_Top(top);
    object->put_Width(width);
    object->put_Height(height);
    return object;
}

LONG FakeReportObjectsAlive() { return g_alive.load(); }
LONG FakeReportObjectClones() { return g_clones.load(); }

FakeReportObjectClass::FakeReportObjectClass() {
    ATL::CComPtr<IClassFactory> factory(new CFakeReportObjectFactory());
    // A cookie of 0 means not registered. Registered() reports that to the test, and the
    // destructor then has nothing to revoke.
    if (FAILED(CoRegisterClassObject(CLSID_FakeReportObject, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &m_cookie)))
        m_cookie = 0;
}

FakeReportObjectClass::~FakeReportObjectClass() {
    if (m_cookie) CoRevokeClassObject(m_cookie);
}
