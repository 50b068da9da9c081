// VARIANT helpers: texts to field values, VARIANTs of any numeric kind to numbers, and the
// comparison of two VARIANTs.
#pragma once

#include "koformat_x.h"
#include "norlib500/smartptr.h"
#include "platform/oleauto.h"

namespace NorLib500 {
class SResCollection;
}

// Resource identifiers of the localized words for true and false in the module's resource
// collection.
#define IDS_VARIANTUTIL_TRUE 2001
#define IDS_VARIANTUTIL_FALSE 2002

// Numeric for comparisons across types: the 8-, 16- and 32-bit integers, R4, R8 and DECIMAL.
bool IsNumericVariantType(VARTYPE vt);

// A view of the value with one level of reference resolved; strings, objects and arrays are
// shared with the source, so the caller does not clear it.
VARIANT DerefVariant(const VARIANT& value);

class VariantUtil {
public:
    // The text as a value of the given type into pFieldVal. The old value of pFieldVal is
    // released when a new one replaces it; on failure it is left as it was.
    static HRESULT StringToFieldValue(VARTYPE type, const wchar_t* valueStr, VARIANT* pFieldVal, LCID lcid);

    // The resource collection that holds the localized boolean words. The module frame sets it
    // when it has opened its collection and clears it before releasing it.
    static void SetResourceCollection(NorLib500::SResCollection* collection);
    static NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> GetResourceCollection();

    static UINT sm_nIDS_TRUE;
    static UINT sm_nIDS_FALSE;

private:
    // 1 for the locale's word for true, 0 for its word for false, -1 for neither.
    static int MatchLocalizedBool(const wchar_t* text, LCID lcid);
    static HRESULT TextToBool(const wchar_t* valueStr, VARIANT* pFieldVal, LCID lcid);
};

HRESULT VariantToLong(const VARIANT& value, LONG* pVal);
HRESULT VariantToDouble(const VARIANT& value, double* pVal);
bool VariantEquals(const VARIANT& a, const VARIANT& b);
