#include "fuzz_load.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/reportbuilder.h"
#include "norlib500/sassert.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"

namespace tabulon_fuzz {
namespace {

using namespace tabulon_client;

[[noreturn]] void Broken(const char* rule, HRESULT hr = S_OK) {
    std::fprintf(stderr, "tabulon fuzz: %s (hr 0x%08x) %s\n", rule, unsigned(hr), LastErrorText().c_str());
    std::abort();
}
void Require(bool holds, const char* rule, HRESULT hr = S_OK) {
    if (!holds) Broken(rule, hr);
}

// An assertion of the model aborts with TABULON_FUZZ_ASSERTS=abort; otherwise it is passed over
// quietly, as some of them report bad input that the load then refuses.
void OnAssert(const char* file, int line, const char* expression) {
    static const bool abortOnAssert = [] {
        const char* mode = std::getenv("TABULON_FUZZ_ASSERTS");
        return mode && std::string(mode) == "abort";
    }();
    if (!abortOnAssert) return;
    std::fprintf(stderr, "tabulon fuzz: assertion '%s' at %s:%d\n", expression, file, line);
    std::abort();
}

// COM and the registered model, set up once. The modules are held loaded for the whole run: the
// fuzzer's coverage counters live in them, so they must never be unmapped under it.
struct Runtime {
    struct Module {
        const char* file;
        LPFNCANUNLOADNOW canUnloadNow;
    };
    std::vector<Module> modules;
    CComPtr<PersistObjectFactory> factory;
    bool strict = false;  // the other path must carry the document as well (TABULON_FUZZ_STRICT=1)

    Runtime() {
        NorLib500::SetAssertHook(&OnAssert);
        Require(SUCCEEDED(CoInitializeEx(nullptr, 0)), "COM starts");
        const std::string dir = ProgramDir();
        for (const char* file : kModuleFiles) {
            HMODULE module = LoadLibraryW(Widen(dir + file).c_str());  // never freed, loaded before any other use
            Require(module != nullptr, "a module loads");
            auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
            Require(canUnload != nullptr, "a module answers DllCanUnloadNow");
            modules.push_back({file, canUnload});
        }
        Require(RegisterModules(dir) == S_OK, "the modules register");
        Require(CreateClassFactory(&factory) == S_OK, "the object factory is made");
        const char* s = std::getenv("TABULON_FUZZ_STRICT");
        strict = s && std::string(s) == "1";
    }
};

Runtime& TheRuntime() {
    static Runtime* runtime = new Runtime;  // never destroyed: see above
    return *runtime;
}

Path Other(Path p) { return p == Path::Dom ? Path::Sax : Path::Dom; }

HRESULT Load(Path path, const std::wstring& xml, IUnknown* document) {
    PersistObjectFactory* factory = TheRuntime().factory;
    return path == Path::Dom ? DomLoad(document, xml, factory) : SaxLoad(xml, document, factory);
}
HRESULT Save(Path path, IUnknown* document, std::wstring* xml) {
    return path == Path::Dom ? DomSave(document, L"ReportDocument", xml) : SaxSave(document, xml);
}

CComPtr<ITVOReportDocument> NewDocument() {
    CComPtr<ITVOReportDocument> document;
    HRESULT hr = NewReportDocument(&document);
    Require(hr == S_OK && document, "a new document is made", hr);
    return document;
}

bool Equal(ITVOReportDocument* a, ITVOReportDocument* b) {
    bool equal = false;
    HRESULT hr = DocumentsEqual(a, b, &equal);
    Require(SUCCEEDED(hr), "two documents compare", hr);
    return equal;
}

// Where two texts part, for the report of a broken rule.
void PrintDifference(const std::wstring& a, const std::wstring& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i > 200 ? i - 200 : 0;
    std::fprintf(stderr, "tabulon fuzz: the texts part at character %zu:\n  %s\n  %s\n", i,
                 Narrow(a.substr(from, i - from + 200)).c_str(), Narrow(b.substr(from, i - from + 200)).c_str());
}

// A document read from text: equal to its clones; along its own path it saves, reads back equal
// and saves the same text again. The other path may refuse a value it cannot carry, but what it
// saves it reads back.
void Exercise(Path path, ITVOReportDocument* document) {
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODocument> clone;
        HRESULT hr = document->Clone(deep, &clone);
        Require(hr == S_OK && clone, "a loaded document clones", hr);
        CComQIPtr<ITVOReportDocument> copy(clone);
        Require(copy != nullptr, "a clone is a report document");
        Require(Equal(copy, document) && Equal(document, copy), "a clone equals its source");
    }
    const bool strict = TheRuntime().strict;
    for (Path leg : {path, Other(path)}) {
        const bool own = leg == path;
        std::wstring text;
        HRESULT hr = Save(leg, document, &text);
        if (hr != S_OK) {
            Require(!own && !strict, "a loaded document saves along its path", hr);
            continue;
        }
        CComPtr<ITVOReportDocument> reloaded = NewDocument();
        hr = Load(leg, text, reloaded);
        Require(hr == S_OK, own ? "the saved text loads again" : "the text saved along the other path loads again", hr);
        if (!own && !strict) continue;
        // Saved before the compare, which gives both sides the identifier bags they lack.
        std::wstring again;
        hr = Save(leg, reloaded, &again);
        Require(hr == S_OK, "the reloaded document saves", hr);
        if (again != text) PrintDifference(text, again);
        Require(again == text, "the reloaded document saves the same text");
        Require(Equal(reloaded, document), "the reloaded document equals the saved one");
    }
}

// A refused text leaves a document that still saves.
void StillUsable(ITVOReportDocument* document) {
    std::wstring text;
    HRESULT hr = SaxSave(document, &text);
    Require(hr == S_OK, "a document that refused a text still saves", hr);
}

}  // namespace

int RunOne(Path path, const uint8_t* data, size_t size) {
    Runtime& runtime = TheRuntime();
    const std::wstring xml = Widen(std::string(reinterpret_cast<const char*>(data), size));
    {
        CComPtr<ITVOReportDocument> document = NewDocument();
        if (Load(path, xml, document) == S_OK) Exercise(path, document);
        else StillUsable(document);
    }
    SetErrorInfo(0, nullptr);
    for (const Runtime::Module& m : runtime.modules)
        if (m.canUnloadNow() != S_OK) {
            std::fprintf(stderr, "tabulon fuzz: objects of %s left alive\n", m.file);
            std::abort();
        }
    return 0;
}

}  // namespace tabulon_fuzz
