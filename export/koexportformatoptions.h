// The bases and the interface map of an export format's options class that is not page-based
// (XML, character-separated values, data-only spreadsheet, plain text): class X with class
// interface I, which ITVOObject forwards to. No error-info support. The class names itself,
// lists its rows and writes its CopyOrCompare and reserved methods.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

template <class X, class I, const CLSID* Clsid>
class KOExportFormatOptions
    : public Cloneable<X, ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       I>,
      public IVOSAXEventHandlerImpl<X>,
      public IVOXmlSerializeImpl<X>,
      public _xml_util::ISXmlSerializableImpl<X>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<X, Clsid> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ::UpdateClassRegistry(*Clsid, bRegister); }
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(KOExportFormatOptions)
        COM_INTERFACE_ENTRY(I)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~KOExportFormatOptions() = default;
};
