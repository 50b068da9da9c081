// The sections of one area in order.
#pragma once

#include "konameditems.h"
#include "komarshaler.h"
#include "kotabulon.h"

// The list behaviour comes from CKONamedItems; this class supplies the item interface, the item's
// element name and the interfaces that QueryInterface answers.
class CTVOSections : public CKONamedItems<CTVOSections, ITVOSections, ITVOSection, &IID_ITVOSections, &CLSID_Sections> {
public:
    // One item's element name; the areas collection puts "Area" in the same place.
    static constexpr const wchar_t* kItemElement = L"Section";

    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Sections)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOSections)
        COM_INTERFACE_ENTRY(ITVOSections)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
};
