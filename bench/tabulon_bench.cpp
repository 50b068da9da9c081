// Persistence, cloning and comparing of report documents of three sizes (about 1 000, 10 000
// and 100 000 persisted XML elements), built through COM like any client builds them, against
// pugixml parsing and printing the same text. After the timings it prints each figure with its
// ratio to the reference and the targets, how the cost grows with the size, and the memory of a
// loaded document against the size of its text.
//
//   tabulon_bench [--benchmark_filter=...] [other Google Benchmark flags]
//
// Build it as Release for figures that mean something.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/generatedsize.h"
#include "client/reportbuilder.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/loader.h"
#include "platform/typelib.h"

using namespace tabulon_client;

namespace {

struct Size {
    Size(const char* l, size_t t) : label(l), target(t) {}
    const char* label;
    size_t target;  // persisted elements wanted
    int sections = 0;
    size_t elements = 0;  // persisted elements of the DOM text
    CComPtr<IUnknown> root;
    CComPtr<ITVOObject> object, clone;  // the root and a deep clone of it
    std::wstring domText, saxText;
    CComBSTR domBstr;  // the DOM text as the DOM takes it
    std::string domUtf8;
    pugi::xml_document parsed;  // the reference's tree, for printing
};

Size g_sizes[] = {{"1k", 1000}, {"10k", 10000}, {"100k", 100000}};
CComPtr<PersistObjectFactory> g_factory;
// The class of the documents' root: the report document, or its report definition while the
// module has no report document.
CLSID g_rootClass = CLSID_ReportDocument;
const wchar_t* g_rootName = L"ReportDocument";

HRESULT NewRoot(IUnknown** root) {
    return CoCreateInstance(g_rootClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(root));
}

#define BENCH_CHECK(expr)                                                                    \
    do {                                                                                     \
        HRESULT hr_ = (expr);                                                                \
        if (FAILED(hr_)) {                                                                   \
            state.SkipWithError((std::string(#expr) + " failed: " + LastErrorText()).c_str()); \
            return;                                                                          \
        }                                                                                    \
    } while (0)

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// ---- the reference
void PugiParse(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(s->domUtf8.data(), s->domUtf8.size());
        if (!result) state.SkipWithError("pugixml cannot parse the text");
        benchmark::DoNotOptimize(document.first_child());
    }
}
void PugiPrint(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        StringWriter writer;
        s->parsed.save(writer, "", pugi::format_raw);
        benchmark::DoNotOptimize(writer.out.data());
    }
}

// ---- the model
// The saves end with the text as a BSTR, as the DOM and the SAX writer hand it out.
void DomSaveText(benchmark::State& state, Size* s) {
    CComQIPtr<ISPersistXml> persist(s->root);
    for (auto _ : state) {
        CComPtr<IXMLDOMDocument> document;
        CComPtr<IXMLDOMElement> root;
        CComPtr<PersistenceContext> context;
        BENCH_CHECK(CreateXmlDocument(&document));
        BENCH_CHECK(document->createElement(CComBSTR(g_rootName), &root));
        BENCH_CHECK(document->putref_documentElement(root));
        BENCH_CHECK(CreatePersistenceContext(0, nullptr, &context));
        BENCH_CHECK(persist->Save(root, FALSE, context));
        CComBSTR xml;
        BENCH_CHECK(document->get_xml(&xml));
        benchmark::DoNotOptimize(xml.m_str);
    }
}
void DomLoadText(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        CComPtr<IUnknown> object;
        BENCH_CHECK(NewRoot(&object));
        CComQIPtr<ISPersistXml> persist(object);
        CComPtr<IXMLDOMDocument> document;
        CComPtr<IXMLDOMElement> root;
        CComPtr<PersistenceContext> context;
        VARIANT_BOOL ok = VARIANT_FALSE;
        BENCH_CHECK(CreateXmlDocument(&document));
        BENCH_CHECK(document->loadXML(s->domBstr, &ok));
        BENCH_CHECK(document->get_documentElement(&root));
        BENCH_CHECK(CreatePersistenceContext(0, g_factory, &context));
        BENCH_CHECK(persist->Load(root, context));
    }
}
void SaxSaveText(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        CComBSTR xml;
        BENCH_CHECK(SaxSaveObject(s->root, nullptr, nullptr, &xml));
        benchmark::DoNotOptimize(xml.m_str);
    }
}
void SaxLoadText(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        CComPtr<IUnknown> root;
        BENCH_CHECK(NewRoot(&root));
        BENCH_CHECK(SaxLoad(s->saxText, root, g_factory));
    }
}
void DeepClone(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        CComPtr<ITVOObject> clone;
        BENCH_CHECK(s->object->Clone(VARIANT_TRUE, &clone));
    }
}
void Compare(benchmark::State& state, Size* s) {
    for (auto _ : state) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        BENCH_CHECK(s->object->Equals(s->clone, &equal));
        if (!equal) state.SkipWithError("the clone does not compare equal");
    }
}

// The loads once more with the class objects of the model and its siblings in place in the
// process (CoRegisterClassObject), as a long-running host may keep them: every object is then
// created without the registry lookup and the loading of its module that activation otherwise
// does, which shows what that part of a load costs.
class ClassObjectsInPlace {
public:
    void Register() {
        if (m_done) return;
        m_done = true;
        const std::pair<const char*, const GUID*> kModules[] = {
            {"tabulon.so", &LIBID_VireoRuvozovReportDefModelLib},
            {"kodatadefmodel.so", &LIBID_VireoRuvozovDataDefModelLib},
            {"kocubedefmodel.so", &LIBID_VireoRuvozovCubeDefModelLib},
            {"commonobjmodel.so", &LIBID_VireoRuvozovCommonObjModelLib}};
        for (const auto& [file, libid] : kModules) {
            HMODULE module = LoadLibraryW(Widen(ProgramDir() + file).c_str());
            auto get = module ? reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
            CComPtr<ITypeLib> lib;
            if (!get || FAILED(LoadRegTypeLib(*libid, 1, 0, 0, &lib))) {
                if (module) FreeLibrary(module);
                continue;
            }
            m_modules.push_back(module);
            for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
                TYPEKIND kind{};
                CComPtr<ITypeInfo> info;
                TYPEATTR* attr = nullptr;
                if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS || FAILED(lib->GetTypeInfo(i, &info)) ||
                    FAILED(info->GetTypeAttr(&attr)))
                    continue;
                const CLSID clsid = attr->guid;
                info->ReleaseTypeAttr(attr);
                CComPtr<IUnknown> factory;
                DWORD cookie = 0;
                if (SUCCEEDED(get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory))) &&
                    SUCCEEDED(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
                    m_cookies.push_back(cookie);
            }
        }
    }
    void Revoke() {
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        m_cookies.clear();
        for (HMODULE module : m_modules) FreeLibrary(module);
        m_modules.clear();
    }

private:
    bool m_done = false;
    std::vector<DWORD> m_cookies;
    std::vector<HMODULE> m_modules;
};
ClassObjectsInPlace g_inPlace;

void DomLoadInPlace(benchmark::State& state, Size* s) {
    g_inPlace.Register();
    DomLoadText(state, s);
}
void SaxLoadInPlace(benchmark::State& state, Size* s) {
    g_inPlace.Register();
    SaxLoadText(state, s);
}

struct Operation {
    const char* name;
    void (*run)(benchmark::State&, Size*);
};
const Operation kOperations[] = {
    {"pugixml parse", PugiParse}, {"pugixml print", PugiPrint}, {"DOM save", DomSaveText},
    {"DOM load", DomLoadText},    {"SAX save", SaxSaveText},    {"SAX load", SaxLoadText},
    {"deep clone", DeepClone},    {"compare", Compare},
};
// Run after all the others, since they change how objects are created.
const Operation kInPlaceOperations[] = {{"DOM load, classes in place", DomLoadInPlace},
                                        {"SAX load, classes in place", SaxLoadInPlace}};

std::string BenchName(const char* op, const Size& s) { return std::string(op) + "/" + s.label; }

// Keeps the real time per iteration (in microseconds) of every benchmark, the least of its
// repetitions: on a shared machine the others only ever add time.
class Capture : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedRealTime();
            auto it = times.find(name);
            if (it == times.end() || t < it->second) times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Heap bytes in use: what malloc has handed out and not had back, its own pools and mapped
// blocks included. Deltas of it around one load measure what the load keeps (exactly, and
// without the page rounding and allocator retention that the resident set size would add); the
// benchmark runs on one thread, so nothing else allocates in between.
size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Memory {
    size_t text = 0;      // the UTF-8 text
    size_t reference = 0;  // pugixml's tree of it
    size_t dom = 0;        // our DOM of it
    size_t peak = 0;       // our DOM and the loaded document together, at the end of the load
    size_t document = 0;   // the loaded document alone, once the DOM is gone
};

bool Measure(const Size& s, Memory* m) {
    m->text = s.domUtf8.size();
    size_t base = HeapInUse();
    {
        pugi::xml_document reference;
        if (!reference.load_buffer(s.domUtf8.data(), s.domUtf8.size())) return false;
        m->reference = HeapInUse() - base;
    }
    CComBSTR text(s.domText.c_str());  // the caller's text, as the DOM takes it
    base = HeapInUse();
    CComPtr<IUnknown> document;
    {
        CComPtr<IXMLDOMDocument> dom;
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (FAILED(CreateXmlDocument(&dom)) || FAILED(dom->loadXML(text, &ok)) || !ok) return false;
        m->dom = HeapInUse() - base;
        CComPtr<IXMLDOMElement> root;
        CComPtr<PersistenceContext> context;
        CComQIPtr<ISPersistXml> persist;
        if (FAILED(dom->get_documentElement(&root)) || FAILED(NewRoot(&document)) ||
            FAILED(CreatePersistenceContext(0, g_factory, &context)))
            return false;
        persist = document;
        if (!persist || FAILED(persist->Load(root, context))) return false;
        m->peak = HeapInUse() - base;
    }
    m->document = HeapInUse() - base;
    return true;
}

double Time(const Capture& c, const char* op, const Size& s) {
    auto it = c.times.find(BenchName(op, s));
    return it == c.times.end() ? std::nan("") : it->second;
}

const char* Verdict(double value, double limit) {
    if (std::isnan(value)) return "not measured";
    return value <= limit ? "met" : "MISSED";
}

void Summary(const Capture& c) {
    std::printf("\nRatios to the reference (least time per operation of the repetitions, microseconds)\n");
    std::printf("%-6s %9s  %-27s %12s %-14s %12s %8s  %-24s %s\n", "size", "elements", "operation", "time",
                "reference", "ref. time", "ratio", "target", "");
    struct Row {
        const char* op;
        const char* ref;
        double limit;
        const char* target;
    };
    const Row kRows[] = {
        {"DOM load", "pugixml parse", 4, "<= 4x pugixml parse"},
        {"DOM save", "pugixml print", 0, ""},
        {"SAX load", "pugixml parse", 3, "<= 3x pugixml parse"},
        {"SAX save", "pugixml print", 3, "<= 3x pugixml print"},
        {"deep clone", "DOM load", 1, "< DOM load"},
        {"compare", "DOM load", 1, "< DOM load"},
        {"DOM load, classes in place", "pugixml parse", 4, "<= 4x pugixml parse"},
        {"SAX load, classes in place", "pugixml parse", 3, "<= 3x pugixml parse"},
    };
    for (const Size& s : g_sizes) {
        for (const Row& r : kRows) {
            double t = Time(c, r.op, s), ref = Time(c, r.ref, s), ratio = t / ref;
            std::printf("%-6s %9zu  %-27s %12.1f %-14s %12.1f %7.2fx  %-24s %s\n", s.label, s.elements, r.op, t, r.ref,
                        ref, ratio, r.target, r.limit > 0 ? Verdict(ratio, r.limit) : "");
        }
    }

    std::printf("\nGrowth from one size to the next (time ratio for the element ratio; target: <= 12x for 10x)\n");
    std::printf("%-27s", "operation");
    for (size_t i = 1; i < std::size(g_sizes); ++i)
        std::printf("   %5s->%-5s (%5.1fx elements)", g_sizes[i - 1].label, g_sizes[i].label,
                    double(g_sizes[i].elements) / double(g_sizes[i - 1].elements));
    std::printf("\n");
    for (const Operation& op : kOperations) {
        std::printf("%-27s", op.name);
        for (size_t i = 1; i < std::size(g_sizes); ++i) {
            double step = Time(c, op.name, g_sizes[i]) / Time(c, op.name, g_sizes[i - 1]);
            double elements = double(g_sizes[i].elements) / double(g_sizes[i - 1].elements);
            // 12x for 10x the elements, scaled to the element ratio actually reached.
            std::printf("   %8.2fx %-24s", step, Verdict(step, 12.0 * elements / 10.0));
        }
        std::printf("\n");
    }

    std::printf("\nMemory of a loaded document (heap bytes; ratio to the UTF-8 text)\n");
    std::printf("%-6s %12s %22s %22s %22s %22s\n", "size", "text", "pugixml tree", "our DOM", "DOM + document",
                "document alone");
    for (const Size& s : g_sizes) {
        Memory m;
        if (!Measure(s, &m)) {
            std::printf("%-6s cannot be measured\n", s.label);
            continue;
        }
        auto cell = [&](size_t bytes) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%12zu (%5.1fx)", bytes, double(bytes) / double(m.text));
            return std::string(buf);
        };
        std::printf("%-6s %12zu %22s %22s %22s %22s\n", s.label, m.text, cell(m.reference).c_str(), cell(m.dom).c_str(),
                    cell(m.peak).c_str(), cell(m.document).c_str());
    }
}

// A private registry for the benchmark's registrations, removed at the end.
struct PrivateRegistry {
    std::string dir;
    PrivateRegistry() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tabulon-bench-XXXXXX";
        if (mkdtemp(tmpl.data())) {
            dir = tmpl;
            setenv("TABULON_REGISTRY", (dir + "/registry").c_str(), 1);
        }
    }
    ~PrivateRegistry() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

HRESULT Build(int sections, IUnknown** root) {
    if (g_rootClass == CLSID_ReportDocument) {
        return BuildGeneratedReport(sections, reinterpret_cast<ITVOReportDocument**>(root));
    }
    CComPtr<ITVOReportDefinition> definition;
    HRESULT hr = CoCreateInstance(CLSID_ReportDefinition, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOReportDefinition,
                                  reinterpret_cast<void**>(&definition));
    if (SUCCEEDED(hr)) hr = BuildGeneratedLayout(sections, definition);
    if (SUCCEEDED(hr)) *root = definition.Detach();
    return hr;
}

size_t ElementsOf(int sections) {
    CComPtr<IUnknown> root;
    std::wstring xml;
    if (FAILED(Build(sections, &root)) || FAILED(DomSave(root, g_rootName, &xml))) return 0;
    return CountElements(xml);
}

bool Prepare() {
    CComPtr<IUnknown> probe;
    if (NewRoot(&probe) == REGDB_E_CLASSNOTREG) {
        g_rootClass = CLSID_ReportDefinition;
        g_rootName = L"ReportDefinition";
        std::printf("The module has no report document yet: the documents are report definitions.\n");
    }
    for (Size& s : g_sizes) {
        s.sections = SectionsForElements(s.target, ElementsOf);
        if (!s.sections || FAILED(Build(s.sections, &s.root)) || FAILED(DomSave(s.root, g_rootName, &s.domText)) ||
            FAILED(SaxSave(s.root, &s.saxText)))
            return false;
        s.object = CComQIPtr<ITVOObject>(s.root);
        if (!s.object || FAILED(s.object->Clone(VARIANT_TRUE, &s.clone))) return false;
        s.domUtf8 = Narrow(s.domText);
        s.domBstr = s.domText.c_str();
        s.elements = CountElements(s.domText);
        if (!s.clone || !s.parsed.load_buffer(s.domUtf8.data(), s.domUtf8.size())) return false;
        std::printf("size %-5s %6d sections, %7zu elements, DOM text %9zu bytes, SAX text %9zu bytes\n", s.label,
                    s.sections, s.elements, s.domUtf8.size(), Narrow(s.saxText).size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PrivateRegistry registry;
    benchmark::Initialize(&argc, argv);
    CoInitializeEx(nullptr, 0);
    int result = 1;
    if (FAILED(RegisterModules(ProgramDir())) || FAILED(CreateClassFactory(&g_factory))) {
        std::printf("cannot set up the model: %s\n", LastErrorText().c_str());
    } else if (!Prepare()) {
        std::printf("cannot build the documents: %s\n", LastErrorText().c_str());
    } else {
        for (Size& s : g_sizes)
            for (const Operation& op : kOperations)
                benchmark::RegisterBenchmark(BenchName(op.name, s).c_str(), op.run, &s)
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(3);
        for (Size& s : g_sizes)
            for (const Operation& op : kInPlaceOperations)
                benchmark::RegisterBenchmark(BenchName(op.name, s).c_str(), op.run, &s)
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(3);
        Capture capture;
        benchmark::RunSpecifiedBenchmarks(&capture);
        g_inPlace.Revoke();
        Summary(capture);
        result = 0;
    }
    for (Size& s : g_sizes) {
        s.root.Release();
        s.object.Release();
        s.clone.Release();
    }
    g_factory.Release();
    benchmark::Shutdown();
    CoUninitialize();
    return result;
}
