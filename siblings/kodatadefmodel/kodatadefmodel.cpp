// The data-definition model library: its object map and entry points.
#include "database.h"
#include "datadefinition.h"
#include "encrypted_string_member.h"
#include "namedvalues.h"

// These two classes need nothing beyond the plain class macro, but they still need their entries
// in the object map below, like the classes with members.
DD_PLAIN_CLASS(CSummaryInfo, SummaryInfo, ITVOSummaryInfo)
DD_PLAIN_CLASS(CHistoryInfos, HistoryInfos, ITVOHistoryInfos)

// The log-on of a database: the password is persisted only in the scrambled form.
class CDatabaseLogOnInfos : public CDDObject<CDatabaseLogOnInfos, ITVODatabaseLogOnInfos, &CLSID_DatabaseLogOnInfos> {
public:
    DECLARE_SIBLING_CLASS(DatabaseLogOnInfos)
    SIBLING_COM_MAP(CDatabaseLogOnInfos, ITVODatabaseLogOnInfos)

    BEGIN_KO_MEMBERS(CDatabaseLogOnInfos, ITVODatabaseLogOnInfos)
        KO_STRING(UserName, L"UserName")
        KO_ENCRYPTED_STRING(Password, L"Password")
    END_KO_MEMBERS()

    SIBLING_MEMBERWISE_COPY_OR_COMPARE(ITVODatabaseLogOnInfos)

private:
    ::ATL::CComBSTR m_UserName;
    ::ATL::CComBSTR m_Password;
};

namespace {
// Ties each class id to the class that implements it. A new coclass needs an entry here, or the
// module has no class factory to offer for it and creation by class id fails. This also matters
// for objects that callers rarely create themselves: the owner getters name their children by
// class id, for example CLSID_FilterItems in CFilter and CLSID_GroupOptions in CGroup.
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

// Passes the map above to the module, together with the type library id that the dispatch bases of
// the classes use as well.
DEFINE_SIBLING_MODULE(ObjectMap, LIBID_VireoRuvozovDataDefModelLib)
