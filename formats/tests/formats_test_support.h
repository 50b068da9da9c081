// The formats tests load the module and put its class objects in place for COM, so that objects
// are created, and create their children, the way a client's process does it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "loaded_module_test.h"
#include "tabulon.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

class FormatsTest : public LoadedModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_ConditionFormula,
                &CLSID_BooleanFieldFormatConditionFormulas,
                &CLSID_BorderConditionFormulas,
                &CLSID_CommonFieldFormatConditionFormulas,
                &CLSID_DateFieldFormatConditionFormulas,
                &CLSID_DateTimeFieldFormatConditionFormulas,
                &CLSID_FontColorConditionFormulas,
                &CLSID_NumericFieldFormatConditionFormulas,
                &CLSID_ObjectFormatConditionFormulas,
                &CLSID_PageMarginConditionFormulas,
                &CLSID_SectionAreaFormatConditionFormulas,
                &CLSID_TimeFieldFormatConditionFormulas};
    }
};

// The persistence tests create the objects of a document by ProgID, so the module registers.
class FormatsRegisteredTest : public FormatsTest {
protected:
    void SetUp() override {
        FormatsTest::SetUp();
        ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
        FormatsTest::TearDown();
    }
};

using com_test::SameObject;
using com_test::TakeBstr;

inline CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text, LONG syntax = 1, LONG nullTreatment = 0) {
    CComPtr<ITVOConditionFormula> f = FormatsTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (!f) return f;
    EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    EXPECT_EQ(f->put_Syntax(static_cast<VoFormulaSyntaxEnum>(syntax)), S_OK);
    EXPECT_EQ(f->put_FormulaNullTreatment(static_cast<VoFormulaNullTreatmentEnum>(nullTreatment)), S_OK);
    return f;
}
