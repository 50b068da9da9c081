// Clone, CopyTo, Equals and ClassName of a class interface I, over the class's CopyOrCompare.
// X is the class, Base its dispatch base (which derives from I), ObjectI the interface that
// ITVOObject forwards to (I unless the class has a shared base interface). A class is written as
//
//     class CKOBorder : public Cloneable<CKOBorder, IDispatchImpl<ITVOBorder, &IID_ITVOBorder, &LIBID_X>, ITVOBorder>,
//                       public CComObjectRootEx<CComMultiThreadModel>,
//                       public CComCoClass<CKOBorder, &CLSID_Border>,
//                       public CKOBorderData {
//     public:
//         DECLARE_KO_CLASS_NAME(Border)
//         DECLARE_GET_CONTROLLING_UNKNOWN()
//         DECLARE_KO_FREE_THREADED_MARSHALER()
//         BEGIN_COM_MAP(CKOBorder)
//             COM_INTERFACE_ENTRY(ITVOBorder)
//             COM_INTERFACE_ENTRY(IDispatch)
//             COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
//             COM_INTERFACE_ENTRY(ITVOObject)
//         END_COM_MAP()
//         ... accessors (accessors.h) and CopyOrCompare (copyorcompare.h)
//     };
#pragma once

#include <optional>

#include "atl/comobject.h"
#include "classname.h"
#include "cloneableutil.h"
#include "copyorcompare.h"
#include "isequalobject.h"
#include "itvoobjectimpl.h"
#include "ko_error_x.h"
#include "platform/internal/block_arena.h"

template <class X, class Base, class I, class ObjectI = I>
class Cloneable : public Base, public ITVOObjectImpl<X, ObjectI>, public CloneableUtil {
public:
    // A new object of this class, made as COM makes one (constructor and FinalConstruct) but
    // not through COM and never aggregated, filled by CopyTo. A failed copy destroys it.
    STDMETHOD(Clone)(VARIANT_BOOL deep, I** out) override {
        if (!out) return E_POINTER;
        KO_METHOD_BEGIN
        // A deep copy's objects and strings live and go together: they are cut from an arena.
        std::optional<::platform::internal::ArenaScope> arena;
        if (deep) arena.emplace();
        // The reference creation holds becomes the clone's: no other thread knows the object yet,
        // so it is not counted up again with an interlocked operation.
        ::ATL::CComObject<X>* created = nullptr;
        HRESULT hr = ::ATL::CComCreator<::ATL::CComObject<X>>::Construct(nullptr, &created, true);
        if (FAILED(hr)) return hr;
        I* clone = static_cast<I*>(created);
        hr = static_cast<I*>(Self())->CopyTo(clone, deep);  // the class interface's, identity test first
        if (FAILED(hr)) {
            clone->Release();
            return hr;
        }
        *out = clone;
        return hr;
        KO_METHOD_END
    }

    // Onto itself, through whichever of its interfaces, nothing is copied.
    STDMETHOD(CopyTo)(I* target, VARIANT_BOOL deep) override {
        KO_METHOD_BEGIN
        if (IsSelf(target)) return S_OK;
        return Self()->CopyOrCompare(target, deep, nullptr, KOCopyMode);
        KO_METHOD_END
    }

    STDMETHOD(Equals)(I* other, VARIANT_BOOL* equal) override {
        if (!equal) return E_POINTER;
        KO_METHOD_BEGIN
        if (IsSelf(other)) {
            *equal = VARIANT_TRUE;
            return S_OK;
        }
        return Self()->CopyOrCompare(other, VARIANT_TRUE, equal, KOCompareMode);
        KO_METHOD_END
    }

    STDMETHOD(get_ClassName)(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return KOGetXmlClassName<X>(out);
    }

    // Mode 0 copies this object into other, mode 1 compares them (copyorcompare.h).
    virtual HRESULT CopyOrCompare(I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) = 0;
    // The outer object while aggregated, otherwise this object's identity; no reference added.
    virtual IUnknown* GetControllingUnknown() = 0;

protected:
    ~Cloneable() = default;

private:
    X* Self() { return static_cast<X*>(this); }

    // Whether other names this object. Another object of this class, neither aggregated, is
    // another identity; otherwise COM identity decides.
    bool IsSelf(I* other) {
        I* self = static_cast<I*>(Self());
        if (other == self) return true;
        if (KOSameClass(self, other) && !Self()->m_pOuterUnknown && !static_cast<X*>(other)->m_pOuterUnknown)
            return false;
        return IsEqualObject(Self()->GetControllingUnknown(), other);
    }
};
