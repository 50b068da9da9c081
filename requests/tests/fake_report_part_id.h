// A report-part identifier of no class of the model whose DataContext setter refuses every text
// with the code and error description given (set on the thread as a caller would find it), for
// the tests of what the holders of identifiers do with a refusal. Its Name is "refusing", its
// DataContext "(refused)"; everything else answers E_NOTIMPL.
#pragma once

#include <string>

#include "atl/atl.h"
#include "platform/errorinfo.h"
#include "platform/unknown_impl.h"
#include "tabulon.h"

namespace report_parts_test {

class RefusingReportPartID : public ITVOReportPartID {
public:
    using Interfaces = InterfaceList<ITVOReportPartID, IDispatch>;

    RefusingReportPartID(HRESULT hr, const wchar_t* description) : m_hr(hr), m_description(description) {}

    STDMETHOD(put_DataContext)(BSTR) override {
        ATL::CComPtr<ICreateErrorInfo> create;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetDescription(const_cast<LPOLESTR>(m_description.c_str()));
            ATL::CComPtr<IErrorInfo> info;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) SetErrorInfo(0, info);
        }
        return m_hr;
    }
    STDMETHOD(get_DataContext)(BSTR* out) override { return Text(L"(refused)", out); }
    STDMETHOD(get_Name)(BSTR* out) override { return Text(L"refusing", out); }
    STDMETHOD(put_Name)(BSTR) override { return E_NOTIMPL; }

    STDMETHOD(Clone)(VARIANT_BOOL, ITVOReportPartID**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOReportPartID*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOReportPartID*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    ~RefusingReportPartID() = default;

private:
    static HRESULT Text(const wchar_t* text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocString(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT m_hr;
    std::wstring m_description;
};

inline ATL::CComPtr<ITVOReportPartID> NewRefusingReportPartID(HRESULT hr, const wchar_t* description) {
    ATL::CComPtr<ITVOReportPartID> id;
    id.Attach(new UnknownImpl<RefusingReportPartID>(hr, description));
    return id;
}

}  // namespace report_parts_test
