// Eight threads at once, each creating report documents, loading them along both paths, cloning,
// comparing, saving and releasing them for a bounded number of rounds: the model's objects,
// modules and persistence share no state that one thread could break for another. The suite runs
// under the sanitizers as well, where a race that corrupts memory or leaks shows.
#include <atomic>
#include <mutex>
#include <thread>

#include "endtoend_support.h"

namespace endtoend {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 12;

class Soak : public EndToEndTest {
protected:
    // What one thread does; answers the first rule broken, empty when none was.
    std::string Run(int thread, const std::wstring& dom, const std::wstring& sax) const {
        if (FAILED(CoInitializeEx(nullptr, 0))) return "COM does not start";
        std::string broken;
        for (int round = 0; round < kRounds && broken.empty(); ++round) broken = Round(thread, round, dom, sax);
        CoUninitialize();
        return broken;
    }

private:
    std::string Round(int thread, int round, const std::wstring& dom, const std::wstring& sax) const {
        CComPtr<ITVOReportDocument> fromDom, fromSax, built;
        if (FAILED(NewReportDocument(&fromDom)) || FAILED(NewReportDocument(&fromSax))) return "a new document";
        if (DomLoad(fromDom, dom, Factory()) != S_OK) return "the DOM load: " + LastErrorText();
        if (SaxLoad(sax, fromSax, Factory()) != S_OK) return "the SAX load: " + LastErrorText();
        // The texts first: a clone or a compare gives both sides the identifier bags they lack.
        std::wstring text;
        if (DomSave(fromDom, L"ReportDocument", &text) != S_OK || text != dom) return "the DOM text";
        if (SaxSave(fromSax, &text) != S_OK || text != sax) return "the SAX text";
        CComPtr<ITVODocument> clone;
        if (fromSax->Clone((thread + round) % 2 ? VARIANT_TRUE : VARIANT_FALSE, &clone) != S_OK) return "the clone";
        CComQIPtr<ITVOReportDocument> copy(clone);
        std::wstring copyText;  // the clone gave its source the identifier bag it made for itself
        if (!copy || SaxSave(copy, &copyText) != S_OK || SaxSave(fromSax, &text) != S_OK || copyText != text)
            return "the clone's SAX text";
        bool equal = false;
        if (FAILED(DocumentsEqual(fromDom, fromSax, &equal)) || !equal) return "the two loads differ";
        if (FAILED(DocumentsEqual(copy, fromDom, &equal)) || !equal) return "the clone differs";

        // A document of its own, different in every thread and round, against its reloaded copy.
        if (BuildGeneratedReport(1 + (thread * kRounds + round) % 5, &built) != S_OK) return "a generated report";
        CComPtr<ITVOReportDocument> reloaded;
        if (FAILED(NewReportDocument(&reloaded)) || SaxSave(built, &text) != S_OK ||
            SaxLoad(text, reloaded, Factory()) != S_OK)
            return "the generated report's trip";
        if (FAILED(DocumentsEqual(reloaded, built, &equal)) || !equal) return "the generated report's copy differs";
        if (FAILED(DocumentsEqual(reloaded, fromDom, &equal)) || equal) return "two reports compare equal";
        return {};
    }
};

TEST_F(Soak, EightThreadsLoadCloneCompareAndReleaseDocuments) {
    std::wstring dom, sax;
    {
        CComPtr<ITVOReportDocument> sample = Build(kDocuments[1]);
        ASSERT_TRUE(sample);
        dom = Save(Path::Dom, sample);
        // The SAX text of a document read from DOM, which both loads give.
        CComPtr<ITVOReportDocument> fromDom = Loaded(Path::Dom, dom);
        ASSERT_TRUE(fromDom);
        sax = Save(Path::Sax, fromDom);
    }
    std::mutex lock;
    std::vector<std::string> broken;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::string what = Run(t, dom, sax);
            if (what.empty()) return;
            std::lock_guard<std::mutex> hold(lock);
            broken.push_back("thread " + std::to_string(t) + ": " + what);
        });
    for (std::thread& t : threads) t.join();
    for (const std::string& what : broken) ADD_FAILURE() << what;

    // Every object is gone: each module may be unloaded.
    for (const char* file : kModuleFiles) {
        HMODULE module = LoadLibraryW(Widen(ProgramDir() + file).c_str());
        ASSERT_NE(module, nullptr) << file;
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        EXPECT_TRUE(canUnload && canUnload() == S_OK) << file << ": objects left alive";
        FreeLibrary(module);
    }
}

}  // namespace
}  // namespace endtoend
