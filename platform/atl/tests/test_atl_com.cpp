/*
 * Checks how a class that aggregates the free-threaded marshaler answers for IMarshal: standing
 * alone, as the inner part of an aggregate, and when created through a registered class factory.
 * Identity is tested by asking the marshaler for IUnknown, which must lead back to the controlling
 * object. The factory test depends on order: the module gets its map before the factory is
 * fetched, and the module can unload after the registration, the object and the factory are gone.
 */
#include <gtest/gtest.h>

#include "atl_test_objects.h"
#include "platform/com.h"

namespace {

inline constexpr CLSID CLSID_WithMarshaler = make_guid("6A0C3E11-2B1F-4C7E-9A51-0D7F3B9E2C40");

// The usual shape of a class: the free-threaded marshaler aggregated in FinalConstruct and
// answered for IMarshal; without it (marshal = false) IMarshal is not answered.
template <bool marshal>
class CMarshaled : public ITestValue,
                   public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CMarshaled<marshal>, &CLSID_WithMarshaler> {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CMarshaled)
        COM_INTERFACE_ENTRY(ITestValue)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    HRESULT FinalConstruct() {
        // m_pUnkMarshaler then stays NULL, so the aggregate entry in the map has nothing to
        // forward to and the query ends in E_NOINTERFACE.
        if (!marshal) return S_OK;
        // The controlling unknown is the outer object when this one is aggregated. Passing this
        // object's own unknown instead would give the marshaler the wrong identity.
        return CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &m_pUnkMarshaler.p);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }

    STDMETHOD(GetValue)(LONG* v) override {
        *v = 3;
        return S_OK;
    }
    STDMETHOD(SetValue)(LONG) override { return S_OK; }

    CComPtr<IUnknown> m_pUnkMarshaler;
};

TEST(AtlCom, FreeThreadedMarshalerIsAnsweredForIMarshal) {
    CComPtr<ITestValue> value;
    ASSERT_EQ(CMarshaled<true>::CreateInstance(&value), S_OK);
    CComPtr<IMarshal> marshal;
    ASSERT_EQ(value.QueryInterface(&marshal), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(marshal.QueryInterface(&identity), S_OK);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(value.p));  // the marshaler sits on the object
    CLSID unmarshal{};
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_ITestValue, value.p, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &unmarshal),
              S_OK);
    EXPECT_EQ(unmarshal, CLSID_InProcFreeMarshaler);

    CComPtr<ITestValue> plain;
    ASSERT_EQ(CMarshaled<false>::CreateInstance(&plain), S_OK);
    // Starts non-null to show that a refused query clears the out pointer.
    IMarshal* none = reinterpret_cast<IMarshal*>(0x1);
    EXPECT_EQ(plain->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST(AtlCom, MarshalerOfAnAggregateSitsOnTheOuterObject) {
    CComPtr<ITestValue> outer;
    ASSERT_EQ(CMarshaled<false>::CreateInstance(&outer), S_OK);
    CComPtr<IUnknown> inner;
    // The creator is called directly because it accepts an outer object. COM requires that an
    // aggregated object be asked for IUnknown at creation.
    ASSERT_EQ(CMarshaled<true>::_CreatorClass::CreateInstance(outer.p, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              S_OK);
    CComPtr<IMarshal> marshal;
    ASSERT_EQ(inner.QueryInterface(&marshal), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(marshal.QueryInterface(&identity), S_OK);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(outer.p));
    // This pointer's reference is counted on the outer object, but its code lives in the inner
    // one, so it has to go before inner does.
    marshal.Release();
    identity.Release();
    inner.Release();  // the outer object holds no pointer back: nothing else to undo
}

TEST(AtlCom, ObjectsFromARegisteredFactory) {
    BEGIN_OBJECT_MAP(map)
        OBJECT_ENTRY(CLSID_WithMarshaler, CMarshaled<true>)
    END_OBJECT_MAP()
    CComModule module;
    module.Init(map, nullptr);
    CComPtr<IUnknown> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_WithMarshaler, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_WithMarshaler, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    {
        // The inner scope ends the object's life before the unload check below.
        CComPtr<ITestValue> value;
        ASSERT_EQ(value.CoCreateInstance(CLSID_WithMarshaler, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        LONG v = 0;
        EXPECT_EQ(value->GetValue(&v), S_OK);
        EXPECT_EQ(v, 3);
        EXPECT_EQ(value.CoCreateInstance(CLSID_WithMarshaler), S_OK);  // the first one is released
        EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // Revoking gave up the registration's reference; this gives up the client's, which would
    // otherwise keep the module loaded.
    factory.Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    module.Term();
}

}  // namespace
