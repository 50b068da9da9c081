/*
 * Builds one fixed sample drill-down request as a tree of COM objects and compares two such
 * requests. The tree grows from the inside out: report state first, then the request context that
 * holds it, then the page request, then the drill-down request handed to the caller. Each builder
 * keeps its parts in smart pointers and gives up its result only at the end, so a failing step
 * returns its code and releases what was made so far.
 */
#include "requestbuilder.h"

#include "builder_support.h"
#include "kodatadefmodel.h"

namespace tabulon_client {

namespace {

// Neither checks nor clears out, so the caller passes a valid address of an empty pointer; on
// failure nothing is written to it.
HRESULT BuildReportState(ITVORuvozoVtateInfo** out) {
    CComPtr<ITVOFields> parameters;
    RETURN_IF_FAILED(Create(CLSID_Fields, &parameters));
    // These names must match the {?Region} and {?Year} placeholders in the formulas below. Only
    // names are set here, no values. The field is declared inside the loop so that each pass
    // starts with an empty pointer to create into.
    for (const wchar_t* name : {L"Region", L"Year"}) {
        CComPtr<ITVOField> field;
        RETURN_IF_FAILED(Create(CLSID_ParameterField, &field));
        RETURN_IF_FAILED(field->put_Name(CComBSTR(name)));
        RETURN_IF_FAILED(parameters->Add(field));
    }
    CComPtr<ITVODatabaseLogOnInfos> logOn;
    RETURN_IF_FAILED(Create(CLSID_DatabaseLogOnInfos, &logOn));
    RETURN_IF_FAILED(logOn->put_UserName(CComBSTR(L"viewer")));
    RETURN_IF_FAILED(logOn->put_Password(CComBSTR(kSampleRequestPassword)));
    CComPtr<ITVOSortInfos> sorts;
    RETURN_IF_FAILED(Create(CLSID_SortInfos, &sorts));
    for (const wchar_t* name : {L"Orders.Amount", L"Orders.Date"}) {
        CComPtr<ITVOSortInfo> sort;
        RETURN_IF_FAILED(Create(CLSID_SortInfo, &sort));
        RETURN_IF_FAILED(sort->put_SortFieldName(CComBSTR(name)));
        RETURN_IF_FAILED(sort->put_SortDirection(voSortDirectionDescendingOrder));
        RETURN_IF_FAILED(sorts->Add(sort));
    }
    CComPtr<ITVORuvozoVtateInfo> state;
    RETURN_IF_FAILED(Create(CLSID_RuvozoVtateInfo, &state));
    RETURN_IF_FAILED(state->put_ParameterFields(parameters));
    RETURN_IF_FAILED(state->put_DatabaseLogOnInfos(logOn));
    RETURN_IF_FAILED(state->put_SelectionFormula(CComBSTR(L"{Orders.Region} = {?Region}")));
    RETURN_IF_FAILED(state->put_ViewTimeSelectionFormula(CComBSTR(L"Year({Orders.Date}) = {?Year}")));
    RETURN_IF_FAILED(state->put_GroupSelectionFormula(CComBSTR(L"Sum({Orders.Amount}) > 1000")));
    RETURN_IF_FAILED(state->put_InteractiveSortInfos(sorts));
    // VARIANT_TRUE is -1, so a plain C++ true would pass 1 and fail a comparison with
    // VARIANT_TRUE.
    RETURN_IF_FAILED(state->put_ClientSupportsCaching(VARIANT_TRUE));
    *out = state.Detach();
    return S_OK;
}

HRESULT BuildRequestContext(ITVORequestContext** out) {
    CComPtr<ITVOGroupPath> path;
    RETURN_IF_FAILED(Create(CLSID_GroupPath, &path));
    RETURN_IF_FAILED(path->Add(CComBSTR(L"Country")));
    RETURN_IF_FAILED(path->Add(CComBSTR(L"Region")));
    CComPtr<ITVOTotallerNodeID> node;
    RETURN_IF_FAILED(Create(CLSID_TotallerNodeID, &node));
    RETURN_IF_FAILED(node->put_GroupPath(path));
    RETURN_IF_FAILED(node->put_GroupName(CComBSTR(L"North")));
    // Repeats as one text the two steps added to path above, Country and then Region; change both
    // together.
    RETURN_IF_FAILED(node->put_GroupNamePath(CComBSTR(L"Country/Region")));
    CComPtr<ITVOSubreportRequestContext> subreport;
    RETURN_IF_FAILED(Create(CLSID_SubreportRequestContext, &subreport));
    RETURN_IF_FAILED(subreport->put_SubreportName(CComBSTR(L"Order details")));
    RETURN_IF_FAILED(subreport->put_PageNumber(2));
    RETURN_IF_FAILED(subreport->put_XPosition(1440));
    RETURN_IF_FAILED(subreport->put_YPosition(2880));
    CComPtr<ITVOPropertyBag> capabilities;
    RETURN_IF_FAILED(Create(CLSID_PropertyBag, &capabilities));
    RETURN_IF_FAILED(capabilities->put_Item(CComBSTR(L"ImageFormat"), CComVariant(L"png")));
    // The LONG cast makes this a VT_I4 variant, while ImageFormat in the same bag is a string.
    RETURN_IF_FAILED(capabilities->put_Item(CComBSTR(L"MaxPageWidth"), CComVariant(LONG(12240))));
    CComPtr<ITVORuvozoVtateInfo> state;
    RETURN_IF_FAILED(BuildReportState(&state));

    CComPtr<ITVORequestContext> request;
    RETURN_IF_FAILED(Create(CLSID_RequestContext, &request));
    RETURN_IF_FAILED(request->put_SubreportRequestContext(subreport));
    RETURN_IF_FAILED(request->put_TotallerNodeID(node));
    RETURN_IF_FAILED(request->put_RuvozoVtateInfo(state));
    RETURN_IF_FAILED(request->put_ClientCapability(capabilities));
    RETURN_IF_FAILED(request->put_FetchFromServer(VARIANT_FALSE));
    *out = request.Detach();
    return S_OK;
}

}  // namespace

// Clears *out before the first step that can fail, so a caller sees NULL with every failure code
// except E_POINTER, where there is nothing to clear.
HRESULT BuildSampleRequest(ITVODrillDownRequestContext** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CComPtr<ITVORequestContext> request;
    RETURN_IF_FAILED(BuildRequestContext(&request));
    CComPtr<ITVOPageRequestContext> page;
    RETURN_IF_FAILED(Create(CLSID_PageRequestContext, &page));
    RETURN_IF_FAILED(page->put_RequestContext(request));
    // Separate from the subreport context's page number, which is 2.
    RETURN_IF_FAILED(page->put_PageNumber(3));
    RETURN_IF_FAILED(page->put_AllowIncompletePage(VARIANT_TRUE));
    CComPtr<ITVODrillDownRequestContext> drill;
    RETURN_IF_FAILED(Create(CLSID_DrillDownRequestContext, &drill));
    RETURN_IF_FAILED(drill->put_PageRequestContext(page));
    RETURN_IF_FAILED(drill->put_XPosition(4320));
    // The only negative coordinate in the request; the other three are positive.
    RETURN_IF_FAILED(drill->put_YPosition(-15));
    *out = drill.Detach();
    return S_OK;
}

// The HRESULT and the answer are separate: check the code for success before reading *equal.
HRESULT RequestsEqual(ITVODrillDownRequestContext* a, ITVODrillDownRequestContext* b, bool* equal) {
    return ObjectsEqual(a, b, equal);
}

}  // namespace tabulon_client
