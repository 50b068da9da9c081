// Test classes of late rows, defined before those of early rows: the map takes the rows' order.
#include "testclass.h"

// Registers the way a class of the module does, without the test's refusal switch.
class CTestRuvozoVtateInfo : public CTestClass<CTestRuvozoVtateInfo, &CLSID_RuvozoVtateInfo, false> {
public:
    static constexpr char kCoclass[] = "RuvozoVtateInfo";
    DECLARE_TABULON_REGISTRY()
};
TABULON_OBJECT_ENTRY(RuvozoVtateInfo, CTestRuvozoVtateInfo);

class CTestCommonFieldFormat : public CTestClass<CTestCommonFieldFormat, &CLSID_CommonFieldFormat, true> {
public:
    static constexpr char kCoclass[] = "CommonFieldFormat";
};
TABULON_OBJECT_ENTRY(CommonFieldFormat, CTestCommonFieldFormat);

class CTestBorder : public CTestClass<CTestBorder, &CLSID_Border, true> {
public:
    static constexpr char kCoclass[] = "Border";
};
TABULON_OBJECT_ENTRY(Border, CTestBorder);
