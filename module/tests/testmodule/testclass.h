// Stand-ins for classes of the module, for the frame's tests: each takes the row of a real
// coclass, is created by the frame's factories, registers through the frame's scripts and keeps
// the marshaler rule of its row. They answer ITestProbe only.
#pragma once

#include <cstdlib>
#include <cstring>

#include "kotabulon.h"
#include "platform/com.h"
#include "testmodel.h"

// The setting TABULON_TEST_REFUSE_REGISTRY names a coclass whose UpdateRegistry fails.
inline bool RegistrationRefused(const char* coclass) {
    const char* refused = std::getenv("TABULON_TEST_REFUSE_REGISTRY");
    return refused && std::strcmp(refused, coclass) == 0;
}

inline constexpr HRESULT kRefusedRegistration = E_ACCESSDENIED;

template <class T, const CLSID* pclsid, bool kMarshaler>
class CTestClass : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                   public ATL::CComCoClass<T, pclsid>,
                   public ITestProbe {
public:
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_PROTECT_FINAL_CONSTRUCT()

    BEGIN_COM_MAP(CTestClass)
        COM_INTERFACE_ENTRY(ITestProbe)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()

    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {
        if (RegistrationRefused(T::kCoclass)) return kRefusedRegistration;
        return ::UpdateClassRegistry(*pclsid, bRegister);
    }

    HRESULT FinalConstruct() {
        if constexpr (kMarshaler) return CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &m_pUnkMarshaler);
        return S_OK;
    }
    void FinalRelease() {
        if (m_pUnkMarshaler) m_pUnkMarshaler->Release();
        m_pUnkMarshaler = nullptr;
    }

    STDMETHOD(get_ControllingUnknown)(IUnknown** ppUnknown) override {
        if (!ppUnknown) return E_POINTER;
        *ppUnknown = GetControllingUnknown();
        (*ppUnknown)->AddRef();
        return S_OK;
    }
    STDMETHOD(get_ClassName)(BSTR* pbsName) override {
        if (!pbsName) return E_POINTER;
        *pbsName = NorLib500::SWCharString(T::kCoclass).AllocSysString();
        return *pbsName ? S_OK : E_OUTOFMEMORY;
    }

    IUnknown* m_pUnkMarshaler = nullptr;
};
