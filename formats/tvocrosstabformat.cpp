// The formatting object of a cross-tab, which holds its cross-tab style. The cross-tab object
// creates it on first get, and it creates its style the same way.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace {
// The lines that a bad CopyOrCompare mode and a failed creation of the style are reported with.
constexpr int kBadModeLine = 70;
constexpr LONG kCrossTabStyleLine = 63;
}  // namespace

struct CTVOCrossTabFormatData {
    ATL::CComPtr<ITVOCrossTabStyle> m_spCrossTabStyle;
};

class CTVOCrossTabFormat
    : public Cloneable<CTVOCrossTabFormat,
                       ATL::IDispatchImpl<ITVOCrossTabFormat, &IID_ITVOCrossTabFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOCrossTabFormat>,
      public IVOSAXEventHandlerImpl<CTVOCrossTabFormat>,
      public IVOXmlSerializeImpl<CTVOCrossTabFormat>,
      public _xml_util::ISXmlSerializableImpl<CTVOCrossTabFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOCrossTabFormat, &CLSID_CrossTabFormat>,
      public CTVOCrossTabFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(CrossTabFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOCrossTabFormat)
        COM_INTERFACE_ENTRY(ITVOCrossTabFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Saving creates no style: a missing one is written as a null object. A load that finds no
    // style (or an object of another class) leaves the member NULL, for the next get to create.
    // A copy passes the style as held (a missing one removes the target's); a compare reads
    // both styles through their getters, so each side has one afterwards.
    BEGIN_KO_MEMBERS(CTVOCrossTabFormat, ITVOCrossTabFormat)
        KO_LAZY_OBJECT_ROW(CrossTabStyle, ITVOCrossTabStyle, L"CrossTabStyle")
    END_KO_MEMBERS()

    virtual ~CTVOCrossTabFormat() = default;

    // Creates the style before it tests out, so a NULL out still leaves one in place.
    STDMETHOD(get_CrossTabStyle)(ITVOCrossTabStyle** out) override {
        return KOGetOrCreateChild(m_spCrossTabStyle, CLSID_CrossTabStyle, L"CrossTabStyle", KO_AT(kCrossTabStyleLine),
                                  out);
    }
    // Any pointer, NULL included; the next get creates a new style for NULL.
    STDMETHOD(put_CrossTabStyle)(ITVOCrossTabStyle* value) override { return KOPutChild(m_spCrossTabStyle, value); }

    HRESULT CopyOrCompare(ITVOCrossTabFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(CrossTabFormat, CTVOCrossTabFormat);
