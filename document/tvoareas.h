// The areas of a report definition in the order they were added (the area lookups rely on it).
#pragma once

#include "konameditems.h"
#include "komarshaler.h"
#include "kotabulon.h"

class CTVOAreas : public CKONamedItems<CTVOAreas, ITVOAreas, ITVOArea, &IID_ITVOAreas, &CLSID_Areas> {
public:
    static constexpr const wchar_t* kItemElement = L"Area";

    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Areas)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOAreas)
        COM_INTERFACE_ENTRY(ITVOAreas)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
};
