// The data-definition model library: its object map and entry points.
#include "database.h"
#include "datadefinition.h"

DD_PLAIN_CLASS(CPropertyBag, PropertyBag, ITVOPropertyBag)
DD_PLAIN_CLASS(CSummaryInfo, SummaryInfo, ITVOSummaryInfo)
DD_PLAIN_CLASS(CHistoryInfos, HistoryInfos, ITVOHistoryInfos)
DD_PLAIN_CLASS(CGroupPath, GroupPath, ITVOGroupPath)

// The log-on of a database: the password is persisted only in the scrambled form.
class CDatabaseLogOnInfos : public Cloneable<CDatabaseLogOnInfos, DDDispatch<ITVODatabaseLogOnInfos>, ITVODatabaseLogOnInfos>,
                            public ISXmlSerializableImpl<CDatabaseLogOnInfos>,
                            public IVOXmlSerializeImpl<CDatabaseLogOnInfos>,
                            public IVOSAXEventHandlerImpl<CDatabaseLogOnInfos>,
                            public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                            public ::ATL::CComCoClass<CDatabaseLogOnInfos, &CLSID_DatabaseLogOnInfos> {
public:
    DECLARE_SIBLING_CLASS(DatabaseLogOnInfos)
    BEGIN_COM_MAP(CDatabaseLogOnInfos)
        COM_INTERFACE_ENTRY(ITVODatabaseLogOnInfos)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CDatabaseLogOnInfos)
        SAX_ELEMENT(L"UserName", m_bsUserName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Password", m_bsPassword, ::_sax_util::g_SAXEncryptedBSTRSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_UserName)(BSTR* out) override { return KOGetString(m_bsUserName, out); }
    STDMETHOD(put_UserName)(BSTR value) override { return KOPutString(m_bsUserName, value); }
    STDMETHOD(get_Password)(BSTR* out) override { return KOGetString(m_bsPassword, out); }
    STDMETHOD(put_Password)(BSTR value) override { return KOPutString(m_bsPassword, value); }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadChild(element, L"UserName", &m_bsUserName);
            _xml_util::ReadEncryptedBstrChild(element, L"Password", &m_bsPassword);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteChild(element, L"UserName", m_bsUserName, context);
            _xml_util::WriteEncryptedBstrChild(element, L"Password", m_bsPassword, context);
        }
    }

    HRESULT CopyOrCompare(ITVODatabaseLogOnInfos* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITVODatabaseLogOnInfos> members(other, deep, equal, mode, KO_HERE);
        members.String(m_bsUserName, &ITVODatabaseLogOnInfos::get_UserName, &ITVODatabaseLogOnInfos::put_UserName);
        members.String(m_bsPassword, &ITVODatabaseLogOnInfos::get_Password, &ITVODatabaseLogOnInfos::put_Password);
        return members.Result();
    }

private:
    ::ATL::CComBSTR m_bsUserName;
    ::ATL::CComBSTR m_bsPassword;
};

namespace {
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_PropertyBag, CPropertyBag)
    OBJECT_ENTRY(CLSID_Database, CDatabase)
    OBJECT_ENTRY(CLSID_Tables, CTables)
    OBJECT_ENTRY(CLSID_Table, CTable)
    OBJECT_ENTRY(CLSID_DataDefinition, CDataDefinition)
    OBJECT_ENTRY(CLSID_SummaryInfo, CSummaryInfo)
    OBJECT_ENTRY(CLSID_HistoryInfos, CHistoryInfos)
    OBJECT_ENTRY(CLSID_Fields, CFields)
    OBJECT_ENTRY(CLSID_DatabaseField, CDatabaseField)
    OBJECT_ENTRY(CLSID_FormulaField, CFormulaField)
    OBJECT_ENTRY(CLSID_ParameterField, CParameterField)
    OBJECT_ENTRY(CLSID_SpecialField, CSpecialField)
    OBJECT_ENTRY(CLSID_SummaryField, CSummaryField)
    OBJECT_ENTRY(CLSID_GroupNameField, CGroupNameField)
    OBJECT_ENTRY(CLSID_RunningTotalField, CRunningTotalField)
    OBJECT_ENTRY(CLSID_Groups, CGroups)
    OBJECT_ENTRY(CLSID_Group, CGroup)
    OBJECT_ENTRY(CLSID_GroupOptions, CGroupOptions)
    OBJECT_ENTRY(CLSID_GroupOptionItems, CGroupOptionItems)
    OBJECT_ENTRY(CLSID_GroupOptionItem, CGroupOptionItem)
    OBJECT_ENTRY(CLSID_Sorts, CSorts)
    OBJECT_ENTRY(CLSID_Sort, CSort)
    OBJECT_ENTRY(CLSID_Filter, CFilter)
    OBJECT_ENTRY(CLSID_FilterItems, CFilterItems)
    OBJECT_ENTRY(CLSID_FilterItem, CFilterItem)
    OBJECT_ENTRY(CLSID_GroupPath, CGroupPath)
    OBJECT_ENTRY(CLSID_DatabaseLogOnInfos, CDatabaseLogOnInfos)
END_OBJECT_MAP()
}  // namespace

DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovDataDefModelLib)
