/*
 * Checks how COM error information is built, chained, left on the thread, thrown as an exception
 * and turned back into an HRESULT. The fixture runs its tests twice: once with a creator that
 * supplies extended error objects and once with one that refuses, where plain information has to
 * do. A typical test sets up the thread, makes a failing call and reads what the thread then holds
 * into a Report. Reading takes the information off the thread, so it must be set again before
 * another check. The fixture compares the count of extended objects before and after, so each
 * reference taken to one must be released.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "assert_capture.h"
#include "ko_error_x.h"
#include "platform/loader.h"
#include "platform/message.h"

namespace {

// Frees the string after copying it. NULL reads as "<null>", which keeps a value that was not set
// apart from an empty one.
std::wstring take(BSTR b) {
    std::wstring s = b ? b : L"<null>";
    SysFreeString(b);
    return s;
}

// Expected texts are fetched from the system at run time, so the tests don't depend on its exact
// wording.
std::wstring systemText(HRESULT hr) {
    LPWSTR text = nullptr;
    // With the allocate flag the function stores a new buffer's address through this argument,
    // hence the cast. On failure the length is 0 and the pointer stays null, which gives an empty
    // text.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(hr), 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring s(text ? text : L"", n);
    LocalFree(text);
    // System messages end in a line break, which the code under test removes. The size check keeps
    // substr from starting before the text.
    if (s.size() >= 2 && s.substr(s.size() - 2) == L"\r\n") s.resize(s.size() - 2);
    return s;
}

// The creator for the extended runs. It checks the arguments it is called with and creates only
// the extended error class.
HRESULT extendedAvailable(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(context, 23u);
    if (clsid != CLSID_ExtendedErrorInfo) return REGDB_E_CLASSNOTREG;
    return CreateExtendedErrorInfoObject(riid, ppv);
}

// The creator for the fallback runs. It fails as for an unregistered class, which leaves the code
// under test with plain error information.
HRESULT extendedMissing(REFCLSID, IUnknown*, DWORD, REFIID, void** ppv) {
    *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}

// What a thread's error information says, read through every face it has.
struct Report {
    bool present = false;
    bool extended = false;
    HRESULT hr = 0;
    std::wstring description, source, file;
    LONG line = 0;
    IExtendedErrorInfo* inner = nullptr;  // owned
    // Gives up the reference that get_InnerError handed over. Reports are passed by reference,
    // since a copy would release the same object again.
    ~Report() {
        if (inner) inner->Release();
    }
};

// Borrows the object; the caller still has to release it. For plain information the extended
// fields keep their initial values.
void read(IErrorInfo* info, Report& r) {
    r.present = info != nullptr;
    if (!info) return;
    BSTR b = nullptr;
    info->GetDescription(&b);
    r.description = take(b);
    // The previous string was freed by take(), so the pointer is cleared. A getter that fails
    // without writing then reads as "<null>" and not as freed memory.
    b = nullptr;
    info->GetSource(&b);
    r.source = take(b);
    IExtendedErrorInfo* ext = nullptr;
    if (SUCCEEDED(info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&ext)))) {
        r.extended = true;
        ext->get_HResult(&r.hr);
        b = nullptr;
        ext->get_File(&b);
        r.file = take(b);
        ext->get_Line(&r.line);
        ext->get_InnerError(&r.inner);
        ext->Release();
    }
}

void readThread(Report& r) {
    IErrorInfo* info = nullptr;
    // GetErrorInfo answers S_FALSE when the thread has nothing, and that is a success code too, so
    // only S_OK counts.
    if (GetErrorInfo(0, &info) != S_OK) info = nullptr;
    read(info, r);
    if (info) info->Release();
}

void readExtended(IExtendedErrorInfo* ext, Report& r) {
    IErrorInfo* info = nullptr;
    // A failed assertion leaves only this helper, and the caller goes on with an empty Report.
    ASSERT_EQ(ext->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    read(info, r);
    info->Release();
}

// A callee that failed and left plain error information on the thread.
HRESULT plainCallee(HRESULT hr, const wchar_t* description) {
    ICreateErrorInfo* create = nullptr;
    CreateErrorInfo(&create);
    // The setters take non-const strings, so the literals need a cast.
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(L"callee.so"));
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    // The thread takes its own reference, so both local ones are released afterwards.
    SetErrorInfo(0, info);
    info->Release();
    create->Release();
    return hr;
}

// The parameter selects the creator: true for extended objects, false for the plain fallback.
// Assertions are captured for as long as the test runs.
class KoError : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Information left by an earlier test has to go before the objects are counted; if it were
        // released later, the counts would not match.
        SetErrorInfo(0, nullptr);
        previous_ = SetErrorObjectCreator(GetParam() ? extendedAvailable : extendedMissing);
        objects_ = ExtendedErrorInfoObjectCount();
    }
    void TearDown() override {
        // The thread may still hold the last error, so its reference is dropped before the count
        // is compared.
        SetErrorInfo(0, nullptr);
        SetErrorObjectCreator(previous_);
        EXPECT_EQ(ExtendedErrorInfoObjectCount(), objects_);  // nothing leaked
    }
    bool extended() const { return GetParam(); }

    KOErrorObjectCreator previous_ = nullptr;
    LONG objects_ = 0;
    AssertCapture asserts_;
};

std::wstring exeTitle() {
    wchar_t title[MAX_PATH];
    GetModuleFileTitle(title, MAX_PATH);
    return title;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ErrorObject, KoError, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Extended" : "PlainFallback"; });

TEST_P(KoError, FailedChildCreationReadsAsFormattedError) {
    plainCallee(E_FAIL, L"stale");  // consumed, not chained
    HRESULT hr = KOGuardMethod([] {
        // This code is a failure, so the call throws and the return below only gives the lambda
        // its type. The guard catches the exception, returns its HRESULT and leaves its
        // information on the thread.
        ThrowFormattedError("koreportsection", 164, REGDB_E_CLASSNOTREG, L"RuvozoVectionFormat");
        return S_OK;
    });
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    Report r;
    readThread(r);
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.description, systemText(REGDB_E_CLASSNOTREG) + L" - RuvozoVectionFormat");
    EXPECT_EQ(r.source, L"framework_tests");
    EXPECT_EQ(r.extended, extended());
    if (extended()) {
        EXPECT_EQ(r.hr, REGDB_E_CLASSNOTREG);
        EXPECT_EQ(r.file, L"koreportsection");
        EXPECT_EQ(r.line, 164);
        // The stale error set at the start must not turn up as the inner error.
        EXPECT_EQ(r.inner, nullptr);
    }
    EXPECT_TRUE(AssertCapture::raised().empty());
}

// S_FALSE is not zero but still a success, so a comparison with S_OK would throw wrongly. The text
// is set in each round because reading it removes it from the thread.
TEST_P(KoError, SuccessCodesLeaveTheThreadAlone) {
    for (HRESULT ok : {S_OK, S_FALSE}) {
        plainCallee(E_FAIL, L"kept");
        ThrowFormattedError("file", 1, ok, L"child");
        ThrowIfFailedWithErrorInfo("file", 1, ok);
        ThrowIfFailedWithErrorInfo("file", 1, ok, static_cast<IUnknown*>(nullptr));
        Report r;
        readThread(r);
        EXPECT_EQ(r.description, L"kept");
    }
}

TEST_P(KoError, ThrowIfFailedChainsTheCalleesError) {
    struct Case {
        const char* name;
        bool calleeSetsPlain;
        bool calleeSetsExtended;
    };
    const Case cases[] = {{"plain callee", true, false}, {"extended callee", false, true}, {"silent callee", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the callee's own object, so that the chained one can be compared with it by
        // address.
        IExtendedErrorInfo* calleeObject = nullptr;
        HRESULT hr = KOGuardMethod([&] {
            HRESULT callee = DISP_E_BADINDEX;
            if (c.calleeSetsPlain) plainCallee(callee, L"item 9 is not there");
            if (c.calleeSetsExtended) {
                // In the fallback runs this produces plain information, so the query below finds
                // no extended object.
                callee = SetModuleErrorInfo(0x400, callee, _bstr_t(L"item 9 is not there"), "callee_x", 12, nullptr);
                IErrorInfo* info = nullptr;
                GetErrorInfo(0, &info);
                if (info) {
                    info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&calleeObject));
                    // GetErrorInfo took the object off the thread. It must be put back, or the
                    // call under test would see a silent callee.
                    SetErrorInfo(0, info);
                    info->Release();
                }
            }
            ThrowIfFailedWithErrorInfo("koreportdefinition", 210, callee, static_cast<IUnknown*>(nullptr));
            return S_OK;
        });
        EXPECT_EQ(hr, DISP_E_BADINDEX);
        Report r;
        readThread(r);
        ASSERT_TRUE(r.present);
        const bool calleeSet = c.calleeSetsPlain || c.calleeSetsExtended;
        // The outer error repeats the callee's description; only a silent callee gets the system
        // text for the code.
        EXPECT_EQ(r.description, calleeSet ? L"item 9 is not there" : systemText(DISP_E_BADINDEX));
        EXPECT_EQ(r.source, L"framework_tests");
        if (!extended()) {
            EXPECT_FALSE(r.extended);
            continue;
        }
        EXPECT_EQ(r.file, L"koreportdefinition");
        EXPECT_EQ(r.line, 210);
        if (!calleeSet) {
            EXPECT_EQ(r.inner, nullptr);
            continue;
        }
        ASSERT_NE(r.inner, nullptr);
        if (c.calleeSetsExtended) {
            EXPECT_EQ(r.inner, calleeObject);  // chained as it is
        }
        Report inner;
        readExtended(r.inner, inner);
        EXPECT_EQ(inner.description, L"item 9 is not there");
        EXPECT_EQ(inner.hr, DISP_E_BADINDEX);
        // Plain information has no file or line, so its extended form reports no file and line -1
        // but keeps the callee's source. An extended callee is chained unchanged and still reports
        // "callee_x" and 12.
        EXPECT_EQ(inner.file, c.calleeSetsPlain ? L"<null>" : L"callee_x");
        EXPECT_EQ(inner.line, c.calleeSetsPlain ? -1 : 12);
        EXPECT_EQ(inner.source, c.calleeSetsPlain ? L"callee.so" : L"framework_tests");
        // Rounds that continue earlier never obtained this object, so they have nothing to
        // release.
        if (calleeObject) calleeObject->Release();
    }
}

// Returns the code it was given without throwing, and overwrites the information that was pending
// on the thread.
TEST_P(KoError, SetSystemErrorInfoNamesFileAndLine) {
    plainCallee(E_FAIL, L"replaced");
    EXPECT_EQ(SetSystemErrorInfo(0x400, E_POINTER, "exportoptions", 301), E_POINTER);
    Report r;
    readThread(r);
    EXPECT_EQ(r.description, systemText(E_POINTER));
    EXPECT_EQ(r.source, L"framework_tests");
    if (extended()) {
        EXPECT_EQ(r.file, L"exportoptions");
        EXPECT_EQ(r.line, 301);
        EXPECT_EQ(r.hr, E_POINTER);
    }
}

TEST_P(KoError, SetModuleErrorInfoChainsAnInnerComError) {
    IErrorInfo* innerInfo = nullptr;
    BuildModuleErrorInfo(&innerInfo, 0, E_INVALIDARG, _bstr_t(L"inner text"), "inner_x", 5, 0, nullptr);
    ASSERT_NE(innerInfo, nullptr);
    // The error object takes over the reference from innerInfo, so there is no Release here.
    const _com_error inner(E_INVALIDARG, innerInfo);
    EXPECT_EQ(SetModuleErrorInfo(0, E_FAIL, _bstr_t(L"outer text"), nullptr, 9, &inner), E_FAIL);
    Report r;
    readThread(r);
    EXPECT_EQ(r.description, L"outer text");
    if (extended()) {
        EXPECT_EQ(r.file, L"<null>");  // no file given
        ASSERT_NE(r.inner, nullptr);
        Report in;
        readExtended(r.inner, in);
        EXPECT_EQ(in.description, L"inner text");
        EXPECT_EQ(in.file, L"inner_x");
    }
}

// Without a description the system text for the code is used. The inner object is chained as it
// is, while the outer error keeps its own code.
TEST_P(KoError, ThrowModuleErrorUsesSystemTextAndInnerHresult) {
    IExtendedErrorInfo* inner = nullptr;
    CreateExtendedErrorInfoObject(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&inner));
    inner->put_HResult(E_ACCESSDENIED);
    inner->put_Description(_bstr_t(L"no access"));
    try {
        ThrowModuleError(0x400, E_UNEXPECTED, nullptr, "koprintoptions", 88, inner);
        ADD_FAILURE() << "returned";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_UNEXPECTED);
        // ErrorInfo() adds a reference for the caller, which has to be released after reading.
        IErrorInfo* info = e.ErrorInfo();
        Report r;
        read(info, r);
        if (info) info->Release();
        EXPECT_EQ(r.description, systemText(E_UNEXPECTED));
        if (extended()) {
            EXPECT_EQ(r.inner, inner);
            EXPECT_EQ(r.line, 88);
        }
    }
    // Drops the test's own reference; the one in the Report was released when its block ended.
    inner->Release();
}

// Without a file name there is no location to add, so no new object is made. Comparing addresses
// shows that the very same information travels on.
TEST_P(KoError, RethrowWithoutFileRaisesTheSameError) {
    IErrorInfo* info = nullptr;
    BuildModuleErrorInfo(&info, 0, E_FAIL, _bstr_t(L"original"), "a_x", 1, 0, nullptr);
    const _com_error original(E_FAIL, info);
    try {
        RethrowWithSourceLocation(nullptr, 5, original);
    } catch (const _com_error& e) {
        IErrorInfo* again = e.ErrorInfo();
        EXPECT_EQ(again, info);
        if (again) again->Release();
    }
}

TEST_P(KoError, MakeComErrorTakesTheThreadsInformationOnFailureOnly) {
    plainCallee(E_FAIL, L"pending");
    {
        // S_FALSE is a success, so the pending information stays on the thread, where the next
        // call finds it.
        const _com_error ok = MakeComError(S_FALSE, IID_NULL);
        EXPECT_EQ(ok.ErrorInfo(), nullptr);
    }
    const _com_error failed = MakeComError(E_FAIL);
    EXPECT_EQ(std::wstring(failed.Description()), L"pending");
    IErrorInfo* left = nullptr;
    // S_FALSE shows that the information moved into the error and is no longer on the thread.
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);

    plainCallee(E_FAIL, L"cleared by a bare error");
    // An error without information must also clear the thread, or the old text would seem to
    // belong to E_ABORT.
    EXPECT_EQ(SetErrorInfoAndReturn(_com_error(E_ABORT)), E_ABORT);
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}

// Each exception is sent through the function guards or the macro pairs. Standard exceptions
// become E_OUTOFMEMORY, whatever their text, and a thrown int becomes E_UNEXPECTED. Only a COM
// error has information of its own to leave on the thread.
TEST_P(KoError, GuardsMapExceptions) {
    struct Case {
        const char* name;
        void (*raise)();
        HRESULT method;
        HRESULT persistence;
        bool methodSetsInfo;
    };
    const Case cases[] = {
        {"com error", [] { ThrowModuleError(0, E_INVALIDARG, _bstr_t(L"bad"), "x", 1, nullptr); }, E_INVALIDARG,
         E_INVALIDARG, true},
        {"allocation", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, E_OUTOFMEMORY, false},
        {"std exception", [] { throw std::runtime_error("int cast error"); }, E_OUTOFMEMORY, E_OUTOFMEMORY, false},
        {"anything else", [] { throw 42; }, E_UNEXPECTED, E_UNEXPECTED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plainCallee(E_FAIL, L"before");
        EXPECT_EQ(KOGuardPersistence([&] { c.raise(); return S_OK; }), c.persistence);
        Report untouched;
        readThread(untouched);
        EXPECT_EQ(untouched.description, L"before");  // persistence sets no error information

        // The check above took the information off the thread, so it is set again for the method
        // guard.
        plainCallee(E_FAIL, L"before");
        auto method = [&]() -> HRESULT {
            KO_METHOD_BEGIN
            c.raise();
            return S_OK;
            KO_METHOD_END
        };
        EXPECT_EQ(method(), c.method);
        Report r;
        readThread(r);
        // Exceptions without error information leave the earlier text in place, so only the COM
        // error row changes it.
        EXPECT_EQ(r.description, c.methodSetsInfo ? L"bad" : L"before");

        auto persist = [&]() -> HRESULT {
            KO_PERSIST_BEGIN
            c.raise();
            return S_OK;
            KO_PERSIST_END
        };
        EXPECT_EQ(persist(), c.persistence);
    }
    SetErrorInfo(0, nullptr);
}

// A NULL output raises one assertion per call and the function then returns, so the texts are
// expected in the order of the calls.
TEST(KoErrorAsserts, NullOutputsAssertWithTheirTexts) {
    AssertCapture asserts;
    SystemErrorMessage(0x400, DWORD(E_FAIL), nullptr);
    BuildErrorInfo(nullptr, E_FAIL, nullptr, nullptr, nullptr, 0, &GUID_NULL, nullptr, 0, 0, nullptr);
    GetModuleFileTitle(nullptr, 10);
    EXPECT_EQ(AssertCapture::expressions(),
              (std::vector<std::string>{"pbsErrMsg != NULL", "ppErrorInfo != NULL", "false"}));
    for (const auto& r : AssertCapture::raised()) EXPECT_NE(r.file.find("ko_error_x"), std::string::npos);
}

TEST(KoErrorAsserts, ErrorObjectWithoutErrorInfoAsserts) {
    // An "extended" object that answers neither IErrorInfo nor ICreateErrorInfo.
    static HRESULT (*const broken)(REFCLSID, IUnknown*, DWORD, REFIID, void**) =
        [](REFCLSID, IUnknown*, DWORD, REFIID riid, void** ppv) -> HRESULT {
        struct Odd final : IExtendedErrorInfo {
            // The first reference belongs to the creator. A successful query raises the count to 2
            // and the Release after it brings it back to 1 for the caller; a failed query lets
            // that Release delete the object.
            LONG refs = 1;
            STDMETHODIMP QueryInterface(REFIID iid, void** pp) override {
                if (iid == IID_IUnknown || iid == IID_IExtendedErrorInfo) {
                    *pp = this;
                    AddRef();
                    return S_OK;
                }
                *pp = nullptr;
                return E_NOINTERFACE;
            }
            STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
            STDMETHODIMP_(ULONG) Release() override {
                // The count is copied because the member no longer exists after the delete.
                LONG n = --refs;
                if (n == 0) delete this;
                return ULONG(n);
            }
            STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
            STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
            STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
            STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
                return E_NOTIMPL;
            }
            STDMETHODIMP get_HResult(HRESULT*) override { return E_NOTIMPL; }
            STDMETHODIMP put_HResult(HRESULT) override { return E_NOTIMPL; }
            STDMETHODIMP get_Source(BSTR*) override { return E_NOTIMPL; }
            STDMETHODIMP put_Source(BSTR) override { return E_NOTIMPL; }
            STDMETHODIMP get_Description(BSTR*) override { return E_NOTIMPL; }
            STDMETHODIMP put_Description(BSTR) override { return E_NOTIMPL; }
            STDMETHODIMP get_File(BSTR*) override { return E_NOTIMPL; }
            STDMETHODIMP put_File(BSTR) override { return E_NOTIMPL; }
            STDMETHODIMP get_Line(LONG*) override { return E_NOTIMPL; }
            STDMETHODIMP put_Line(LONG) override { return E_NOTIMPL; }
            STDMETHODIMP get_InnerError(IExtendedErrorInfo**) override { return E_NOTIMPL; }
            STDMETHODIMP put_InnerError(IExtendedErrorInfo*) override { return E_NOTIMPL; }
        };
        auto* odd = new Odd;
        HRESULT hr = odd->QueryInterface(riid, ppv);
        odd->Release();
        return hr;
    };
    AssertCapture asserts;
    KOErrorObjectCreator previous = SetErrorObjectCreator(broken);
    // Starts as a non-null value that is never dereferenced, so the check below shows that the
    // call itself wrote NULL.
    IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
    BuildErrorInfo(&info, E_FAIL, nullptr, nullptr, nullptr, 0, &GUID_NULL, nullptr, 0, 0, nullptr);
    // This test doesn't use the fixture, so it puts the creator back itself, before the checks.
    SetErrorObjectCreator(previous);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(AssertCapture::expressions(), std::vector<std::string>{"false"});
    // Without information the error is raised bare.
    SetErrorObjectCreator(broken);
    try {
        ThrowModuleError(0, E_FAIL, nullptr, "x", 1, nullptr);
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
    }
    SetErrorObjectCreator(previous);
}

// System texts lose their line end. Codes without a text get one built from the number in hex
// without leading zeros, so 0x1234 stays "0x1234".
TEST(SystemErrorMessage, TrimsSystemTextsOnly) {
    struct Case {
        LANGID lang;
        DWORD code;
        std::wstring expected;
    };
    const Case cases[] = {
        {0x400, DWORD(REGDB_E_CLASSNOTREG), systemText(REGDB_E_CLASSNOTREG)},
        {0, DWORD(E_OUTOFMEMORY), systemText(E_OUTOFMEMORY)},
        {0x0407, DWORD(E_FAIL), systemText(E_FAIL)},  // a language without texts: the user's default
        {0x400, 0x80040200, L"Unknown error 0x80040200"},
        {0x400, 0x1234, L"Unknown error 0x1234"},
    };
    for (const Case& c : cases) {
        // The code is printed in hex, so a failing row can be found in the table.
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        BSTR out = nullptr;
        SystemErrorMessage(c.lang, c.code, &out);
        EXPECT_EQ(take(out), c.expected);
    }
    EXPECT_EQ(systemText(E_FAIL).back(), L'.');  // the line end went, the text stayed
}

TEST(GetModuleFileTitle, NamesTheModuleFile) {
    EXPECT_EQ(exeTitle(), L"framework_tests");
    wchar_t small[6];
    GetModuleFileTitle(small, 6);  // the path is cut to the buffer before it is split
    // Six places leave room for five characters and the terminator. Only the length is checked,
    // since the text depends on where the program lies.
    EXPECT_LT(std::wcslen(small), 6u);

    // RTLD_NOLOAD yields a handle only if the library is already loaded. The handle still counts
    // as a reference and needs the dlclose below.
    void* lib = dlopen("libextendederror.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    HINSTANCE previous = g_hKOModuleInstance;
    g_hKOModuleInstance = lib;
    EXPECT_EQ(exeTitle(), L"libextendederror.so");
    // The module handle is restored before the library handle is closed, so the global doesn't
    // keep a closed handle.
    g_hKOModuleInstance = previous;
    dlclose(lib);
}
