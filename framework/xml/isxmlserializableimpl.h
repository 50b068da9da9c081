// The DOM persistence faces of every class: ISXmlSerializableImpl<T> gives ISPersistXml, and
// ISPersistXmlContentReferenceImpl<T, I> gives the content comparison and cloning that a
// context uses for content references.
//
// T provides:
// - its interface map (BEGIN_COM_MAP), whose IIDs GetSupportedIIDs lists in map order;
// - static const wchar_t* GetXmlClassName(), the class name "VireoRuvozov.<coclass>"
//   (DECLARE_KO_CLASS_NAME);
// - member rows (member_table.h), or
//   ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context), which saves
//   (load false) or loads the members with the helpers of this directory and raises its failures
//   (an HRESULT answer is taken as well). Saving starts with
//   WriteVersionAttribute(element, context, kCurrentVersion).
// For ISPersistXmlContentReferenceImpl, I (the class interface, or the shared base interface)
// has Clone(VARIANT_BOOL, I**) and Equals(I*, VARIANT_BOOL*).
//
// Save and Load answer the HRESULT of a failure and set no error information. A node that is
// not an element answers E_INVALIDARG and leaves the object untouched.
#pragma once

#include <type_traits>

#include "atl/objroot.h"
#include "classname.h"
#include "ko_error_x.h"
#include "member_table.h"
#include "platform/internal/block_arena.h"
#include "platform/internal/xmldom_direct.h"
#include "xml_dom_objects.h"

namespace _xml_util {

namespace detail {

// The node as an element: NULL for a NULL node or one that is none; other query failures raised.
inline ATL::CComPtr<IXMLDOMElement> NodeAsElement(IUnknown* node) {
    ATL::CComPtr<IXMLDOMElement> element;
    if (!node) return element;
    HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    if (hr == E_NOINTERFACE) return ATL::CComPtr<IXMLDOMElement>();
    CheckResult(hr);
    return element;
}

// The node as an element for the call: our own DOM lends its element without a reference,
// another's is queried into held.
inline IXMLDOMElement* ElementOf(IUnknown* node, ATL::CComPtr<IXMLDOMElement>& held) {
    IXMLDOMElement* element = nullptr;
    if (XmlDomElementOf(node, &element) != E_NOINTERFACE) return element;
    held = NodeAsElement(node);
    return held;
}

// A class without an ExchangeXml of its own exchanges its member rows (member_table.h).
template <class T>
void Exchange(T* object, IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if constexpr (!requires { object->ExchangeXml(element, load, context); }) {
        KOExchangeMembers(*object, element, load, context);
    } else if constexpr (std::is_same_v<decltype(object->ExchangeXml(element, load, context)), HRESULT>) {
        CheckResult(object->ExchangeXml(element, load, context));
    } else {
        object->ExchangeXml(element, load, context);
    }
}

}  // namespace detail

template <class T>
class ISXmlSerializableImpl : public ISPersistXml {
public:
    STDMETHOD(GetSupportedIIDs)(ULONG* pCount, IID** ppIIDs) override {
        if (!pCount || !ppIIDs) return E_POINTER;
        *pCount = 0;
        *ppIIDs = nullptr;
        const ATL::_ATL_INTMAP_ENTRY* entries = T::_GetEntries();
        ULONG n = 0;
        for (const ATL::_ATL_INTMAP_ENTRY* e = entries; e->piid || e->pCast || e->pFunc; ++e)
            if (e->piid) ++n;
        if (n == 0) return S_OK;
        IID* iids = static_cast<IID*>(CoTaskMemAlloc(sizeof(IID) * n));
        if (!iids) return E_OUTOFMEMORY;
        ULONG i = 0;
        for (const ATL::_ATL_INTMAP_ENTRY* e = entries; e->piid || e->pCast || e->pFunc; ++e)
            if (e->piid) iids[i++] = *e->piid;
        *pCount = n;
        *ppIIDs = iids;
        return S_OK;
    }

    STDMETHOD(GetClassName)(BSTR* pbsClassName) override {
        return KOGetXmlClassName<T>(pbsClassName);
    }

    STDMETHOD(Save)(IUnknown* pNode, BOOL /*bFlag*/, PersistenceContext* pContext) override {
        return KOGuardPersistence([&]() -> HRESULT {
            ATL::CComPtr<IXMLDOMElement> queried;
            IXMLDOMElement* const element = detail::ElementOf(pNode, queried);
            if (!element) return E_INVALIDARG;
            CXmlObjectInProgress saving(static_cast<ISPersistXml*>(this), CXmlObjectInProgress::Saving);
            detail::Exchange(static_cast<T*>(this), element, false, pContext);
            return S_OK;
        });
    }

    STDMETHOD(Load)(IUnknown* pNode, PersistenceContext* pContext) override {
        return KOGuardPersistence([&]() -> HRESULT {
            ATL::CComPtr<IXMLDOMElement> queried;
            IXMLDOMElement* const element = detail::ElementOf(pNode, queried);
            if (!element) return E_INVALIDARG;
            CXmlObjectInProgress loading(static_cast<ISPersistXml*>(this), CXmlObjectInProgress::Loading);
            // The objects and strings of a loaded tree live and go together: they are cut from an arena.
            ::platform::internal::ArenaScope arena;
            detail::Exchange(static_cast<T*>(this), element, true, pContext);
            return S_OK;
        });
    }

    STDMETHOD(GetOptions)(ULONG* pOptions) override {
        if (pOptions) *pOptions = 1;
        return S_OK;
    }

protected:
    ~ISXmlSerializableImpl() = default;
};

template <class T, class I>
class ISPersistXmlContentReferenceImpl : public ISPersistXmlContentReference {
public:
    // Same content when both objects, each asked in turn, find the other equal.
    STDMETHOD(IsSameContent)(IUnknown* pOther, VARIANT_BOOL* pvbSame) override {
        if (!pvbSame) return E_POINTER;
        *pvbSame = VARIANT_FALSE;
        if (!pOther) return E_INVALIDARG;
        ATL::CComPtr<I> other;
        if (FAILED(pOther->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&other))) || !other) return S_FALSE;
        I* self = static_cast<I*>(static_cast<T*>(this));
        VARIANT_BOOL equal = VARIANT_FALSE;
        HRESULT hr = self->Equals(other, &equal);
        if (FAILED(hr) || !equal) {
            *pvbSame = equal ? VARIANT_TRUE : VARIANT_FALSE;
            return hr;
        }
        equal = VARIANT_FALSE;
        hr = other->Equals(self, &equal);
        *pvbSame = equal ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }

    // A deep clone, as IUnknown.
    STDMETHOD(CloneContent)(IUnknown** ppClone) override {
        if (!ppClone) return E_POINTER;
        *ppClone = nullptr;
        I* self = static_cast<I*>(static_cast<T*>(this));
        ATL::CComPtr<I> clone;
        HRESULT hr = self->Clone(VARIANT_TRUE, &clone);
        if (FAILED(hr)) return hr;
        if (!clone) return E_POINTER;
        return clone->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
    }

    STDMETHOD(GetContentHash)(ULONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetContentSize)(ULONG*) override { return E_NOTIMPL; }
    STDMETHOD(CompareContent)(IUnknown*, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(CopyContentTo)(IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(ResetContent)() override { return E_NOTIMPL; }
    STDMETHOD(GetContentType)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetContentId)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(GetContentId)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(LockContent)() override { return E_NOTIMPL; }
    STDMETHOD(UnlockContent)() override { return E_NOTIMPL; }

protected:
    ~ISPersistXmlContentReferenceImpl() = default;
};

}  // namespace _xml_util
