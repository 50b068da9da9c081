/*
 * Tests the IDispatch support that IDispatchImpl draws from a type library: fetching type
 * information, turning names into ids and invoking members by id. The same small object is built
 * for library version 1 and for a version 9 that does not load, so the working path and the error
 * path run through the same class code. Type information is kept in a holder shared by the objects
 * of a class and emptied by the module's Term. The loading test therefore clears what earlier
 * tests left there before it counts on a fresh start.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "atl_test_objects.h"
#include "atltest.h"

namespace {

// The major version goes into the IDispatchImpl base, so the two versions are unrelated classes
// and a failed load of one does not disturb the other.
template <WORD major>
class CGaugeT : public IDispatchImpl<IAtlGauge, &IID_IAtlGauge, &LIBID_AtlTestLib, major, 0>,
                public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CGaugeT<major>, &CLSID_Gauge> {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CGaugeT)
        COM_INTERFACE_ENTRY(IAtlGauge)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(get_Level)(LONG* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = m_level;
        return S_OK;
    }
    STDMETHOD(put_Level)(LONG v) override {
        m_level = v;
        return S_OK;
    }
    STDMETHOD(Add)(LONG by, LONG times, LONG* pResult) override {
        if (!pResult) return E_POINTER;
        m_level += by * times;
        *pResult = m_level;
        return S_OK;
    }
    // The temporary frees its own string at the end of the statement; the caller receives a
    // separate copy and must free it.
    STDMETHOD(get_Label)(BSTR* pVal) override { return CComBSTR(L"gauge").CopyTo(pVal); }

    LONG m_level = 0;
};
using CGauge = CGaugeT<1>;
using CGaugeOfAMissingVersion = CGaugeT<9>;

HRESULT InvokeWith(IDispatch* d, DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result) {
    // These are plain bitwise copies of the VARIANT part, so strings and objects still belong to
    // args, which lives until the call returns. Nothing in raw may be cleared. Example: {2, 10} is
    // passed as {10, 2}.
    std::vector<VARIANT> raw(args.rbegin(), args.rend());  // arguments go last first
    // A property put must mark its new value as a named argument with this id; other calls pass no
    // named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{raw.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr, UINT(raw.size()),
                  flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return d->Invoke(id, IID_NULL, 0, flags, &dp, result, nullptr, nullptr);
}

TEST(AtlDispatch, TypeInformationOfTheInterface) {
    CComPtr<IAtlGauge> gauge;
    ASSERT_EQ(CGauge::CreateInstance(&gauge), S_OK);
    UINT count = 0;
    EXPECT_EQ(gauge->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(gauge->GetTypeInfoCount(nullptr), E_POINTER);
    EXPECT_EQ(gauge->GetTypeInfo(0, 0, nullptr), E_POINTER);

    CComPtr<ITypeInfo> info, again;
    ASSERT_EQ(gauge->GetTypeInfo(0, 0, &info), S_OK);
    ASSERT_EQ(gauge->GetTypeInfo(7, 0x409, &again), S_OK);  // the index is not looked at
    EXPECT_EQ(info.p, again.p);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_IAtlGauge);
    // The attributes belong to the type information and must be handed back to the same object
    // that gave them out.
    info->ReleaseTypeAttr(attr);

    CComPtr<IAtlGauge> other;  // every object of the class shares it
    ASSERT_EQ(CGauge::CreateInstance(&other), S_OK);
    CComPtr<ITypeInfo> shared;
    ASSERT_EQ(other->GetTypeInfo(0, 0, &shared), S_OK);
    EXPECT_EQ(shared.p, info.p);
}

TEST(AtlDispatch, NamesAndCalls) {
    CComPtr<IAtlGauge> gauge;
    ASSERT_EQ(CGauge::CreateInstance(&gauge), S_OK);
    // Going through IUnknown makes this a real query answered by the COM map rather than a C++
    // conversion.
    CComQIPtr<IDispatch> d(static_cast<IUnknown*>(gauge.p));
    ASSERT_TRUE(d);
    struct Case {
        const wchar_t* name;
        HRESULT hr;
        DISPID id;
    };
    const Case cases[] = {
        {L"Level", S_OK, 1},
        {L"Add", S_OK, 2},
        {L"Label", S_OK, 3},
        {L"Missing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 12345;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr);
        if (SUCCEEDED(c.hr)) {
            // Compared for found names alone, so the DISPID_UNKNOWN in the last case is not
            // checked.
            EXPECT_EQ(id, c.id);
        }
    }
    // A member with one of its parameters goes to the type information.
    LPOLESTR two[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"times")};
    // The first id is the member's and the second its parameter's; the test looks at the member's.
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, two, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 2);

    // The calls build on one another through the object's level: put 5, then add 3 * 1 for 8, then
    // add 2 * 10 for 28.
    CComVariant result;
    EXPECT_EQ(InvokeWith(d, 1, DISPATCH_PROPERTYPUT, {CComVariant(5)}, nullptr), S_OK);
    EXPECT_EQ(InvokeWith(d, 1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_TRUE(result == CComVariant(5));
    // Emptied before reuse, so that a value left from the previous call cannot pass for a new
    // result.
    result.Clear();
    EXPECT_EQ(InvokeWith(d, 2, DISPATCH_METHOD, {CComVariant(3)}, &result), S_OK);  // times defaults to 1
    EXPECT_TRUE(result == CComVariant(8));
    result.Clear();
    EXPECT_EQ(InvokeWith(d, 2, DISPATCH_METHOD, {CComVariant(2), CComVariant(10)}, &result), S_OK);
    EXPECT_TRUE(result == CComVariant(28));
    result.Clear();
    EXPECT_EQ(InvokeWith(d, 3, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_TRUE(result == CComVariant(L"gauge"));
    EXPECT_EQ(InvokeWith(d, 99, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(AtlDispatch, LibraryThatCannotBeLoaded) {
    CComPtr<IAtlGauge> gauge;
    ASSERT_EQ(CGaugeOfAMissingVersion::CreateInstance(&gauge), S_OK);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
    // The exact failure code is left open, but it is kept because name lookup and Invoke must
    // report the same one.
    const HRESULT hr = gauge->GetTypeInfo(0, 0, &info);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(info, nullptr);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Level")};
    DISPID id = 0;
    EXPECT_EQ(gauge->GetIDsOfNames(IID_NULL, names, 1, 0, &id), hr);
    EXPECT_EQ(InvokeWith(gauge, 1, DISPATCH_PROPERTYGET, {}, nullptr), hr);
    UINT count = 0;
    EXPECT_EQ(gauge->GetTypeInfoCount(&count), S_OK);  // the count does not need the library
    EXPECT_EQ(count, 1u);
}

TEST(AtlDispatch, LoadedOnceAndReleasedAtTerm) {
    auto& holder = CGauge::TypeInfoHolder();
    // Cleanup takes the holder's address as an integer, the argument form that termination
    // functions have.
    CComTypeInfoHolder::Cleanup(reinterpret_cast<DWORD_PTR>(&holder));  // whatever earlier tests loaded
    {
        CComModule module;  // a module of its own, so that its Term can be looked at
        CComPtr<IAtlGauge> gauge;
        ASSERT_EQ(CGauge::CreateInstance(&gauge), S_OK);
        constexpr int kThreads = 8;
        std::vector<ITypeInfo*> got(kThreads, nullptr);
        // Holds the threads back until all eight have arrived, so that they ask for the unloaded
        // library at nearly the same time.
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // Each thread writes its own element, so the vector needs no lock. A failed call
                // would leave NULL there.
                gauge->GetTypeInfo(0, 0, &got[size_t(t)]);
            });
        for (auto& t : threads) t.join();
        for (ITypeInfo* p : got) {
            EXPECT_EQ(p, got[0]);
            // GetTypeInfo handed a reference to each thread, even though the pointers are equal.
            if (p) p->Release();
        }
        // Still loaded after the threads' references are gone: the holder keeps one of its own
        // until Term.
        ASSERT_NE(holder.m_pInfo, nullptr);
        gauge.Release();
        module.Term();
        EXPECT_EQ(holder.m_pInfo, nullptr);
        EXPECT_EQ(holder.m_nCount, 0u);
    }
    CComPtr<IAtlGauge> gauge;  // loaded again through the program's module
    ASSERT_EQ(CGauge::CreateInstance(&gauge), S_OK);
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(gauge->GetTypeInfo(0, 0, &info), S_OK);
}

TEST(AtlDispatch, ModuleRegistersItsTypeLibrary) {
    CComModule module;
    // A map with nothing but its terminator, so registration has no classes to handle and the type
    // library is what remains.
    _ATL_OBJMAP_ENTRY none[] = {{nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}};
    module.Init(none, nullptr, &LIBID_AtlTestLib);
    std::wstring path;
    ASSERT_EQ(module.ModuleFileName(path), S_OK);
    ASSERT_EQ(module.RegisterServer(TRUE), S_OK);
    CComBSTR registered;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_AtlTestLib, 1, 0, 0, &registered), S_OK);
    EXPECT_TRUE(registered == path.c_str());
    // Also takes the entry back out, leaving no registration behind for later tests.
    ASSERT_EQ(module.UnregisterServer(TRUE), S_OK);
    // The query below writes a new pointer over the old one, so the string held so far has to be
    // freed first.
    registered.Empty();
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_AtlTestLib, 1, 0, 0, &registered), TYPE_E_LIBNOTREGISTERED);
    module.Term();
}

}  // namespace
