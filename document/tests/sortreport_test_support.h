// The sort-info and report-options tests load the module and put its class objects in place for
// COM, the way a client's process does it, and give the persistence paths a factory for these
// classes (they have no ProgID to be found by).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "platform/xmldom.h"
#include "persisting_module_test.h"
#include "xml_test_helpers.h"
#include "tabulon.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using namespace xml_test;

class DocumentTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_SortInfo, &CLSID_SortInfos, &CLSID_ReportOptions};
    }
    std::vector<NamedClass> NamedClasses() const override {
        return {{L"VireoRuvozov.SortInfo", &CLSID_SortInfo},
                {L"VireoRuvozov.SortInfos", &CLSID_SortInfos},
                {L"VireoRuvozov.ReportOptions", &CLSID_ReportOptions}};
    }
};

using com_test::TakeBstr;

using com_test::SameObject;

template <class I>
bool AreEqualObjects(I* a, I* b) {
    return com_test::Equal(a, b);
}
