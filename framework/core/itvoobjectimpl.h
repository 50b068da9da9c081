// ITVOObject over an interface I of class X: every operation is handed to I's method of the
// same name, so generic code reaches the class's own Clone, CopyTo and Equals.
#pragma once

#include "itvoobject.h"

template <class X, class I>
class ITVOObjectImpl : public ITVOObject {
public:
    STDMETHOD(Clone)(VARIANT_BOOL deep, ITVOObject** out) override {
        I* clone = nullptr;
        HRESULT hr = Self()->Clone(deep, &clone);
        if (FAILED(hr)) return hr;
        if (clone) {
            hr = out ? clone->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(out)) : E_POINTER;
            clone->Release();
        }
        return hr;
    }

    // A target that lacks I reaches I's CopyTo as NULL, which answers E_POINTER.
    STDMETHOD(CopyTo)(ITVOObject* target, VARIANT_BOOL deep) override {
        I* p = AsI(target);
        HRESULT hr = Self()->CopyTo(p, deep);
        if (p) p->Release();
        return hr;
    }

    // An object of another class is not unequal but refused (E_POINTER), as NULL is.
    STDMETHOD(Equals)(ITVOObject* other, VARIANT_BOOL* equal) override {
        I* p = AsI(other);
        HRESULT hr = Self()->Equals(p, equal);
        if (p) p->Release();
        return hr;
    }

protected:
    ~ITVOObjectImpl() = default;

private:
    I* Self() { return static_cast<I*>(static_cast<X*>(this)); }
    static I* AsI(ITVOObject* p) {
        I* q = nullptr;
        if (p) p->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&q));
        return q;
    }
};
