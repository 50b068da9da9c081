// A viewer's request built through COM, the way a viewer builds it: the project's sample request.
#pragma once

#include "client.h"

namespace tabulon_client {

// The password of the sample request's database log-on; no saved text holds it in clear.
inline constexpr wchar_t kSampleRequestPassword[] = L"Pw-0f-the-Viewer!";

// The sample request: a drill-down on a point of page 3, over a page request over a request
// context that carries a subreport request, a group-node identifier, the client's capabilities
// and the report state (parameter fields, a database log-on, selection formulas, interactive sort
// infos). examples/data/sample_request.xml is its saved form.
HRESULT BuildSampleRequest(ITVODrillDownRequestContext** request);
HRESULT RequestsEqual(ITVODrillDownRequestContext* a, ITVODrillDownRequestContext* b, bool* equal);

}  // namespace tabulon_client
