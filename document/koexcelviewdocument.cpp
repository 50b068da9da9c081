#include "koexcelviewdocument.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

namespace {
// The line that a bad CopyOrCompare mode is reported with, kept as logs have always shown it.
constexpr int kBadModeLine = 56;
}  // namespace

// The out pointer is tested first; a failed creation holds nothing, so a later get tries again.
STDMETHODIMP CKOExcelViewDocument::get_ExcelViewInfos(ITVOExcelViewInfos** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return KOGetOrCreateChildHr(m_spExcelViewInfos, CLSID_ExcelViewInfos, out);
}

// The storage is never created here; the view infos are, so comparing leaves both documents
// holding a collection.
HRESULT CKOExcelViewDocument::CopyOrCompare(ITVOExcelViewDocument* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                            int mode) {
    using I = ITVOExcelViewDocument;
    CopyOrCompareMembers<I> m(other, deep, equal, mode, KO_AT(kBadModeLine));
    m.LazyObject(this, m_spExcelStorage.p, &I::get_ExcelStorage, &I::put_ExcelStorage);
    m.LazyObject(this, m_spExcelViewInfos.p, &I::get_ExcelViewInfos, &I::put_ExcelViewInfos);
    return m.Result();
}

void CKOExcelViewDocument::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (load) {
        ReadObjectMember(element, L"Storage", context, m_spExcelStorage);
        ReadObjectMember(element, L"ViewInfos", context, m_spExcelViewInfos);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteObjectChild(element, L"Storage", m_spExcelStorage, context);
    WriteObjectChild(element, L"ViewInfos", m_spExcelViewInfos, context);
}

TABULON_OBJECT_ENTRY(ExcelViewDocument, CKOExcelViewDocument);
