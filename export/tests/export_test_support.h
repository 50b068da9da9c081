// The export tests load the module and put the class objects of the XML export classes in place
// for COM, the way a client's process does it, and give the persistence paths a factory for these
// classes (they register no ProgID to be found by).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::PersistOf;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

class ExportTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_XMLExportFormat, &CLSID_XMLExportFormats, &CLSID_XMLExportFormatOptions};
    }
    std::vector<NamedClass> NamedClasses() const override {
        return {{L"VireoRuvozov.XMLExportFormat", &CLSID_XMLExportFormat},
                {L"VireoRuvozov.XMLExportFormats", &CLSID_XMLExportFormats},
                {L"VireoRuvozov.XMLExportFormatOptions", &CLSID_XMLExportFormatOptions}};
    }
};

using com_test::SameObject;

template <class I>
bool AreEqualObjects(I* a, I* b) {
    return com_test::Equal(a, b);
}

using com_test::Answers;
using com_test::ThreadHasErrorInfo;
using xml_test::RootWith;

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Late-bound access: a member's DISPID, a property put and a property get.
inline DISPID IdOf(IDispatch* d, const wchar_t* name) {
    DISPID id = -999;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(name);
    return id;
}

inline HRESULT PutProperty(IDispatch* d, DISPID id, const VARIANT& value) {
    VARIANT arg = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

inline CComVariant GetProperty(IDispatch* d, DISPID id) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant result;
    EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    return result;
}
