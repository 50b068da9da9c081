// The bases that the request and report-part classes share: class X with class interface I
// (which ITVOObject forwards to and which alone reports error information) and coclass Clsid, on
// both persistence paths. The class names itself, declares its controlling unknown, lists its
// interface map (with or without the free-threaded marshaler) and its rows, and writes its
// CopyOrCompare.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

template <class X, class I, const CLSID* Clsid>
class KORequestClass
    : public Cloneable<X, ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       I>,
      public IVOSAXEventHandlerImpl<X>,
      public IVOXmlSerializeImpl<X>,
      public _xml_util::ISXmlSerializableImpl<X>,
      public KOSupportErrorInfoImpl<&::InterfaceIID<I>::value>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<X, Clsid> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ::UpdateClassRegistry(*Clsid, bRegister); }

    virtual ~KORequestClass() = default;
};
