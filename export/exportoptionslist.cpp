// A list of export options: found and removed by export format, and filled with one export
// options object for every supported format.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneablecollection.h"
#include "com_initialized.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// The DOM container element of the items.
inline constexpr wchar_t kExportOptionsListContainer[] = L"VireoRuvozov.ExportOptionsList";

class CExportOptionsList;
using CExportOptionsListCollection =
    CloneableCollection<CExportOptionsList,
                        IKOComPtrCollectionDispatchImpl<ITVOExportOptions, ITVOExportOptionsList,
                                                        &IID_ITVOExportOptionsList,
                                                        &LIBID_VireoRuvozovReportDefModelLib>,
                        ITVOExportOptionsList, ITVOExportOptions>;

class CExportOptionsList : public CExportOptionsListCollection,
                           public IVOSAXEventHandlerImpl<CExportOptionsList>,
                           public IVOXmlSerializeImpl<CExportOptionsList>,
                           public _xml_util::ISXmlSerializableImpl<CExportOptionsList>,
                           public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                           public ATL::CComCoClass<CExportOptionsList, &CLSID_ExportOptionsList> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ExportOptionsList)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CExportOptionsList)
        COM_INTERFACE_ENTRY(ITVOExportOptionsList)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CExportOptionsList() = default;

    // On the DOM path the items stand inside a "VireoRuvozov.ExportOptionsList" element, on the
    // SAX path bare. Every item is held as export options: a loaded object of another class
    // becomes a NULL item.
    BEGIN_KO_MEMBERS(CExportOptionsList, ITVOExportOptionsList)
        KO_ITEMS_IN_ROW(m_store.m_coll, ITVOExportOptions, kExportOptionsListContainer, L"VireoRuvozov.ExportOptions")
    END_KO_MEMBERS()

    STDMETHOD(getExportOptions)(LONG index, ITVOExportOptions** out) override { return get_Item(index, out); }
    STDMETHOD(isContainedExportFormatType)(VoReportExportFormatEnum format, VARIANT_BOOL* out) override;
    STDMETHOD(removeExportOptionsByExportFormatType)(VoReportExportFormatEnum format, VARIANT_BOOL* out) override;
    STDMETHOD(createSupportedExportFormats)(ITVOExportOptionsList** list) override;

private:
    // The first position whose item has format (NULL items passed over), -1 for none; the
    // list's own Count and Item are asked, and a failing call is the answer.
    HRESULT FindFormat(VoReportExportFormatEnum format, LONG* position);
};

HRESULT CExportOptionsList::FindFormat(VoReportExportFormatEnum format, LONG* position) {
    *position = -1;
    ITVOExportOptionsList* self = this;
    LONG count = 0;
    HRESULT hr = self->get_Count(&count);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < count; ++i) {
        ATL::CComPtr<ITVOExportOptions> item;
        if (FAILED(hr = self->get_Item(i, &item))) return hr;
        if (!item) continue;
        VoReportExportFormatEnum itemFormat = voReportExportFormatVireoRuvozov;
        if (FAILED(hr = item->get_ExportFormatType(&itemFormat))) return hr;
        if (itemFormat == format) {
            *position = i;
            return S_OK;
        }
    }
    return S_OK;
}

STDMETHODIMP CExportOptionsList::isContainedExportFormatType(VoReportExportFormatEnum format, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    KO_METHOD_BEGIN
    LONG position = -1;
    HRESULT hr = FindFormat(format, &position);
    if (FAILED(hr)) return hr;
    *out = position >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
    KO_METHOD_END
}

// Only the first item of the format goes.
STDMETHODIMP CExportOptionsList::removeExportOptionsByExportFormatType(VoReportExportFormatEnum format,
                                                                      VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    KO_METHOD_BEGIN
    LONG position = -1;
    HRESULT hr = FindFormat(format, &position);
    if (FAILED(hr)) return hr;
    if (position >= 0 && FAILED(hr = Remove(position))) return hr;
    *out = position >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
    KO_METHOD_END
}

// The list that *list designates receives the items after those it holds; this list is not
// used. A caller without a list (a late-bound caller's out value is NULL) receives a new one.
// Each item comes from a new prototype's createExportOptionsByFormat, in the order below, so it
// carries its format and a new options object of that format (none where the format has no
// class, or where it cannot be created); an item that does not come back is left out.
STDMETHODIMP CExportOptionsList::createSupportedExportFormats(ITVOExportOptionsList** list) {
    if (!list) return E_POINTER;
    static constexpr VoReportExportFormatEnum kSupported[] = {
        voReportExportFormatVireoRuvozov,
        voReportExportFormatMSWord,
        voReportExportFormatMSExcel,
        voReportExportFormatRTF,
        voReportExportFormatHTML,
        voReportExportFormatPDF,
        voReportExportFormatRecordToMSExcel,
        voReportExportFormatText,
        voReportExportFormatCharacterSeparatedValues,
        voReportExportFormatTabSeparatedText,
        voReportExportFormatEditableRTF,
        voReportExportFormatXML,
        voReportExportFormatReportDef,
        voReportExportFormatPaginatedTxt,
        voReportExportFormatPaginatedTtx,
        voReportExportFormatMHTML,
        voReportExportFormatRPTR,
        voReportExportFormatXLSX,
    };
    KO_METHOD_BEGIN
    ComInitializedForCall com;
    ATL::CComPtr<ITVOExportOptionsList> target = *list;
    const bool created = !target;
    if (created) {
        HRESULT hr = CoCreateInstance(CLSID_ExportOptionsList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITVOExportOptionsList, reinterpret_cast<void**>(&target));
        if (FAILED(hr)) return hr;
    }
    HRESULT answer = S_FALSE;
    ATL::CComPtr<ITVOExportOptions> prototype;
    if (SUCCEEDED(CoCreateInstance(CLSID_ExportOptions, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOExportOptions,
                                   reinterpret_cast<void**>(&prototype)))) {
        for (VoReportExportFormatEnum format : kSupported) {
            ATL::CComPtr<ITVOExportOptions> item;
            prototype->createExportOptionsByFormat(format, &item);
            if (item) target->Add(item);
        }
        answer = S_OK;
    }
    if (created) *list = target.Detach();  // empty when the prototype could not be made (S_FALSE)
    return answer;
    KO_METHOD_END
}

TABULON_OBJECT_ENTRY(ExportOptionsList, CExportOptionsList);
