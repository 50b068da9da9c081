// The indents and the line spacing of a block of text: the first line's indent, the left and
// right indents of every line, and the spacing of the lines, as a multiple of the normal spacing
// or as an exact measure. The string field format and the paragraph each create one on first get.
#include <cmath>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with.
constexpr int kBadModeLine = 96;
}  // namespace

struct CTVOIndentAndSpacingFormatData {
    LONG m_FirstLineIndent = 0;
    LONG m_LeftIndent = 0;
    LONG m_RightIndent = 0;
    VoLineSpacingTypeEnum m_LineSpacingType = voLineSpacingTypeMultiple;
    double m_LineSpacing = 1.0;
};

class CTVOIndentAndSpacingFormat
    : public Cloneable<CTVOIndentAndSpacingFormat,
                       ATL::IDispatchImpl<ITVOIndentAndSpacingFormat, &IID_ITVOIndentAndSpacingFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOIndentAndSpacingFormat>,
      public KOSupportErrorInfoImpl<&IID_ITVOIndentAndSpacingFormat>,
      public IVOSAXEventHandlerImpl<CTVOIndentAndSpacingFormat>,
      public IVOXmlSerializeImpl<CTVOIndentAndSpacingFormat>,
      public _xml_util::ISXmlSerializableImpl<CTVOIndentAndSpacingFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CTVOIndentAndSpacingFormat, ITVOIndentAndSpacingFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOIndentAndSpacingFormat, &CLSID_IndentAndSpacingFormat>,
      public CTVOIndentAndSpacingFormatData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(IndentAndSpacingFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOIndentAndSpacingFormat)
        COM_INTERFACE_ENTRY(ITVOIndentAndSpacingFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_OWN_CLASS(ITVOIndentAndSpacingFormat)
    END_COM_MAP()

    // Loading stores what it reads, without the setters' range checks, and a copy onto another
    // format of this class carries such a value as held, so that a loaded format always clones.
    // A missing number loads 0 (the spacing too, not its default 1.0); a missing or unknown
    // spacing type keeps the current one.
    BEGIN_KO_MEMBERS(CTVOIndentAndSpacingFormat, ITVOIndentAndSpacingFormat)
        KO_LONG(FirstLineIndent, LONG, L"FirstLineIndent")
        KO_LONG_ROW(LeftIndent, L"LeftIndent", KOCopyAsHeld)
        KO_LONG_ROW(RightIndent, L"RightIndent", KOCopyAsHeld)
        KO_ENUM(LineSpacingType, VoLineSpacingTypeEnum, ::_xml_util::CLineSpacingTypeEnumTagMap, L"LineSpacingType")
        KO_DOUBLE_ROW(LineSpacing, L"LineSpacing", KOCopyAsHeld)
    END_KO_MEMBERS()

    virtual ~CTVOIndentAndSpacingFormat() = default;

    // The indents are never negative, the spacing never below 0.0 (nor NaN); a refused value
    // leaves the member as it was.
    STDMETHOD(get_LeftIndent)(LONG* out) override { return KOGetValue(m_LeftIndent, out); }
    STDMETHOD(put_LeftIndent)(LONG value) override { return KOPutNonNegative(m_LeftIndent, value); }
    STDMETHOD(get_RightIndent)(LONG* out) override { return KOGetValue(m_RightIndent, out); }
    STDMETHOD(put_RightIndent)(LONG value) override { return KOPutNonNegative(m_RightIndent, value); }
    STDMETHOD(get_LineSpacing)(double* out) override { return KOGetValue(m_LineSpacing, out); }
    STDMETHOD(put_LineSpacing)(double value) override {
        return std::isnan(value) || value < 0.0 ? E_INVALIDARG : KOPutValue(m_LineSpacing, value);
    }

    // No children: the deep flag changes nothing.
    HRESULT CopyOrCompare(ITVOIndentAndSpacingFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(IndentAndSpacingFormat, CTVOIndentAndSpacingFormat);
