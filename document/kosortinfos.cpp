#include "kosortinfos.h"

#include "objectmap.h"
#include "xml_dom_containers.h"
#include "xml_dom_values.h"

// Goes through the collection's own Count and Item, so that a NULL item or one whose getter
// fails is passed over instead of ending the search. Not found is S_OK with -1.
STDMETHODIMP CKOSortInfos::Find(LONG groupNumber, LONG* index) {
    if (!index) return E_INVALIDARG;
    *index = -1;
    KO_METHOD_BEGIN
    ITVOSortInfos* self = this;
    LONG count = 0;
    if (FAILED(self->get_Count(&count))) count = 0;
    for (LONG i = 0; i < count && *index == -1; ++i) {
        ATL::CComPtr<ITVOSortInfo> item;
        if (FAILED(self->get_Item(i, &item)) || !item) continue;
        LONG number = 0;
        if (SUCCEEDED(item->get_GroupNumber(&number)) && number == groupNumber) *index = i;
    }
    return S_OK;
    KO_METHOD_END
}

TABULON_OBJECT_ENTRY(SortInfos, CKOSortInfos);
