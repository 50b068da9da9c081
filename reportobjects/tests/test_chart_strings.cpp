// The texts of the graphic and chart classes: a getter whose copy cannot be made answers
// E_OUTOFMEMORY (never S_OK with NULL, the blob field's name included), and a setter whose copy
// cannot be made answers the same and keeps what it held.
#include <functional>

#include "graphic_test_support.h"

namespace reportobjects_test {
namespace {

using StringsTest = ChildObjectsTest;

struct StringMember {
    const char* what;
    std::function<CComPtr<IUnknown>()> make;
    std::function<HRESULT(IUnknown*, BSTR*)> get;
    std::function<HRESULT(IUnknown*, BSTR)> put;
};

template <class I>
StringMember Member(const char* what, REFCLSID clsid, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*),
                    HRESULT (STDMETHODCALLTYPE I::*put)(BSTR)) {
    return {what, [id = clsid] { return CComPtr<IUnknown>(ReportObjectsTest::Create<I>(id)); },
            [get](IUnknown* o, BSTR* out) { return (CComQIPtr<I>(o).p->*get)(out); },
            [put](IUnknown* o, BSTR value) { return (CComQIPtr<I>(o).p->*put)(value); }};
}

TEST_F(StringsTest, CopiesThatCannotBeMadeAnswerOutOfMemory) {
#ifdef KO_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not answer NULL";
#else
    const StringMember kMembers[] = {
        Member("blob field name", CLSID_BlobFieldObject, &ITVOBlobFieldObject::get_DataSourceName,
               &ITVOBlobFieldObject::put_DataSourceName),
        Member("picture location", CLSID_PictureObject, &ITVOPictureObject::get_GraphicLocation,
               &ITVOPictureObject::put_GraphicLocation),
        Member("cross-tab name", CLSID_CrossTabChartDefinition, &ITVOCrossTabChartDefinition::get_CrossTabObjectName,
               &ITVOCrossTabChartDefinition::put_CrossTabObjectName),
        Member("chart title", CLSID_ChartTextOptions, &ITVOChartTextOptions::get_Title,
               &ITVOChartTextOptions::put_Title),
        Member("chart data title", CLSID_ChartTextOptions, &ITVOChartTextOptions::get_DataTitle,
               &ITVOChartTextOptions::put_DataTitle),
    };
    const UINT kLength = 16u << 20;  // 64 MB of text, above the headroom of the cap
    CComBSTR big;
    big.Attach(SysAllocStringLen(nullptr, kLength));
    ASSERT_TRUE(big);
    for (UINT i = 0; i < kLength; ++i) big.m_str[i] = L'x';
    for (const StringMember& m : kMembers) {
        CComPtr<IUnknown> o = m.make();
        ASSERT_TRUE(o) << m.what;
        ASSERT_EQ(m.put(o, big), S_OK) << m.what;
        HRESULT getHr = S_OK, putHr = S_OK;
        BSTR got = reinterpret_cast<BSTR>(0x1);
        WithAddressSpaceCapped([&] {
            getHr = m.get(o, &got);
            putHr = m.put(o, big.m_str + 1);
        });
        EXPECT_EQ(getHr, E_OUTOFMEMORY) << m.what;
        EXPECT_EQ(got, nullptr) << m.what;
        EXPECT_EQ(putHr, E_OUTOFMEMORY) << m.what;
        CComBSTR kept;
        EXPECT_EQ(m.get(o, &kept), S_OK) << m.what;
        EXPECT_EQ(kept.Length(), kLength) << m.what;
        EXPECT_EQ(m.put(o, nullptr), S_OK);
    }
#endif
}

}  // namespace
}  // namespace reportobjects_test
