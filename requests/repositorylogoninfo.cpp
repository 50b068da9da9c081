// The credentials with which a client logs on to a repository. The password is never written as
// plain text: the DOM path writes it scrambled, the SAX path hands it to the writer's encrypted
// string; no error text or trace of this class carries it.
#include <cwchar>

#include "atl/atl.h"
#include "cloneable.h"
#include "encrypted_string_member.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, as clients have always read it.
constexpr int kBadModeLine = 55;

// NULL for a NULL or empty member, else a copy up to the first NUL.
HRESULT GetLogonText(const ATL::CComBSTR& member, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!member.m_str || !*member.m_str) return S_OK;
    *out = SysAllocStringLen(member.m_str, UINT(std::wcslen(member.m_str)));
    return *out ? S_OK : E_OUTOFMEMORY;
}
}  // namespace

struct RepositoryLogonInfoData {
    ATL::CComBSTR m_UserName;
    ATL::CComBSTR m_Password;
    ATL::CComBSTR m_ServerName;
    ATL::CComBSTR m_Authentication;
};

#define KO_LOGON_TEXT_PROPERTY(name)                                                                   \
    STDMETHOD(get_##name)(BSTR * out) override { return GetLogonText(m_##name, out); }                 \
    STDMETHOD(put_##name)(BSTR value) override { return KOPutString(m_##name, value); }

// No error-info support: no method sets error information.
class RepositoryLogonInfo
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<RepositoryLogonInfo, &CLSID_RepositoryLogonInfo>,
      public Cloneable<RepositoryLogonInfo,
                       ATL::IDispatchImpl<ITVORepositoryLogonInfo, &IID_ITVORepositoryLogonInfo,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVORepositoryLogonInfo>,
      public IVOSAXEventHandlerImpl<RepositoryLogonInfo>,
      public IVOXmlSerializeImpl<RepositoryLogonInfo>,
      public _xml_util::ISXmlSerializableImpl<RepositoryLogonInfo>,
      public _xml_util::ISPersistXmlContentReferenceImpl<RepositoryLogonInfo, ITVORepositoryLogonInfo>,
      public RepositoryLogonInfoData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(RepositoryLogonInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(RepositoryLogonInfo)
        COM_INTERFACE_ENTRY(ITVORepositoryLogonInfo)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~RepositoryLogonInfo() = default;

    BEGIN_KO_MEMBERS(RepositoryLogonInfo, ITVORepositoryLogonInfo)
        KO_LOGON_TEXT_PROPERTY(UserName)
        KO_STRING_ROW(UserName, L"UserName")
        KO_LOGON_TEXT_PROPERTY(Password)
        KO_PROPERTY_ROW(Password, m_Password, ::ko_kinds::EncryptedString, L"Password")
        KO_LOGON_TEXT_PROPERTY(ServerName)
        KO_STRING_ROW(ServerName, L"ServerName")
        KO_LOGON_TEXT_PROPERTY(Authentication)
        KO_STRING_ROW(Authentication, L"Authentication")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVORepositoryLogonInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(RepositoryLogonInfo, RepositoryLogonInfo);
