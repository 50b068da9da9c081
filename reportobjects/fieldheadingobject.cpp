// The text that heads a field object: a text object that also names the field object it heads.
// The link is by name only: nothing checks that such a field object exists.
#include "itvotextobjectimpl.h"
#include "objectmap.h"

using CFieldHeadingObjectPart = ITVOTextObjectImpl<voReportObjectKindFieldHeading, ITVOFieldHeadingObject>;

// No error-info support.
class CFieldHeadingObject
    : public KOReportObject<CFieldHeadingObject, CFieldHeadingObjectPart, &CLSID_FieldHeadingObject> {
public:
    DECLARE_KO_CLASS_NAME(FieldHeadingObject)

    // One line of text an inch wide.
    CFieldHeadingObject() {
        m_Width = 1440;
        m_Height = 200;
    }

    BEGIN_COM_MAP(CFieldHeadingObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOFieldHeadingObject)
        COM_INTERFACE_ENTRY2(ITVOReportObject, ITVOFieldHeadingObject)
        COM_INTERFACE_ENTRY2(ITVOTextObject, ITVOFieldHeadingObject)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()

    // After the text part; a DOM load gives an empty name for a missing element.
    BEGIN_KO_MEMBERS(CFieldHeadingObject, ITVOFieldHeadingObject)
        KO_BASE_PART(CFieldHeadingObjectPart)
        KO_STRING(FieldObjectName, L"FieldObjectName")
    END_KO_MEMBERS()

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOFieldHeadingObject, KO_HERE)

private:
    ATL::CComBSTR m_FieldObjectName;
};

TABULON_OBJECT_ENTRY(FieldHeadingObject, CFieldHeadingObject);
