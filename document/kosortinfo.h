// One interactive sort: the group it applies to (by number), the field it sorts by (by name) and
// the direction.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKOSortInfoProperties {
    LONG m_GroupNumber = 0;
    ATL::CComBSTR m_SortFieldName;
    VoSortDirectionEnum m_SortDirection = static_cast<VoSortDirectionEnum>(0);
};

class CKOSortInfo
    : public Cloneable<CKOSortInfo,
                       ATL::IDispatchImpl<ITVOSortInfo, &IID_ITVOSortInfo, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSortInfo>,
      public IVOSAXEventHandlerImpl<CKOSortInfo>,
      public IVOXmlSerializeImpl<CKOSortInfo>,
      public _xml_util::ISXmlSerializableImpl<CKOSortInfo>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOSortInfo, &CLSID_SortInfo>,
      public CKOSortInfoProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SortInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOSortInfo)
        COM_INTERFACE_ENTRY(ITVOSortInfo)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // A missing field name loads empty, a missing group number 0; a direction that is missing,
    // nil or no tag keeps its current value.
    BEGIN_KO_MEMBERS(CKOSortInfo, ITVOSortInfo)
        KO_LONG(GroupNumber, LONG, L"GroupNumber")
        KO_STRING(SortFieldName, L"SortFieldName")
        KO_ENUM(SortDirection, VoSortDirectionEnum, ::_xml_util::CSortDirectionEnumTagMap, L"SortDirection")
    END_KO_MEMBERS()

    virtual ~CKOSortInfo() = default;

    // No children: the deep flag changes nothing.
    HRESULT CopyOrCompare(ITVOSortInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
