// What the frame sets up for XML persistence: the module's own classes by type name.
#include <gtest/gtest.h>

#include "module_test_support.h"
#include "testhooks.h"
#include "testmodel.h"

using namespace module_test;

namespace {

struct LookupCase {
    const wchar_t* typeName;
    const CLSID* clsid;  // NULL: not a class of the module
};

TEST(ModuleXml, ClassLookupAnswersTheClassesOfTheObjectMap) {
    LoadedModule module(TEST_MODULE_PATH);
    ASSERT_NE(module.get(), nullptr) << PlatformLoaderErrorText();
    auto lookup = module.proc<TabulonTestXmlClassLookupFn>("TabulonTestXmlClassLookup");
    ASSERT_NE(lookup, nullptr);
    const LookupCase cases[] = {
        {L"VireoRuvozov.Border", &CLSID_Border},
        {L"VireoRuvozov.ReportDocument", &CLSID_ReportDocument},  // registers no ProgID
        {L"VireoRuvozov.RuvozoVtateInfo", &CLSID_RuvozoVtateInfo},
        {L"VireoRuvozov.Font", nullptr},  // a row whose class this module lacks
        {L"VireoRuvozov.border", nullptr},
        {L"VireoRuvozov.Borde", nullptr},
        {L"VireoRuvozov.BorderX", nullptr},
        {L"Border", nullptr},
        {L"Other.Border", nullptr},
        {L"VireoRuvozov.", nullptr},
        {L"", nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(Narrow(c.typeName));
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(lookup(c.typeName, &clsid), c.clsid ? TRUE : FALSE);
        EXPECT_EQ(clsid, c.clsid ? *c.clsid : GUID_NULL);
    }
    CLSID clsid{};
    EXPECT_FALSE(lookup(nullptr, &clsid));
}

}  // namespace
