// The export classes as a client's process finds them: by the class keys the module registers,
// with no class object put in place, so that the format table's in-process creations go through
// the registry from within the module.
#include "export_options_test_support.h"

namespace {

TEST(ExportRegistration, FormatOptionsAreCreatedInProcessThroughTheClassKeys) {
    HMODULE module = LoadLibraryW(LoadedModuleTest::Wide(TABULON_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr);
    auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);
    {
        CComPtr<ITVOExportOptionsList> caller;
        ASSERT_EQ(CoCreateInstance(CLSID_ExportOptionsList, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOExportOptionsList,
                                   reinterpret_cast<void**>(&caller)),
                  S_OK);
        ITVOExportOptionsList* list = nullptr;
        ASSERT_EQ(caller->createSupportedExportFormats(&list), S_OK);
        CComPtr<ITVOExportOptionsList> filled;
        filled.Attach(list);
        LONG count = 0;
        ASSERT_EQ(filled->get_Count(&count), S_OK);
        EXPECT_EQ(count, 18);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<ITVOExportOptions> item;
            ASSERT_EQ(filled->get_Item(i, &item), S_OK);
            VoReportExportFormatEnum format{};
            item->get_ExportFormatType(&format);
            CComPtr<IDispatch> options;
            item->get_FormatOptions(&options);
            const bool classless = format == 0 || format == 12 || format == 17;
            EXPECT_EQ(options == nullptr, classless) << format;
            if (options) {
                EXPECT_TRUE(Answers(options, IID_ITVOObject)) << format;
            }
        }
    }
    EXPECT_EQ(unregisterServer(), S_OK);
    // Without the class keys (and no class object in place) nothing is found.
    CComPtr<ITVOExportOptions> none;
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_ExportOptions, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOExportOptions,
                                        reinterpret_cast<void**>(&none))));
    CoFreeUnusedLibrariesEx(0, 0);
    FreeLibrary(module);
}

}  // namespace
