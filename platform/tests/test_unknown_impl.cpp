/*
 * Checks how UnknownImpl hands out interface pointers and counts references for a class that lists
 * its interfaces. TwoFaces supplies stub methods and records its living objects in g_alive, which
 * lets a test see the moment of deletion. One test compares the raw pointers that QueryInterface
 * returns, the other counts up and down from several threads. Both rely on a new object starting
 * with one reference, which the test itself has to release.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/errorinfo.h"
#include "platform/unknown_impl.h"

namespace {

// A plain int is enough: the threads below add and release in pairs, so construction and deletion
// both happen on the test's own thread.
int g_alive = 0;

// Two interfaces of one object: the first listed is the identity.
class TwoFaces : public ICreateErrorInfo, public IErrorInfo {
public:
    using Interfaces = InterfaceList<ICreateErrorInfo, IErrorInfo>;

    TwoFaces() { ++g_alive; }

    STDMETHODIMP SetGUID(REFGUID) override { return S_OK; }
    STDMETHODIMP SetSource(LPOLESTR) override { return S_OK; }
    STDMETHODIMP SetDescription(LPOLESTR) override { return S_OK; }
    STDMETHODIMP SetHelpFile(LPOLESTR) override { return S_OK; }
    STDMETHODIMP SetHelpContext(DWORD) override { return S_OK; }
    STDMETHODIMP GetGUID(GUID*) override { return S_OK; }
    STDMETHODIMP GetSource(BSTR*) override { return S_OK; }
    STDMETHODIMP GetDescription(BSTR*) override { return S_OK; }
    STDMETHODIMP GetHelpFile(BSTR*) override { return S_OK; }
    STDMETHODIMP GetHelpContext(DWORD*) override { return S_OK; }

protected:
    // Protected, so an object cannot be deleted through TwoFaces from outside; the deletion is
    // left to the derived UnknownImpl.
    ~TwoFaces() { --g_alive; }
};

TEST(UnknownImpl, AnswersEachListedFaceAndIUnknownThroughTheFirst) {
    auto* object = new UnknownImpl<TwoFaces>();
    ICreateErrorInfo* create = object;
    IErrorInfo* info = object;
    ASSERT_NE(static_cast<void*>(create), static_cast<void*>(info));  // the faces differ, so the test sees a mix-up

    struct Case {
        const IID* iid;
        void* face;
    } const cases[] = {{&IID_IUnknown, create}, {&IID_ICreateErrorInfo, create}, {&IID_IErrorInfo, info}};
    for (const Case& c : cases) {
        void* got = nullptr;
        // The query goes through the second face, so asking for IUnknown must lead back to the
        // first one.
        EXPECT_EQ(info->QueryInterface(*c.iid, &got), S_OK);
        EXPECT_EQ(got, c.face);
        EXPECT_EQ(info->Release(), 1u);
    }

    // Starts non-null to show that a refused query clears the output.
    void* none = create;
    EXPECT_EQ(create->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, nullptr), E_POINTER);
    create->Release();
}

TEST(UnknownImpl, CountsFromOneAndDeletesAtZeroAcrossThreads) {
    const int before = g_alive;
    auto* object = new UnknownImpl<TwoFaces>();
    IErrorInfo* info = object;
    EXPECT_EQ(g_alive, before + 1);
    EXPECT_EQ(info->AddRef(), 2u);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([info] {
            for (int k = 0; k < 10000; ++k) {
                info->AddRef();
                info->Release();
            }
        });
    // Without the joins the counts below would race with the workers.
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(g_alive, before + 1);
    EXPECT_EQ(info->Release(), 0u);
    EXPECT_EQ(g_alive, before);
}

}  // namespace
