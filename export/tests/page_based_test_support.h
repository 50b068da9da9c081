// The page-based export format options under test: a row per class (its CLSID, class interface,
// the elements it persists after the page range, and how to move every member of its own away
// from its default), and a fixture that puts their class objects in place, with the plain text
// options' (which are not page-based).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "export_test_support.h"

using xml_test::SaxDocument;

struct PageBasedClass {
    const wchar_t* className;  // the XML class name
    const CLSID* clsid;
    const IID* iid;
    // The elements after "StartPageNumber" and "EndPageNumber", on both paths, in order.
    std::vector<std::wstring> ownElements;
    // Sets each of the class's own members to a value other than its default.
    void (*populate)(IUnknown* object);
};

// The page-based classes of the module.
const std::vector<PageBasedClass>& PageBasedClasses();

class PageBasedExportTest : public ExportTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> out = ExportTest::Classes();
        for (const auto& c : PageBasedClasses()) out.push_back(c.clsid);
        out.push_back(&CLSID_TextExportFormatOptions);
        return out;
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> out = ExportTest::NamedClasses();
        for (const auto& c : PageBasedClasses()) out.push_back({c.className, c.clsid});
        out.push_back({L"VireoRuvozov.TextExportFormatOptions", &CLSID_TextExportFormatOptions});
        return out;
    }

    static CComPtr<ITVOPageBasedExportFormatOptions> New(const PageBasedClass& c) {
        return Create<ITVOPageBasedExportFormatOptions>(*c.clsid);
    }
    // A new object with the page range and, when populated, its own members set.
    static CComPtr<ITVOPageBasedExportFormatOptions> NewWith(const PageBasedClass& c, LONG start, LONG end,
                                                             bool populated) {
        CComPtr<ITVOPageBasedExportFormatOptions> o = New(c);
        if (!o) return o;
        EXPECT_EQ(o->put_StartPageNumber(start), S_OK);
        EXPECT_EQ(o->put_EndPageNumber(end), S_OK);
        if (populated) c.populate(o);
        return o;
    }
    static std::pair<LONG, LONG> RangeOf(ITVOPageBasedExportFormatOptions* o) {
        std::pair<LONG, LONG> range{-99, -99};
        EXPECT_EQ(o->get_StartPageNumber(&range.first), S_OK);
        EXPECT_EQ(o->get_EndPageNumber(&range.second), S_OK);
        return range;
    }
    // The names of the elements the SAX path writes, in order.
    static std::vector<std::wstring> SaxElementNames(IUnknown* o) { return ChildNames(Parse(SaxSave(o))); }
    static std::vector<std::wstring> WithRange(const std::vector<std::wstring>& own) {
        std::vector<std::wstring> all{L"StartPageNumber", L"EndPageNumber"};
        all.insert(all.end(), own.begin(), own.end());
        return all;
    }

};

// changed and plain compare unequal either way round; a copy of changed onto plain makes them equal.
inline void ExpectADifferenceThatACopyRemoves(ITVOPageBasedExportFormatOptions* changed,
                                              ITVOPageBasedExportFormatOptions* plain, VARIANT_BOOL deep) {
    EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(changed, plain));
    EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(plain, changed));
    ASSERT_EQ(changed->CopyTo(plain, deep), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(changed, plain));
}

// The class interface of a page-based object.
template <class I>
CComPtr<I> As(IUnknown* object) {
    CComPtr<I> p;
    EXPECT_EQ(object->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
    return p;
}
