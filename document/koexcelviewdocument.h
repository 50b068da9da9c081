// What a spreadsheet view of a report keeps beside the report document: a storage object whose
// content is carried without being read, and the view infos.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKOExcelViewDocumentProperties {
    ATL::CComPtr<ITVOStorageObject> m_spExcelStorage;
    ATL::CComPtr<ITVOExcelViewInfos> m_spExcelViewInfos;
};

// No free-threaded marshaler: a pointer that crosses apartments is marshalled by COM.
class CKOExcelViewDocument
    : public Cloneable<CKOExcelViewDocument,
                       ATL::IDispatchImpl<ITVOExcelViewDocument, &IID_ITVOExcelViewDocument,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOExcelViewDocument>,
      public IVOSAXEventHandlerImpl<CKOExcelViewDocument>,
      public IVOXmlSerializeImpl<CKOExcelViewDocument>,
      public _xml_util::ISXmlSerializableImpl<CKOExcelViewDocument>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOExcelViewDocument, &CLSID_ExcelViewDocument>,
      public CKOExcelViewDocumentProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ExcelViewDocument)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CKOExcelViewDocument)
        COM_INTERFACE_ENTRY(ITVOExcelViewDocument)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The storage is never created here; the view infos are, so comparing leaves both documents
    // holding a collection.
    BEGIN_KO_MEMBERS(CKOExcelViewDocument, ITVOExcelViewDocument)
        KO_OBJECT(ExcelStorage, ITVOStorageObject, L"Storage")
        KO_LAZY_OBJECT_ROW(ExcelViewInfos, ITVOExcelViewInfos, L"ViewInfos")
    END_KO_MEMBERS()

    virtual ~CKOExcelViewDocument() = default;

    STDMETHOD(get_ExcelViewInfos)(ITVOExcelViewInfos** out) override;
    STDMETHOD(put_ExcelViewInfos)(ITVOExcelViewInfos* value) override {
        return KOPutChild(m_spExcelViewInfos, value);
    }

    HRESULT CopyOrCompare(ITVOExcelViewDocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
