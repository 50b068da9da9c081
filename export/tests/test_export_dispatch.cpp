// The XML export classes through IDispatch: names, DISPIDs and the slots behind them.
#include "export_test_support.h"

namespace {

using ExportDispatchTest = ExportTest;

TEST_F(ExportDispatchTest, PropertiesAnswerTheirDispidsAndReachTheirSlots) {
    // The objects are asked for IDispatch straight away, so the puts and gets in the loop go by
    // DISPID and not through the class interfaces.
    CComPtr<IDispatch> format, formats, options;
    ASSERT_EQ(CoCreateInstance(CLSID_XMLExportFormat, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&format)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_XMLExportFormats, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&formats)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_XMLExportFormatOptions, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&options)),
              S_OK);
    // DISPIDs count per class: 1 is Name on the format, DefaultExportSelection on the collection
    // and ExportSelection on the options, so each row names its object too.
    const struct {
        IDispatch* object;
        const wchar_t* name;
        DISPID id;
        CComVariant value;
    } kCases[] = {
        {format, L"Name", 1, CComVariant(L"Flavour")},
        {format, L"Description", 2, CComVariant(L"About")},
        {format, L"FileExtension", 3, CComVariant(L"xml")},
        {format, L"ExportBlobField", 4, CComVariant(true)},
        {formats, L"DefaultExportSelection", 1, CComVariant(LONG(3))},
        {options, L"ExportSelection", 1, CComVariant(LONG(-1))},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(IdOf(k.object, k.name), k.id) << Narrow(k.name);
        ASSERT_EQ(PutProperty(k.object, k.id, k.value), S_OK) << Narrow(k.name);
        CComVariant got = GetProperty(k.object, k.id);
        // The type is checked apart from the value, so a failure tells which went wrong.
        // CComVariant(true) must come back as VT_BOOL, and a LONG as VT_I4.
        EXPECT_EQ(got.vt, k.value.vt) << Narrow(k.name);
        EXPECT_TRUE(got == k.value) << Narrow(k.name);
    }
    // The values reached the class interfaces' own getters.
    CComPtr<ITVOXMLExportFormat> f;
    // Asks the same object for its class interface. What Invoke stored must be readable here,
    // which shows that both ways in share one state.
    ASSERT_EQ(format->QueryInterface(IID_ITVOXMLExportFormat, reinterpret_cast<void**>(&f)), S_OK);
    CComBSTR extension;
    EXPECT_EQ(f->get_FileExtension(&extension), S_OK);
    EXPECT_STREQ(extension, L"xml");
    CComPtr<ITVOXMLExportFormatOptions> o;
    ASSERT_EQ(options->QueryInterface(IID_ITVOXMLExportFormatOptions, reinterpret_cast<void**>(&o)), S_OK);
    // Starts at 0 because -1 is the value expected from the late-bound put.
    LONG selection = 0;
    EXPECT_EQ(o->get_ExportSelection(&selection), S_OK);
    EXPECT_EQ(selection, -1);

    // The collection's methods keep the collection DISPIDs.
    for (const auto& [name, id] : {std::pair{L"Count", 1010}, std::pair{L"Add", 1011}, std::pair{L"Item", 0},
                                   std::pair{L"Clone", 1001}, std::pair{L"FindIndexOf", 1016}})
        EXPECT_EQ(IdOf(formats, name), id) << Narrow(name);
    // ClassName is checked on the options object, which is no collection, and has its id there as
    // well.
    EXPECT_EQ(IdOf(options, L"ClassName"), 1004);
}

}  // namespace
