/*
 * Drives one COM error object by three routes: calls on its own and the standard error interfaces,
 * late-bound IDispatch calls, and creation through a shared module's class factory or its
 * registered CLSID. References are counted by hand, so what creation, QueryInterface or a getter
 * hands out is matched by a Release. The first two tests check that balance with
 * ExtendedErrorInfoObjectCount in this process. The module test asks the library's own
 * DllCanUnloadNow instead, and has to release everything before it unloads the library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "extendederror/extendederror.h"
#include "platform/com.h"
#include "platform/comdef.h"
#include "platform/registry.h"
#include "process.h"

namespace {
// The caller owns the one reference returned. A failed creation is only recorded here, because
// ASSERT_ macros need a function that returns void, so a caller that must stop checks the pointer
// for null.
IExtendedErrorInfo* newError() {
    IExtendedErrorInfo* e = nullptr;
    EXPECT_EQ(CreateExtendedErrorInfoObject(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&e)), S_OK);
    return e;
}

// Takes over the BSTR: it is copied, then freed, and the caller's variable must not be read again
// before it is refilled. Null becomes "<null>", which keeps it apart from an empty string.
std::wstring text(BSTR b) {
    std::wstring s = b ? b : L"<null>";
    SysFreeString(b);
    return s;
}
}  // namespace

TEST(ExtendedErrorInfo, PropertiesAndErrorInfoShareState) {
    // Counts are compared with this starting value, so objects that are alive for other reasons do
    // not disturb the test.
    const LONG before = ExtendedErrorInfoObjectCount();
    IExtendedErrorInfo* e = newError();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ExtendedErrorInfoObjectCount(), before + 1);

    BSTR s = nullptr;
    e->get_File(&s);
    EXPECT_EQ(text(s), L"<null>");
    e->put_HResult(REGDB_E_CLASSNOTREG);
    // Each _bstr_t temporary dies at the end of its statement, so the later reads work only if the
    // object keeps its own copy of the text.
    e->put_Source(_bstr_t(L"tabulon.so"));
    e->put_Description(_bstr_t(L"from put"));
    e->put_File(_bstr_t(L"koreportsection"));
    e->put_Line(164);

    ICreateErrorInfo* create = nullptr;
    IErrorInfo* info = nullptr;
    // Both pointers reach the same object and each adds a reference. What is written through one
    // interface is then read through another, in both directions.
    ASSERT_EQ(e->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(&create)), S_OK);
    ASSERT_EQ(e->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    info->GetDescription(&s);
    EXPECT_EQ(text(s), L"from put");
    create->SetDescription(const_cast<LPOLESTR>(L"from create"));
    e->get_Description(&s);
    EXPECT_EQ(text(s), L"from create");
    info->GetSource(&s);
    EXPECT_EQ(text(s), L"tabulon.so");
    HRESULT hr = 0;
    LONG line = 0;
    e->get_HResult(&hr);
    e->get_Line(&line);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(line, 164);
    EXPECT_EQ(e->get_Line(nullptr), E_POINTER);

    IUnknown* u1 = nullptr;
    IUnknown* u2 = nullptr;
    // COM identity: asking for IUnknown must give the same pointer whichever interface is asked,
    // since clients compare those pointers to tell objects apart.
    info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
    create->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
    EXPECT_EQ(u1, u2);
    // Five references are given back here, two to IUnknown and three to the other interfaces; the
    // count must return to its start after the last.
    u1->Release();
    u2->Release();
    info->Release();
    create->Release();
    e->Release();
    EXPECT_EQ(ExtendedErrorInfoObjectCount(), before);
}

TEST(ExtendedErrorInfo, ChainsInnerErrorsAndRefusesCycles) {
    IExtendedErrorInfo* outer = newError();
    IExtendedErrorInfo* middle = newError();
    IExtendedErrorInfo* inner = newError();
    EXPECT_EQ(outer->put_InnerError(middle), S_OK);
    EXPECT_EQ(middle->put_InnerError(inner), S_OK);
    // This link would close the ring outer, middle, inner, outer. Objects that hold each other in
    // a ring never reach a reference count of zero.
    EXPECT_EQ(inner->put_InnerError(outer), E_INVALIDARG);
    EXPECT_EQ(inner->put_InnerError(inner), E_INVALIDARG);
    EXPECT_EQ(middle->put_InnerError(inner), S_OK);  // the same again is no cycle

    IExtendedErrorInfo* got = nullptr;
    outer->get_InnerError(&got);
    EXPECT_EQ(got, middle);
    got->Release();
    // `got` still holds the address of middle, so the getter must write null itself. Null also
    // shows that the two refused puts left inner unchanged.
    inner->get_InnerError(&got);
    EXPECT_EQ(got, nullptr);

    const LONG alive = ExtendedErrorInfoObjectCount();
    // The test gives up its own references to middle and inner, leaving outer as the only one it
    // holds. Releasing outer then frees all three in turn.
    middle->Release();
    inner->Release();
    EXPECT_EQ(ExtendedErrorInfoObjectCount(), alive);  // held by the chain
    outer->Release();
    EXPECT_EQ(ExtendedErrorInfoObjectCount(), alive - 3);
}

TEST(ExtendedErrorInfo, DispatchesPropertiesByName) {
    IExtendedErrorInfo* e = newError();
    struct Case {
        const wchar_t* name;
        DISPID id;
    };
    // Names match without regard to case, as "description" and "LINE" show. For an unknown name
    // the id must also change from 0 to DISPID_UNKNOWN.
    const Case cases[] = {{L"HResult", DISPID_EXTERR_HRESULT}, {L"description", DISPID_EXTERR_DESCRIPTION},
                          {L"LINE", DISPID_EXTERR_LINE},        {L"InnerError", DISPID_EXTERR_INNERERROR},
                          {L"Nothing", DISPID_UNKNOWN}};
    for (const Case& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(e->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), c.id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
        EXPECT_EQ(id, c.id);
    }

    VARIANT arg{};
    arg.vt = VT_I4;
    arg.lVal = 846;
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. `put` points at
    // `arg`, so the later puts change `arg` alone and use the same DISPPARAMS again.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&arg, &named, 1, 1};
    EXPECT_EQ(e->Invoke(DISPID_EXTERR_LINE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    LONG line = 0;
    e->get_Line(&line);
    EXPECT_EQ(line, 846);

    arg.vt = VT_R8;
    // 99 is no possible index here, so reading 0 afterwards proves that Invoke reported the
    // position of the refused argument.
    UINT argErr = 99;
    EXPECT_EQ(e->Invoke(DISPID_EXTERR_SOURCE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);

    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(L"ko_error_x");
    EXPECT_EQ(e->Invoke(DISPID_EXTERR_FILE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    // The caller keeps ownership of a string argument. Freeing it before the property is read back
    // shows that the object took a copy.
    SysFreeString(arg.bstrVal);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result{};
    EXPECT_EQ(e->Invoke(DISPID_EXTERR_FILE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    // text() frees the string inside `result`, so a VariantClear on it afterwards would free it
    // twice.
    EXPECT_EQ(text(result.bstrVal), L"ko_error_x");
    EXPECT_EQ(e->Invoke(DISPID_EXTERR_INNERERROR, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    // A missing inner error comes back as a typed null object, not as an empty VARIANT.
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, nullptr);
    EXPECT_EQ(e->Invoke(77, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    UINT count = 9;
    e->GetTypeInfoCount(&count);
    EXPECT_EQ(count, 0u);
    e->Release();
}

TEST(ExtendedErrorInfo, ModuleHandsOutItsClassFactory) {
    // By full path, as a COM runtime loads it (and as the sanitizer's dlopen needs).
    const std::string path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/libextendederrormodule.so";
    // RTLD_NOW resolves the symbols here, so an undefined function fails the load and not some
    // later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT (*)();
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    auto canUnload = reinterpret_cast<CanUnloadNow>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    // IID_IUnknown serves as a class id that the module does not offer.
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_ExtendedErrorInfo, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The factory alone, before it has made any object, must keep the module from being unloaded.
    EXPECT_EQ(canUnload(), S_FALSE);
    // Any non-null outer pointer asks for aggregation, and the factory is one at hand.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE);  // an object is alive
    info->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // Unloading comes after the last Release, because the code of the objects and the factory lies
    // in the module.
    dlclose(module);
}

TEST(ExtendedErrorInfo, RegisteredModuleIsCreatableByClsid) {
    const std::string path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/libextendederrormodule.so";
    // Registration happens in another process, so this one has to reload its registry before
    // CoCreateInstance can find the class. The same holds after unregistering.
    test_support::RunResult reg = test_support::run({TEST_REGSVR, "/s", path});
    ASSERT_EQ(reg.status, 0) << reg.output;
    ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);

    IExtendedErrorInfo* info = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ExtendedErrorInfo, nullptr, 23, IID_IExtendedErrorInfo,
                               reinterpret_cast<void**>(&info)),
              S_OK);
    EXPECT_EQ(info->put_HResult(E_FAIL), S_OK);
    HRESULT hr = S_OK;
    EXPECT_EQ(info->get_HResult(&hr), S_OK);
    EXPECT_EQ(hr, E_FAIL);
    info->Release();

    test_support::RunResult unreg = test_support::run({TEST_REGSVR, "/u", "/s", path});
    ASSERT_EQ(unreg.status, 0) << unreg.output;
    ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    EXPECT_EQ(CoCreateInstance(CLSID_ExtendedErrorInfo, nullptr, 23, IID_IExtendedErrorInfo,
                               reinterpret_cast<void**>(&info)),
              REGDB_E_CLASSNOTREG);
}
