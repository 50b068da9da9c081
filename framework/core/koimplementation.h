// Which class of the module an object is, for a copy that stores a member as the source holds
// it, past the target's setter (whose range check a loaded value may fail). A class that takes
// part derives from KOImplementationImpl<X> and ends its interface map with
// COM_INTERFACE_ENTRY_KO_IMPLEMENTATION(): the entry answers IKOImplementation without naming it,
// so that GetSupportedIIDs reports the map as before. The IID is the module's own; no type
// library describes it.
#pragma once

#include "atl/comptr.h"
#include "platform/types.h"

PLATFORM_INTERFACE_IID(IKOImplementation, "E5AD5DFB-C144-4157-BC75-C4B4F2FB15F9");
struct IKOImplementation : IUnknown {
    // One address per class of the module, and the object of that class behind this interface.
    virtual const void* STDMETHODCALLTYPE ImplementationKey() = 0;
    virtual void* STDMETHODCALLTYPE Implementation() = 0;
};

template <class X>
class KOImplementationImpl : public IKOImplementation {
public:
    static constexpr char kKey = 0;

    const void* STDMETHODCALLTYPE ImplementationKey() override { return &kKey; }
    void* STDMETHODCALLTYPE Implementation() override { return static_cast<X*>(this); }

protected:
    ~KOImplementationImpl() = default;
};

// The object of class X behind p, or NULL when p is no object of X; hold keeps it alive.
template <class X>
X* KOImplementationOf(IUnknown* p, ::ATL::CComPtr<IKOImplementation>& hold) {
    hold.Release();
    if (!p || FAILED(p->QueryInterface(IID_IKOImplementation, reinterpret_cast<void**>(&hold))) || !hold ||
        hold->ImplementationKey() != &KOImplementationImpl<X>::kKey) {
        hold.Release();
        return nullptr;
    }
    return static_cast<X*>(hold->Implementation());
}

// The interface map entry, after the listed ones.
#define COM_INTERFACE_ENTRY_KO_IMPLEMENTATION()                                                   \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, nullptr, nullptr,                                      \
     [](void* p, REFIID riid, void** ppv) -> HRESULT {                                             \
         if (riid != IID_IKOImplementation) return E_NOINTERFACE;                                  \
         IKOImplementation* face = static_cast<IKOImplementation*>(static_cast<_ComMapClass*>(p)); \
         face->AddRef();                                                                           \
         *ppv = face;                                                                              \
         return S_OK;                                                                              \
     }},
