// The client's class factory: which class a type name creates, the further classes a client names
// included.
#include "endtoend_support.h"

namespace endtoend {
namespace {

// Each case makes a factory, asks it for one type name, and identifies the created class by one
// interface it must support and one it must refuse.
TEST(ClientClassFactory, CreatesTheClassOfATypeName) {
    struct Case {
        const char* what;
        std::vector<tabulon_client::NamedClass> more;
        const wchar_t* typeName;
        const IID* answered;  // nullptr: nothing is created
        const IID* notAnswered;
        int length = -1;  // of the BSTR made of typeName, -1 for up to its NUL
    };
    // The last two cases put a NUL inside the BSTR, so their lengths are counted by hand.
    // "VireoRuvozov.SortInfo" has 21 characters, and the NUL and the X make 23;
    // "VireoRuvozov.SortInf" has 20, and the NUL and the o make 22. The first still creates
    // SortInfo and the second creates nothing, so the name ends at the NUL.
    const Case cases[] = {
        {"a model class", {}, L"VireoRuvozov.SortInfo", &IID_ITVOSortInfo, &IID_ITVOPageMargins},
        {"another model class", {}, L"VireoRuvozov.PageMargins", &IID_ITVOPageMargins, &IID_ITVOSortInfo},
        {"a type name cut short", {}, L"VireoRuvozov.SortInf", nullptr, nullptr},
        {"a type name with more after it", {}, L"VireoRuvozov.SortInfoX", nullptr, nullptr},
        {"the prefix alone", {}, L"VireoRuvozov.", nullptr, nullptr},
        {"a model class's name without the prefix", {}, L"SortInfo", nullptr, nullptr},
        {"a further class named like a model class takes its place",
         {{L"VireoRuvozov.SortInfo", CLSID_PageMargins}},
         L"VireoRuvozov.SortInfo",
         &IID_ITVOPageMargins,
         &IID_ITVOSortInfo},
        {"a further class under a name of its own",
         {{L"VireoRuvozov.Margins", CLSID_PageMargins}, {L"VireoRuvozov.Sort", CLSID_SortInfo}},
         L"VireoRuvozov.Margins",
         &IID_ITVOPageMargins,
         &IID_ITVOSortInfo},
        {"the later of two further classes of one name",
         {{L"VireoRuvozov.Margins", CLSID_SortInfo}, {L"VireoRuvozov.Margins", CLSID_PageMargins}},
         L"VireoRuvozov.Margins",
         &IID_ITVOPageMargins,
         &IID_ITVOSortInfo},
        {"a further class without the model's prefix", {{L"Margins", CLSID_PageMargins}}, L"Margins", nullptr, nullptr},
        {"a model class's name, then a NUL and more in the BSTR", {}, L"VireoRuvozov.SortInfo\0X", &IID_ITVOSortInfo,
         &IID_ITVOPageMargins, 23},
        {"a model class's name cut short by a NUL in the BSTR", {}, L"VireoRuvozov.SortInf\0o", nullptr, nullptr, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new factory for every case, so the further classes named in one cannot answer in the
        // next.
        CComPtr<PersistObjectFactory> factory;
        ASSERT_EQ(CreateClassFactory(&factory, c.more), S_OK);
        CComPtr<IUnknown> object;
        // Without a length the copy stops at the first NUL; with one, exactly that many characters
        // are copied, the NUL and what follows it included.
        const CComBSTR typeName = c.length < 0 ? CComBSTR(c.typeName) : CComBSTR(c.length, c.typeName);
        // Asks for IUnknown, which every COM object supports, so creation cannot fail over an
        // interface and the queries below decide which class was made.
        const HRESULT hr = factory->CreateObject(typeName, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
        if (!c.answered) {
            // Any failure code will do, but the output pointer must stay null.
            EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << LastErrorText();
        ASSERT_NE(object, nullptr);
        CComPtr<IUnknown> face;
        EXPECT_EQ(object->QueryInterface(*c.answered, reinterpret_cast<void**>(&face)), S_OK);
        // Gives back the first reference before the pointer is filled again; the second query
        // would otherwise overwrite it and leak the object.
        face.Release();
        EXPECT_EQ(object->QueryInterface(*c.notAnswered, reinterpret_cast<void**>(&face)), E_NOINTERFACE);
    }
}

}  // namespace
}  // namespace endtoend
