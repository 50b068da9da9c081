/*
 * Hands out three stored strings through getters that turn away a NULL out pointer before the
 * string helper runs, and passes copying and comparing on to a shared member-list helper.
 */
#include "xmlexportformat.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_values.h"
#include "xml_names.h"

STDMETHODIMP CXMLExportFormat::get_Name(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, KO_HERE);
    return KOGetString(m_Name, out);
}

STDMETHODIMP CXMLExportFormat::get_Description(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, KO_HERE);
    return KOGetString(m_Description, out);
}

STDMETHODIMP CXMLExportFormat::get_FileExtension(BSTR* out) {
    if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, KO_HERE);
    return KOGetString(m_FileExtension, out);
}

HRESULT CXMLExportFormat::CopyOrCompare(ITVOXMLExportFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                        int mode) {
    // The rows between BEGIN_KO_MEMBERS and END_KO_MEMBERS in the class decide what takes part, so
    // a field added without a row would be neither copied nor compared.
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
}

TABULON_OBJECT_ENTRY(XMLExportFormat, CXMLExportFormat);
