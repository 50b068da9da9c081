// The class that the test module serves, shared by the module, the client and the tests.
#pragma once

#include "platform/types.h"

PLATFORM_INTERFACE_IID(ITestWidget, "6B0E3C5A-2F41-4D8B-9A77-51C2E0F4A9D3");
struct ITestWidget : IUnknown {
    STDMETHOD(get_Value)(LONG* value) PURE;
    STDMETHOD(put_Value)(LONG value) PURE;

protected:
    ~ITestWidget() = default;
};

inline constexpr CLSID CLSID_TestWidget = make_guid("{D4F1A2B3-7C6E-4E0F-8A9B-3C2D1E0F5A6B}");
#define TEST_WIDGET_CLSID_TEXT L"{D4F1A2B3-7C6E-4E0F-8A9B-3C2D1E0F5A6B}"
#define TEST_WIDGET_PROGID L"Tabulon.TestWidget"
