// An image held in a blob field of the data source, named by the formula form of the field's
// name, on the graphic part (cropping, stored size and scaling).
#include "itvographicobjectimpl.h"
#include "objectmap.h"
#include "supporterrorinfo.h"

using CKOBlobFieldObjectPart = ITVOGraphicObjectImpl<voReportObjectKindBlobField, ITVOBlobFieldObject>;

struct CKOBlobFieldObjectData {
    ATL::CComBSTR m_DataSource;
};

class CKOBlobFieldObject : public KOReportObject<CKOBlobFieldObject, CKOBlobFieldObjectPart, &CLSID_BlobFieldObject>,
                           public KOSupportErrorInfoImpl<&IID_ITVOBlobFieldObject>,
                           public CKOBlobFieldObjectData {
public:
    DECLARE_KO_CLASS_NAME(BlobFieldObject)

    BEGIN_COM_MAP(CKOBlobFieldObject)
        COM_INTERFACE_ENTRY(ITVOBlobFieldObject)
        COM_INTERFACE_ENTRY(ITVOReportObject)
        COM_INTERFACE_ENTRY(ITVOGraphicObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // The property DataSourceName is the element "DataSource" on both paths.
    BEGIN_KO_MEMBERS(CKOBlobFieldObject, ITVOBlobFieldObject)
        KO_BASE_PART(CKOBlobFieldObjectPart)
        KO_PROPERTY_ROW(DataSourceName, m_DataSource, ::ko_kinds::String, L"DataSource")
    END_KO_MEMBERS()

    // A copy that cannot be made is answered as E_OUTOFMEMORY, not as a NULL text.
    STDMETHOD(get_DataSourceName)(BSTR* out) override { return KOGetString(m_DataSource, out); }
    STDMETHOD(put_DataSourceName)(BSTR value) override { return KOPutString(m_DataSource, value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOBlobFieldObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(BlobFieldObject, CKOBlobFieldObject);
