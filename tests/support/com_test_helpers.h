// Small checks on COM objects that the model's tests share.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>

#include "atl/atl.h"
#include "extendederror/extendederror.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/unknown_impl.h"

namespace com_test {

// Owns a BSTR that a call handed out.
inline ATL::CComBSTR TakeBstr(BSTR b) {
    ATL::CComBSTR s;
    s.Attach(b);
    return s;
}

// Whether two pointers are faces of one object (two NULLs are).
inline bool SameObject(IUnknown* a, IUnknown* b) {
    ATL::CComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
    if (b) b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
    return ua == ub;
}

// Whether a's Equals finds b equal; the call itself must succeed.
template <class I>
bool Equal(I* a, I* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// A compare with no object to compare with, or with no place for its answer, is refused.
template <class P, class Q>
void ExpectCompareRefusesNull(const P& object, const Q& other) {
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(object->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(object->Equals(other, nullptr), E_POINTER);
}

// The name an object's class answers.
template <class P>
void ExpectClassName(const P& object, const wchar_t* expected) {
    ATL::CComBSTR name;
    EXPECT_EQ(object->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, expected);
}

// The object's error information covers its own interface and none of the others named.
inline void ExpectErrorInfoOnlyFor(IUnknown* object, REFIID own, std::initializer_list<const IID*> others) {
    ATL::CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(own), S_OK);
    for (const IID* other : others) EXPECT_EQ(support->InterfaceSupportsErrorInfo(*other), S_FALSE);
}

// A collection's Count; the call must succeed.
template <class C>
LONG CountOf(C* collection) {
    LONG n = -1;
    EXPECT_EQ(collection->get_Count(&n), S_OK);
    return n;
}

template <class C, class I>
I* ItemTypeOf(HRESULT (STDMETHODCALLTYPE C::*)(LONG, I**));

// A collection's item at a 0-based position, through its Item get; the call must succeed.
template <class C>
auto ItemOf(C* collection, LONG position) {
    using Item = std::remove_pointer_t<decltype(ItemTypeOf(&C::get_Item))>;
    ATL::CComPtr<Item> item;
    EXPECT_EQ(collection->get_Item(position, &item), S_OK);
    return item;
}
template <class C>
LONG CountOf(const ATL::CComPtr<C>& collection) {
    return CountOf(collection.p);
}
template <class C>
auto ItemOf(const ATL::CComPtr<C>& collection, LONG position) {
    return ItemOf(collection.p, position);
}

// What the thread's error information says (taken off the thread); the file, line and inner
// error where it is the extended error object.
struct ErrorReport {
    bool present = false;
    HRESULT hr = S_OK;
    std::wstring description, file;
    LONG line = 0;
    bool hasInner = false;

    // The file's name without directory and extension.
    std::wstring FileTitle() const {
        std::wstring title = file.substr(file.find_last_of(L"/\\") + 1);
        return title.substr(0, title.find(L'.'));
    }
};

inline ErrorReport TakeErrorReport() {
    ErrorReport r;
    ATL::CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return r;
    r.present = true;
    ATL::CComBSTR description;
    info->GetDescription(&description);
    if (description) r.description.assign(description, description.Length());
    ATL::CComPtr<IExtendedErrorInfo> extended;
    if (SUCCEEDED(info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&extended)))) {
        extended->get_HResult(&r.hr);
        ATL::CComBSTR file;
        extended->get_File(&file);
        if (file) r.file.assign(file, file.Length());
        extended->get_Line(&r.line);
        ATL::CComPtr<IExtendedErrorInfo> inner;
        extended->get_InnerError(&inner);
        r.hasInner = inner != nullptr;
    }
    return r;
}

// The class object of the extended error object, made from the library directly, for tests that
// read the file and line of error information (they link extendederror).
class ExtendedErrorClassObject : public IClassFactory {
public:
    using Interfaces = InterfaceList<IClassFactory>;

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateExtendedErrorInfoObject(riid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

protected:
    ~ExtendedErrorClassObject() = default;
};

inline ATL::CComPtr<IClassFactory> NewExtendedErrorClassObject() {
    ATL::CComPtr<IClassFactory> classObject;
    classObject.Attach(new UnknownImpl<ExtendedErrorClassObject>());
    return classObject;
}

// Puts the extended error object's class in place for COM until Revoke (or the end of its life),
// so that error information carries file and line.
class ExtendedErrorClassRegistration {
public:
    ExtendedErrorClassRegistration() = default;
    ExtendedErrorClassRegistration(const ExtendedErrorClassRegistration&) = delete;
    ExtendedErrorClassRegistration& operator=(const ExtendedErrorClassRegistration&) = delete;
    ~ExtendedErrorClassRegistration() { Revoke(); }

    HRESULT Register() {
        return CoRegisterClassObject(CLSID_ExtendedErrorInfo, NewExtendedErrorClassObject(), CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &m_cookie);
    }
    void Revoke() {
        if (m_cookie) CoRevokeClassObject(m_cookie);
        m_cookie = 0;
    }

private:
    DWORD m_cookie = 0;
};

// A test's own implementation of a class interface I starts here: IDispatch and the four
// members every class interface carries answer E_NOTIMPL (GetTypeInfoCount answers 0).
template <class I>
class ForeignObjectStub : public I {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Clone)(VARIANT_BOOL, I**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(I*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(I*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }

protected:
    ~ForeignObjectStub() = default;
};

}  // namespace com_test
