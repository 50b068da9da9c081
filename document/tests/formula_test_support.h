// The condition formula that the layout, print-setup and definition tests put into collections.
#pragma once

#include <gtest/gtest.h>

#include "atl/atl.h"
#include "loaded_module_test.h"
#include "tabulon.h"

namespace formula_test {

inline ATL::CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text) {
    ATL::CComPtr<ITVOConditionFormula> f = LoadedModuleTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (f) {
        EXPECT_EQ(f->put_Text(ATL::CComBSTR(text)), S_OK);
    }
    return f;
}

}  // namespace formula_test
