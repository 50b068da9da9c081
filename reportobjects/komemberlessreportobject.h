// The report objects that hold nothing of their own (map, OLAP grid, flash): the shared part
// under a class whose kind is fixed, told apart from the others by its class alone. A class X
// derives from KOMemberlessReportObject<X, kind, class interface, &CLSID>, names its class, puts
// KO_BASE_PART(Part) as its one row and declares its CopyOrCompare with
// DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE (see komapobject.cpp).
#pragma once

#include "itvoreportobjectimpl.h"
#include "supporterrorinfo.h"

template <class X, VoReportObjectKindEnum Kind, class I, const CLSID* Clsid>
class KOMemberlessReportObject : public KOReportObject<X, ITVOReportObjectImpl<Kind, I>, Clsid>,
                                 public KOSupportErrorInfoImpl<&::InterfaceIID<I>::value> {
public:
    using Part = ITVOReportObjectImpl<Kind, I>;

    // The class interface first; its errors alone would be reported, and no method sets any.
    BEGIN_COM_MAP(KOMemberlessReportObject)
        COM_INTERFACE_ENTRY(I)
        COM_INTERFACE_ENTRY2(ITVOReportObject, I)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        KO_REPORT_OBJECT_COM_MAP_TAIL()
    END_COM_MAP()
};
