// What the report-part and request classes answer when a string cannot be allocated. The test program
// stands in front of the platform's SysAllocStringLen (the module's string copies go through
// it), so that a test can make the next allocations fail.
#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <vector>

#include "reportparts_test_support.h"

namespace {
// Makes chosen string allocations fail and checks that string getters and setters then answer
// E_OUTOFMEMORY. The counter declared here links two sides: FailingAllocations sets it, and the
// replacement SysAllocStringLen takes one from it for each allocation it refuses. StringMembers
// pairs objects with get and put closures, so one test body can run the same steps over properties
// of different interfaces. The counter does not know whose allocation it refuses, so a test has to
// prepare its own strings before it creates a FailingAllocations.
std::atomic<int> g_failingAllocations{0};
}  // namespace

// The C linkage and default visibility give this definition the plain exported name, so that the
// dynamic linker can bind a loaded module's calls to it ahead of the platform's own function.
extern "C" __attribute__((visibility("default"))) BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    using Allocate = BSTR (*)(const OLECHAR*, UINT);
    // RTLD_NEXT searches the libraries after this one, which avoids finding this same function and
    // recursing. The static makes the lookup happen once.
    static const Allocate platform = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "SysAllocStringLen"));
    int failing = g_failingAllocations.load();
    // A failed exchange reloads failing with the current count, so the loop retries under
    // contention and stops at zero. With a count of 1, the first call lowers it to 0 and returns
    // NULL, and the next call goes to the platform.
    while (failing > 0)
        if (g_failingAllocations.compare_exchange_weak(failing, failing - 1)) return nullptr;
    return platform ? platform(text, length) : nullptr;
}

namespace {

using namespace report_parts_test;

// The next n string allocations of the process fail while it lives.
class FailingAllocations {
public:
    // The count is assigned, not added, so guards must not be nested: an inner one replaces the
    // outer count and clears it on leaving.
    explicit FailingAllocations(int n) { g_failingAllocations = n; }
    // Clears failures that the tested call did not use up, which would otherwise hit a later,
    // unrelated allocation.
    ~FailingAllocations() { g_failingAllocations = 0; }
};

using ReportPartsMemoryTest = ReportPartsTest;

struct StringMember {
    const char* what;
    // Holds a reference, so the object outlives the local pointers of StringMembers.
    CComPtr<IUnknown> object;
    std::function<HRESULT(IUnknown*, BSTR*)> get;
    std::function<HRESULT(IUnknown*, BSTR)> put;
};

template <class I>
StringMember Member(const char* what, IUnknown* object, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*),
                    HRESULT (STDMETHODCALLTYPE I::*put)(BSTR)) {
    auto as = [](IUnknown* o) {
        CComPtr<I> i;
        EXPECT_EQ(o->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&i)), S_OK);
        return i;
    };
    // The temporary pointer from as lives to the end of the full expression, which keeps the
    // interface referenced during the accessor call.
    return {what, object, [=](IUnknown* o, BSTR* out) { return (as(o)->*get)(out); },
            [=](IUnknown* o, BSTR v) { return (as(o)->*put)(v); }};
}

std::vector<StringMember> StringMembers() {
    CComPtr<ITVOReportPartID> id = ReportPartsTest::Create<ITVOReportPartID>(CLSID_ReportPartID);
    CComPtr<ITVOReportPartBookmark> bookmark =
        ReportPartsTest::Create<ITVOReportPartBookmark>(CLSID_ReportPartBookmark);
    CComPtr<ITVOReportPartFetchOptions> options =
        ReportPartsTest::Create<ITVOReportPartFetchOptions>(CLSID_ReportPartFetchOptions);
    CComPtr<ITVOFindTextRequestContext> findText =
        ReportPartsTest::Create<ITVOFindTextRequestContext>(CLSID_FindTextRequestContext);
    CComPtr<ITVOGetExportInfoRequestContext> exportInfo =
        ReportPartsTest::Create<ITVOGetExportInfoRequestContext>(CLSID_GetExportInfoRequestContext);
    CComPtr<ITVOPromptingRequestInfo> prompting =
        ReportPartsTest::Create<ITVOPromptingRequestInfo>(CLSID_PromptingRequestInfo);
    CComPtr<ITVORepositoryLogonInfo> logon =
        ReportPartsTest::Create<ITVORepositoryLogonInfo>(CLSID_RepositoryLogonInfo);
    return {
        Member("find text's Text", findText, &ITVOFindTextRequestContext::get_Text,
               &ITVOFindTextRequestContext::put_Text),
        Member("export information's ExportFormatName", exportInfo,
               &ITVOGetExportInfoRequestContext::get_ExportFormatName,
               &ITVOGetExportInfoRequestContext::put_ExportFormatName),
        Member("export information's ExportInfoType", exportInfo, &ITVOGetExportInfoRequestContext::get_ExportInfoType,
               &ITVOGetExportInfoRequestContext::put_ExportInfoType),
        Member("prompting's ReportName", prompting, &ITVOPromptingRequestInfo::get_ReportName,
               &ITVOPromptingRequestInfo::put_ReportName),
        Member("log-on's UserName", logon, &ITVORepositoryLogonInfo::get_UserName,
               &ITVORepositoryLogonInfo::put_UserName),
        Member("log-on's Password", logon, &ITVORepositoryLogonInfo::get_Password,
               &ITVORepositoryLogonInfo::put_Password),
        Member("log-on's ServerName", logon, &ITVORepositoryLogonInfo::get_ServerName,
               &ITVORepositoryLogonInfo::put_ServerName),
        Member("log-on's Authentication", logon, &ITVORepositoryLogonInfo::get_Authentication,
               &ITVORepositoryLogonInfo::put_Authentication),
        Member("fetch options' BookmarkDataContext", options, &ITVOReportPartFetchOptions::get_BookmarkDataContext,
               &ITVOReportPartFetchOptions::put_BookmarkDataContext),
        Member("identifier's Name", id, &ITVOReportPartID::get_Name, &ITVOReportPartID::put_Name),
        Member("identifier's DataContext", id, &ITVOReportPartID::get_DataContext, &ITVOReportPartID::put_DataContext),
        Member("bookmark's ReportURI", bookmark, &ITVOReportPartBookmark::get_ReportURI,
               &ITVOReportPartBookmark::put_ReportURI),
    };
}

// A getter that cannot copy its string answers E_OUTOFMEMORY with NULL, never S_OK with NULL;
// a setter that cannot copy answers the same.
TEST_F(ReportPartsMemoryTest, StringCopiesThatCannotBeAllocatedAnswerOutOfMemory) {
    for (const StringMember& m : StringMembers()) {
        // The member needs a text first: a getter with nothing to copy would have no allocation to
        // fail.
        ASSERT_EQ(m.put(m.object, CComBSTR(L"text")), S_OK) << m.what;
        // A non-null start value shows that the NULL found afterwards was written by the getter.
        BSTR got = reinterpret_cast<BSTR>(1);
        {
            // One failure is enough as long as the string copy is the first allocation the call
            // makes. The inner scope ends before the member is read again.
            FailingAllocations failing(1);
            EXPECT_EQ(m.get(m.object, &got), E_OUTOFMEMORY) << m.what;
        }
        EXPECT_EQ(got, nullptr) << m.what;
        CComBSTR text;
        EXPECT_EQ(m.get(m.object, &text), S_OK) << m.what;
        EXPECT_STREQ(text, L"text") << m.what << ": the member is untouched";

        // Built ahead of the guard, because its own allocation could otherwise take the failure
        // meant for the setter.
        CComBSTR other(L"other");
        {
            FailingAllocations failing(1);
            EXPECT_EQ(m.put(m.object, other), E_OUTOFMEMORY) << m.what;
        }
    }
}

}  // namespace
