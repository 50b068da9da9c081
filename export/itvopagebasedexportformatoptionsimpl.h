// The part that every page-based export format's options share: the page range (first and last
// page, neither checked nor related to the other), with its accessors, element map, DOM exchange
// and copy-or-compare. I is the class interface, derived from ITVOPageBasedExportFormatOptions;
// everything here speaks the page-based interface, so options of two formats meet through it.
//
// A class X with class interface I derives from KOPageBasedExportFormatOptions<X, I, &CLSID_...>
// (the framework's per-class bases and the interface map), names its class, lists its rows after
// KO_BASE_PART(ITVOPageBasedExportFormatOptionsImpl<I>) and declares its CopyOrCompare with
// DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(I, KO_AT(kBadModeLine)) (see pdfexportformatoptions.cpp).
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "copyorcompare.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_element_map.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct ITVOPageBasedExportFormatOptionsImplData {
    LONG m_StartPageNumber = 0;
    LONG m_EndPageNumber = 0;
};

template <class I>
class ITVOPageBasedExportFormatOptionsImpl
    : public ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
      public ITVOPageBasedExportFormatOptionsImplData,
      public CSAXElementMapImpl<ITVOPageBasedExportFormatOptionsImpl<I>> {
public:
    // Each class reaches these rows through its KO_BASE_PART row, so its DOM children and SAX
    // elements begin with the page range (its own copy of this SAX map, through a chain entry).
    // A DOM load without them resets the range to 0; the SAX path keeps what it does not see.
    BEGIN_KO_MEMBERS(ITVOPageBasedExportFormatOptionsImpl, ITVOPageBasedExportFormatOptions)
        KO_LONG(StartPageNumber, LONG, L"StartPageNumber")
        KO_LONG(EndPageNumber, LONG, L"EndPageNumber")
    END_KO_MEMBERS()

    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

protected:
    ~ITVOPageBasedExportFormatOptionsImpl() = default;
};

// The bases of a page-based class X with class interface I, and its interface map: the
// page-based interface (on the class interface's vtable) first. No error-info support.
template <class X, class I, const CLSID* Clsid>
class KOPageBasedExportFormatOptions
    : public Cloneable<X, ITVOPageBasedExportFormatOptionsImpl<I>, ITVOPageBasedExportFormatOptions>,
      public IVOSAXEventHandlerImpl<X>,
      public IVOXmlSerializeImpl<X>,
      public _xml_util::ISXmlSerializableImpl<X>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<X, Clsid> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ::UpdateClassRegistry(*Clsid, bRegister); }
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(KOPageBasedExportFormatOptions)
        COM_INTERFACE_ENTRY2(ITVOPageBasedExportFormatOptions, I)
        COM_INTERFACE_ENTRY(I)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~KOPageBasedExportFormatOptions() = default;
};

// The nine reserved methods that follow the one flag of the editable RTF and the report file
// options; each does nothing.
#define DECLARE_KO_PAGE_BASED_RESERVED_AFTER_ONE_FLAG() \
    STDMETHOD(reserved9)() override { return S_OK; }    \
    STDMETHOD(reserved8)() override { return S_OK; }    \
    STDMETHOD(reserved7)() override { return S_OK; }    \
    STDMETHOD(reserved6)() override { return S_OK; }    \
    STDMETHOD(reserved5_b)() override { return S_OK; }  \
    STDMETHOD(reserved4_b)() override { return S_OK; }  \
    STDMETHOD(reserved3_b)() override { return S_OK; }  \
    STDMETHOD(reserved2_b)() override { return S_OK; }  \
    STDMETHOD(reserved1_b)() override { return S_OK; }

// The copy-or-compare of a page-based class X with class interface I: only another object of
// the same class takes part (any other compares unequal and is refused as a copy target with
// E_NOINTERFACE, untouched); then the page range, then X's own rows in order.
template <class I, class X>
HRESULT KOPageBasedCopyOrCompare(X& self, ITVOPageBasedExportFormatOptions* other, VARIANT_BOOL deep,
                                 VARIANT_BOOL* equal, int mode, const char* file, int line) {
    HRESULT hr = S_OK;
    ATL::CComPtr<I> same;  // released on every path
    if (!CopyOrCompareProceedAs(other, equal, mode, file, line, &same, &hr)) return hr;
    return KOCopyOrCompareMembers(self, same.p, deep, equal, mode, file, line);
}

// The class's CopyOrCompare over KOPageBasedCopyOrCompare; where (file, line) is what a bad mode
// reports, KO_AT(kBadModeLine) in the class's source.
#define DECLARE_KO_PAGE_BASED_COPY_OR_COMPARE(iface, where)                                              \
    HRESULT CopyOrCompare(ITVOPageBasedExportFormatOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, \
                          int mode) override {                                                            \
        return KOPageBasedCopyOrCompare<iface>(*this, other, deep, equal, mode, where);                  \
    }
