// The chart text options as the chart style makes them: directly, not through COM.
#pragma once

#include "tabulon.h"

// A new chart text options object (constructor and FinalConstruct run), with one reference.
HRESULT MakeChartTextOptions(ITVOChartTextOptions** out) noexcept;
