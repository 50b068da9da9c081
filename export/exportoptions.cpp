// How a report is to be exported: the format, the options object of that format, whether the
// defaults are asked for, and a bag of further named values. createExportOptionsByFormat makes
// the export options of another format, with a new options object of that format's class.
#include <iterator>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "com_initialized.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

constexpr int kBadModeLine = 53;
constexpr LONG kFormatTypeLine = 211;

namespace {

// The options class of each export format, by the format's value; a format without one creates
// none.
struct FormatOptionsClass {
    const CLSID* clsid;
    const IID* iid;
};
constexpr FormatOptionsClass kWordRtf{&CLSID_RTFWordExportFormatOptions, &IID_ITVORTFWordExportFormatOptions};
constexpr FormatOptionsClass kHtml{&CLSID_HTMLExportFormatOptions, &IID_ITVOHTMLExportFormatOptions};
constexpr FormatOptionsClass kDataOnly{&CLSID_DataOnlyExcelExportFormatOptions,
                                       &IID_ITVODataOnlyExcelExportFormatOptions};
constexpr FormatOptionsClass kText{&CLSID_TextExportFormatOptions, &IID_ITVOTextExportFormatOptions};
constexpr FormatOptionsClass kPaginatedText{&CLSID_PaginatedTextExportFormatOptions,
                                            &IID_ITVOPaginatedTextExportFormatOptions};
constexpr FormatOptionsClass kNone{nullptr, nullptr};
constexpr FormatOptionsClass kFormatOptionsClasses[] = {
    kNone,                                                                               // VireoRuvozov
    kWordRtf,                                                                            // MSWord
    {&CLSID_ExcelExportFormatOptions, &IID_ITVOExcelExportFormatOptions},                // MSExcel
    kWordRtf,                                                                            // RTF
    kHtml,                                                                               // HTML
    {&CLSID_PDFExportFormatOptions, &IID_ITVOPDFExportFormatOptions},                    // PDF
    kDataOnly,                                                                           // RecordToMSExcel
    kText,                                                                               // Text
    {&CLSID_CharacterSeparatedValuesExportFormatOptions,
     &IID_ITVOCharacterSeparatedValuesExportFormatOptions},                              // CharacterSeparatedValues
    kText,                                                                               // TabSeparatedText
    {&CLSID_EditableRTFExportFormatOptions, &IID_ITVOEditableRTFExportFormatOptions},    // EditableRTF
    {&CLSID_XMLExportFormatOptions, &IID_ITVOXMLExportFormatOptions},                    // XML
    kNone,                                                                               // ReportDefinition
    kPaginatedText,                                                                      // PaginatedTxt
    kPaginatedText,                                                                      // PaginatedTtx
    kHtml,                                                                               // MHTML
    kDataOnly,                                                                           // RecordToMSExcel2007
    kNone,                                                                               // RPTR (no report file options)
};
static_assert(std::size(kFormatOptionsClasses) == voReportExportFormatRPTR + 1);

// A new options object for format, created in-process through COM and asked for its class's own
// interface (NULL, S_OK for a format without a class); a failed creation answers its HRESULT.
HRESULT CreateFormatOptions(VoReportExportFormatEnum format, IDispatch** out) {
    *out = nullptr;
    if (format < 0 || size_t(format) >= std::size(kFormatOptionsClasses)) return S_OK;
    const FormatOptionsClass& c = kFormatOptionsClasses[format];
    if (!c.clsid) return S_OK;
    // Every class interface of the table is a dual interface, an IDispatch.
    return CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, reinterpret_cast<void**>(out));
}

// The ITVOObject of the format options, which every options class answers; none for an object
// without it.
ATL::CComPtr<ITVOObject> AsObject(IDispatch* options) {
    ATL::CComPtr<ITVOObject> object;
    if (options && FAILED(options->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object))))
        object.Release();
    return object;
}

// The XML class name of an object, NULL when it does not tell.
ATL::CComBSTR ClassNameOf(IUnknown* object) {
    ATL::CComBSTR name;
    ATL::CComPtr<ISPersistXml> persist;
    if (SUCCEEDED(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist))) && persist &&
        FAILED(persist->GetClassName(&name)))
        name.Empty();
    return name;
}

// Format options of two classes differ, and ITVOObject's Equals would refuse the other one; so
// two objects that name different classes are unequal without a call. Raises a failing Equals.
bool SameFormatOptions(ITVOObject* a, ITVOObject* b) {
    if (IsEqualObject(a, b)) return true;
    if (!a || !b) return false;
    ATL::CComBSTR classOfA = ClassNameOf(a), classOfB = ClassNameOf(b);
    if (classOfA && classOfB && !CompareBstr(classOfA, classOfB, caseSensitive)) return false;
    return AreEqual<ITVOObject>(a, b);
}

}  // namespace

struct CExportOptionsData {
    VoReportExportFormatEnum m_ExportFormatType = voReportExportFormatPDF;
    ATL::CComPtr<IDispatch> m_spFormatOptions;
    BOOL m_UseDefault = FALSE;
    ATL::CComPtr<ITVOPropertyBag> m_spExportOptionsEx;
};

namespace ko_kinds {
// The format options: copied and compared through ITVOObject, so that the options of every
// class take part, page-based or not. A deep copy hands over a clone; an object without
// ITVOObject cannot be cloned and is handed over itself, and counts as none in a compare.
struct FormatOptions : Object<IDispatch> {
    template <class Get, class Put>
    static void Copy(CopyOrCompareMembers<ITVOExportOptions>& c, ITVOExportOptions*,
                     const ATL::CComPtr<IDispatch>& m, Get get, Put put) {
        if (c.Copying()) {
            c.Run([&]() -> HRESULT {
                ATL::CComPtr<IDispatch> handed = m;
                ATL::CComPtr<ITVOObject> object = AsObject(m);
                if (object && c.Deep()) {
                    ATL::CComPtr<ITVOObject> clone;
                    HRESULT hr = object->Clone(c.Deep(), &clone);
                    if (FAILED(hr)) return hr;
                    handed.Release();
                    if (clone && FAILED(hr = clone->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&handed))))
                        return hr;
                }
                return (c.Other()->*put)(handed);
            });
            return;
        }
        c.Run([&]() -> HRESULT {
            ATL::CComPtr<IDispatch> theirs;
            HRESULT hr = (c.Other()->*get)(&theirs);
            if (FAILED(hr)) return hr;
            if (!SameFormatOptions(AsObject(m), AsObject(theirs))) *c.Equal() = VARIANT_FALSE;
            return S_OK;
        });
    }
};
}  // namespace ko_kinds

class CExportOptions
    : public Cloneable<CExportOptions,
                       ATL::IDispatchImpl<ITVOExportOptions, &IID_ITVOExportOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOExportOptions>,
      public IVOSAXEventHandlerImpl<CExportOptions>,
      public IVOXmlSerializeImpl<CExportOptions>,
      public _xml_util::ISXmlSerializableImpl<CExportOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CExportOptions, &CLSID_ExportOptions>,
      public CExportOptionsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ExportOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CExportOptions)
        COM_INTERFACE_ENTRY(ITVOExportOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CExportOptions() = default;

    // One order for both paths and the copy. The format options stand under "ExportOptions".
    // A format without a tag is saved as a null string; a missing or unknown tag keeps the
    // format. A load without an object's element leaves no object. The bag is compared through
    // both sides' getters, which create it.
    BEGIN_KO_MEMBERS(CExportOptions, ITVOExportOptions)
        KO_ENUM_ROW(ExportFormatType, ::_xml_util::CReportExportFormatEnumTagMap, L"ExportFormat")
        KO_PROPERTY_ROW(ExportOptionsEx, m_spExportOptionsEx, ::ko_kinds::LazyObject<ITVOPropertyBag>,
                        L"ExportOptionsEx")
        KO_PROPERTY_ROW(FormatOptions, m_spFormatOptions, ::ko_kinds::FormatOptions, L"ExportOptions")
        KO_BOOL_FLAG(UseDefault, L"UseDefault")
    END_KO_MEMBERS()

    // Stored without a range check.
    STDMETHOD(get_ExportFormatType)(VoReportExportFormatEnum* out) override {
        if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, KO_AT(kFormatTypeLine));
        *out = m_ExportFormatType;
        return S_OK;
    }
    STDMETHOD(put_ExportFormatType)(VoReportExportFormatEnum value) override {
        return KOPutValue(m_ExportFormatType, value);
    }

    // Never created here: only what was set, loaded, copied or made by format.
    STDMETHOD(get_FormatOptions)(IDispatch** out) override { return KOGetChild(m_spFormatOptions.p, out); }
    STDMETHOD(put_FormatOptions)(IDispatch* value) override { return KOPutChild(m_spFormatOptions, value); }

    // Created on the first get; a failed creation is answered and leaves none, so the next get
    // tries again.
    STDMETHOD(get_ExportOptionsEx)(ITVOPropertyBag** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChildHr(m_spExportOptionsEx, CLSID_PropertyBag, out);
    }
    STDMETHOD(put_ExportOptionsEx)(ITVOPropertyBag* value) override { return KOPutChild(m_spExportOptionsEx, value); }

    STDMETHOD(createExportOptionsByFormat)(VoReportExportFormatEnum format, ITVOExportOptions** out) override;

    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    HRESULT CopyOrCompare(ITVOExportOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

// A shallow clone under the new format, with a new options object of that format in place of
// the shared one. When that object cannot be created the new export options hold none and the
// answer is S_FALSE. A failure hands out nothing.
STDMETHODIMP CExportOptions::createExportOptionsByFormat(VoReportExportFormatEnum format, ITVOExportOptions** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    KO_METHOD_BEGIN
    ATL::CComPtr<ITVOExportOptions> created;
    HRESULT hr = Clone(VARIANT_FALSE, &created);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = created->put_ExportFormatType(format))) return hr;
    HRESULT answer = S_OK;
    {
        ComInitializedForCall com;
        ATL::CComPtr<IDispatch> options;
        if (FAILED(CreateFormatOptions(format, &options))) answer = S_FALSE;
        if (FAILED(hr = created->put_FormatOptions(options))) return hr;
    }
    *out = created.Detach();
    return answer;
    KO_METHOD_END
}

TABULON_OBJECT_ENTRY(ExportOptions, CExportOptions);
