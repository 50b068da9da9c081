// The options of the XML export format: the number of the XML export format to use, the
// counterpart of the default selection of the document's XML export formats.
#pragma once

#include "koexportformatoptions.h"

struct CXMLExportFormatOptionsData {
    LONG m_ExportSelection = 0;
};

class CXMLExportFormatOptions
    : public KOExportFormatOptions<CXMLExportFormatOptions, ITVOXMLExportFormatOptions,
                                   &CLSID_XMLExportFormatOptions>,
      public CXMLExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(XMLExportFormatOptions)

    // Stored without a range check. CopyOrCompare is the class's own: a copy answers what the
    // target's setter answers.
    BEGIN_KO_MEMBERS(CXMLExportFormatOptions, ITVOXMLExportFormatOptions)
        KO_LONG(ExportSelection, LONG, L"ExportSelection")
    END_KO_MEMBERS()

    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    HRESULT CopyOrCompare(ITVOXMLExportFormatOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override;
};
