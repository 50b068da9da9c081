// The report objects that sit on one section, in the order in which they were added. Names are
// not checked for uniqueness; no error-info support.
#pragma once

#include "konameditems.h"
#include "komarshaler.h"
#include "kotabulon.h"

class CKOReportObjects : public CKONamedItems<CKOReportObjects, ITVOReportObjects, ITVOReportObject, &IID_ITVOReportObjects, &CLSID_ReportObjects> {
public:
    static constexpr const wchar_t* kItemElement = L"ReportObject";

    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportObjects)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOReportObjects)
        COM_INTERFACE_ENTRY(ITVOReportObjects)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
};
