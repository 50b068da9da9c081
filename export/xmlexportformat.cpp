#include "xmlexportformat.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

STDMETHODIMP CXMLExportFormat::get_Name(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, __FILE__, __LINE__);
    return KOGetString(m_Name, out);
}

STDMETHODIMP CXMLExportFormat::get_Description(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, __FILE__, __LINE__);
    return KOGetString(m_Description, out);
}

STDMETHODIMP CXMLExportFormat::get_FileExtension(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, __FILE__, __LINE__);
    return KOGetString(m_FileExtension, out);
}

// Strings compare case-sensitively (NULL equals empty); the blob flag as a boolean, so 1 and
// VARIANT_TRUE are the same, and a copy hands over VARIANT_TRUE for either.
HRESULT CXMLExportFormat::CopyOrCompare(ITVOXMLExportFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                        int mode) {
    CopyOrCompareMembers<ITVOXMLExportFormat> members(other, deep, equal, mode, KO_HERE);
    members.String(m_Name, &ITVOXMLExportFormat::get_Name, &ITVOXMLExportFormat::put_Name);
    members.String(m_Description, &ITVOXMLExportFormat::get_Description, &ITVOXMLExportFormat::put_Description);
    members.String(m_FileExtension, &ITVOXMLExportFormat::get_FileExtension,
                   &ITVOXMLExportFormat::put_FileExtension);
    members.Flag(m_ExportBlobField, &ITVOXMLExportFormat::get_ExportBlobField,
                 &ITVOXMLExportFormat::put_ExportBlobField);
    return members.Result();
}

void CXMLExportFormat::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    if (load) {
        ReadChild(element, L"Name", &m_Name.m_str);
        ReadChild(element, L"Description", &m_Description.m_str);
        ReadChild(element, L"FileExtension", &m_FileExtension.m_str);
        ReadChild(element, L"ExportBlobField", &m_ExportBlobField, AsVariantBool{});
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"Name", m_Name, context);
    WriteChild(element, L"Description", m_Description, context);
    WriteChild(element, L"FileExtension", m_FileExtension, context);
    WriteChild(element, L"ExportBlobField", m_ExportBlobField, AsVariantBool{});
}

TABULON_OBJECT_ENTRY(XMLExportFormat, CXMLExportFormat);
