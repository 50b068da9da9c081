/*
 * Checks the pending error object that SetErrorInfo stores and GetErrorInfo hands over, and the
 * plain object made by CreateErrorInfo. CountingErrorInfo shows ownership as a number: 1 is the
 * test's own hold, and 2 means that the slot or a caller holds it too. The slot outlives a single
 * test on the same thread, so the tests that fill it also empty it before they end; otherwise it
 * would keep a pointer to a dead local.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/errorinfo.h"
#include "platform/oleauto.h"

namespace {

// An error object that counts its references, to see who holds it.
class CountingErrorInfo final : public IErrorInfo {
public:
    // Atomic because the slot of another thread may release the object there.
    std::atomic<int> refs{1};
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    // Never deletes at zero, since the tests create these objects as locals.
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    STDMETHODIMP GetGUID(GUID* g) override { *g = GUID_NULL; return S_OK; }
    STDMETHODIMP GetSource(BSTR* s) override { *s = nullptr; return S_OK; }
    STDMETHODIMP GetDescription(BSTR* s) override { *s = SysAllocString(L"counted"); return S_OK; }
    STDMETHODIMP GetHelpFile(BSTR* s) override { *s = nullptr; return S_OK; }
    STDMETHODIMP GetHelpContext(DWORD* c) override { *c = 0; return S_OK; }
};

// The getter hands over a BSTR that must be freed here; "<null>" keeps a NULL description apart
// from an empty one.
std::wstring description(IErrorInfo* info) {
    BSTR d = nullptr;
    EXPECT_EQ(info->GetDescription(&d), S_OK);
    std::wstring s = d ? d : L"<null>";
    SysFreeString(d);
    return s;
}

}  // namespace

TEST(ErrorInfo, PlainObjectReportsWhatWasSet) {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);

    EXPECT_EQ(description(info), L"<null>");  // nothing set reads back NULL
    const GUID g = make_guid("01234567-89AB-CDEF-0123-456789ABCDEF");
    create->SetGUID(g);
    create->SetSource(const_cast<LPOLESTR>(L"tabulon.so"));
    create->SetDescription(const_cast<LPOLESTR>(L"first"));
    create->SetDescription(const_cast<LPOLESTR>(L"second"));
    create->SetHelpContext(7);
    EXPECT_EQ(description(info), L"second");
    GUID got{};
    EXPECT_EQ(info->GetGUID(&got), S_OK);
    EXPECT_EQ(got, g);
    DWORD ctx = 0;
    info->GetHelpContext(&ctx);
    EXPECT_EQ(ctx, 7u);
    // stale keeps the old pointer for the free below; if the getter freed it too, it would be
    // freed twice.
    BSTR stale = SysAllocString(L"stale");
    BSTR help = stale;
    EXPECT_EQ(info->GetHelpFile(&help), S_OK);  // a pure out parameter: set NULL, the old value is not freed
    EXPECT_EQ(help, nullptr);
    SysFreeString(stale);

    // COM requires that asking any interface of an object for IUnknown gives the same pointer.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    create->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    EXPECT_EQ(a, b);  // one identity
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(info->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    a->Release();
    b->Release();
    info->Release();
    create->Release();
    EXPECT_EQ(CreateErrorInfo(nullptr), E_INVALIDARG);
}

TEST(ErrorInfo, GetHandsOverAndClears) {
    // The non-null start value proves that the call itself writes NULL; it is never dereferenced.
    IErrorInfo* out = reinterpret_cast<IErrorInfo*>(1);
    EXPECT_EQ(GetErrorInfo(0, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);

    CountingErrorInfo first, second;
    EXPECT_EQ(SetErrorInfo(0, &first), S_OK);
    EXPECT_EQ(first.refs, 2);
    EXPECT_EQ(SetErrorInfo(0, &second), S_OK);  // replaces: the first is released
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(GetErrorInfo(0, &out), S_OK);
    EXPECT_EQ(out, &second);
    EXPECT_EQ(second.refs, 2);  // the caller's reference now
    out->Release();
    EXPECT_EQ(GetErrorInfo(0, &out), S_FALSE);

    SetErrorInfo(0, &first);
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);  // NULL clears
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(GetErrorInfo(0, &out), S_FALSE);

    EXPECT_EQ(SetErrorInfo(1, &first), E_INVALIDARG);
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}

TEST(ErrorInfo, IsPerThreadAndReleasedAtThreadExit) {
    CountingErrorInfo mine, theirs;
    SetErrorInfo(0, &mine);
    IErrorInfo* seen = reinterpret_cast<IErrorInfo*>(1);
    // join() must come before the checks: it returns once the thread has ended, including the
    // clean-up of any thread-local state, and makes its write to seen visible here.
    std::thread([&] {
        GetErrorInfo(0, &seen);  // another thread sees none
        SetErrorInfo(0, &theirs);
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(theirs.refs, 1);  // left pending when its thread ended, and released then
    IErrorInfo* out = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &out), S_OK);
    EXPECT_EQ(out, &mine);
    // The count of mine went from 1 to 2 when set, stayed at 2 when handed over, and returns to 1
    // here.
    out->Release();
    EXPECT_EQ(mine.refs, 1);
}
