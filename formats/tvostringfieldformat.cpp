// How a text value is laid out: the most lines it may take, the spacing of its characters, plain,
// RTF or HTML text, its reading direction, word wrap, and its indents and line spacing, kept in a
// child indent-and-spacing format. It has no condition formulas.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "own_class.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CTVOStringFieldFormatProperties {
    LONG m_MaxNumberOfLines = 0;
    LONG m_CharacterSpacing = 0;
    ATL::CComPtr<ITVOIndentAndSpacingFormat> m_spIndentAndSpacingFormat;
    VoTextFormatEnum m_TextFormat = voTextFormatStandardText;
    VARIANT_BOOL m_EnableWordWrap = VARIANT_TRUE;
    VoReadingOrderEnum m_ReadingOrder = voReadingOrderLeftToRight;
};

class CTVOStringFieldFormat
    : public Cloneable<CTVOStringFieldFormat,
                       ATL::IDispatchImpl<ITVOStringFieldFormat, &IID_ITVOStringFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOStringFieldFormat>,
      public KOSupportErrorInfoImpl<&IID_ITVOStringFieldFormat>,
      public IVOSAXEventHandlerImpl<CTVOStringFieldFormat>,
      public IVOXmlSerializeImpl<CTVOStringFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CTVOStringFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CTVOStringFieldFormat, ITVOStringFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOStringFieldFormat, &CLSID_StringFieldFormat>,
      public CTVOStringFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(StringFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOStringFieldFormat)
        COM_INTERFACE_ENTRY(ITVOStringFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_OWN_CLASS(ITVOStringFieldFormat)
    END_COM_MAP()

    virtual ~CTVOStringFieldFormat() = default;

    // Neither the order of the data nor the interface's. Loading stores the two counts without the
    // setters' checks, and a copy onto another string format carries such a value as held, so
    // that a loaded format always clones. Saving creates no child: a missing one is written as a
    // null object. A DOM load gives 0 for a missing count, VARIANT_FALSE for a missing word wrap
    // and keeps an enumeration; on the SAX path what does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CTVOStringFieldFormat, ITVOStringFieldFormat)
        KO_LONG_ROW(MaxNumberOfLines, L"MaxNumberOfLines", KOCopyAsHeld)
        KO_LONG_ROW(CharacterSpacing, L"CharacterSpacing", KOCopyAsHeld)
        KO_ENUM(TextFormat, VoTextFormatEnum, ::_xml_util::CTextFormatEnumTagMap, L"TextFormat")
        KO_LAZY_OBJECT_ROW(IndentAndSpacingFormat, ITVOIndentAndSpacingFormat, L"IndentAndSpacingFormat")
        KO_ENUM(ReadingOrder, VoReadingOrderEnum, ::_xml_util::CReadingOrderEnumTagMap, L"ReadingOrder")
        KO_VBOOL_ROW(EnableWordWrap, L"EnableWordWrap")
    END_KO_MEMBERS()

    // The counts are never negative; a refused value leaves the old one, without error information.
    STDMETHOD(get_MaxNumberOfLines)(LONG* out) override { return KOGetValue(m_MaxNumberOfLines, out); }
    STDMETHOD(put_MaxNumberOfLines)(LONG value) override { return KOPutNonNegative(m_MaxNumberOfLines, value); }
    STDMETHOD(get_CharacterSpacing)(LONG* out) override { return KOGetValue(m_CharacterSpacing, out); }
    STDMETHOD(put_CharacterSpacing)(LONG value) override { return KOPutNonNegative(m_CharacterSpacing, value); }

    // Any non-zero value is stored as VARIANT_TRUE.
    STDMETHOD(get_EnableWordWrap)(VARIANT_BOOL* out) override { return KOGetValue(m_EnableWordWrap, out); }
    STDMETHOD(put_EnableWordWrap)(VARIANT_BOOL value) override {
        m_EnableWordWrap = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Creates the child before it tests out, so a NULL out still leaves one in place.
    STDMETHOD(get_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat** out) override {
        return KOGetOrCreateChild(m_spIndentAndSpacingFormat, CLSID_IndentAndSpacingFormat, L"IndentAndSpacingFormat",
                                  KO_HERE, out);
    }
    // Any pointer, NULL included; the next get creates a new child for NULL.
    STDMETHOD(put_IndentAndSpacingFormat)(ITVOIndentAndSpacingFormat* value) override {
        return KOPutChild(m_spIndentAndSpacingFormat, value);
    }

    HRESULT CopyOrCompare(ITVOStringFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(StringFieldFormat, CTVOStringFieldFormat);
