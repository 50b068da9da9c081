// Persistence, cloning and comparing of report documents of three sizes (about 1 000, 10 000
// and 100 000 persisted XML elements), built through COM like any client builds them, against
// pugixml parsing and printing the same text: the DOM paths' raw text, and the SAX paths'
// indented one. After the timings it prints each figure with its
// ratio to the reference and the targets, how the cost grows with the size, and the memory of a
// loaded document against the size of its text.
//
//   tabulon_bench [--benchmark_filter=...] [other Google Benchmark flags]
//
// Build it as Release for figures that mean something.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "client/generatedsize.h"
#include "client/reportbuilder.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/internal/block_arena.h"
#include "platform/loader.h"
#include "platform/typelib.h"

using namespace tabulon_client;

// ---- the heap, counted: every allocation of the process (the model's and the platform's
// libraries included) goes through these, so that one run of an operation tells how many
// blocks it asked for and how many bytes were live at its peak.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
// Counted only while a footprint is probed, so that the timed runs pay nothing for it. live is
// a running sum from wherever counting starts: a block from before that is freed meanwhile takes
// it below its start, which only the deltas (all that is reported) see, and they stay exact.
struct HeapCount {
    bool counting = false;
    size_t allocations = 0;
    long long live = 0;
    long long peak = 0;
};
HeapCount g_heap;
inline void* Counted(void* p) {
    if (p && g_heap.counting) {
        ++g_heap.allocations;
        g_heap.live += (long long)malloc_usable_size(p);
        if (g_heap.live > g_heap.peak) g_heap.peak = g_heap.live;
    }
    return p;
}
inline void Uncounted(void* p) {
    if (p && g_heap.counting) g_heap.live -= (long long)malloc_usable_size(p);
}
}  // namespace

extern "C" void* malloc(size_t n) { return Counted(__libc_malloc(n)); }
extern "C" void* calloc(size_t n, size_t size) { return Counted(__libc_calloc(n, size)); }
extern "C" void* realloc(void* p, size_t n) {
    Uncounted(p);
    void* q = __libc_realloc(p, n);
    if (!q && p && n) {  // the old block stays
        if (g_heap.counting) g_heap.live += (long long)malloc_usable_size(p);
        return q;
    }
    return Counted(q);
}
extern "C" void free(void* p) {
    Uncounted(p);
    __libc_free(p);
}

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
    std::string domUtf8, saxUtf8;
    pugi::xml_document parsed, parsedSax;  // the reference's trees, for printing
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

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Every operation once; keep, when given, receives what a load made so that its memory can be
// told apart from the peak on the way.
using Once = HRESULT (*)(Size*, CComPtr<IUnknown>* keep);

// ---- the reference
HRESULT Parse(const std::string& text) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) return E_FAIL;
    benchmark::DoNotOptimize(document.first_child());
    return S_OK;
}
HRESULT Print(const pugi::xml_document& tree, const char* indent, unsigned flags) {
    StringWriter writer;
    tree.save(writer, indent, flags);
    benchmark::DoNotOptimize(writer.out.data());
    return S_OK;
}
HRESULT PugiParse(Size* s, CComPtr<IUnknown>*) { return Parse(s->domUtf8); }
HRESULT PugiPrint(Size* s, CComPtr<IUnknown>*) { return Print(s->parsed, "", pugi::format_raw); }
// The SAX writer indents by two spaces, one element to a line.
HRESULT PugiParseSax(Size* s, CComPtr<IUnknown>*) { return Parse(s->saxUtf8); }
HRESULT PugiPrintSax(Size* s, CComPtr<IUnknown>*) { return Print(s->parsedSax, "  ", pugi::format_indent); }

// ---- the model
#define ONCE_CHECK(expr)          \
    do {                          \
        HRESULT hr_ = (expr);     \
        if (FAILED(hr_)) return hr_; \
    } while (0)

// The saves end with the text as a BSTR, as the DOM and the SAX writer hand it out.
HRESULT DomSaveText(Size* s, CComPtr<IUnknown>*) {
    CComQIPtr<ISPersistXml> persist(s->root);
    CComPtr<IXMLDOMDocument> document;
    CComPtr<IXMLDOMElement> root;
    CComPtr<PersistenceContext> context;
    ONCE_CHECK(CreateXmlDocument(&document));
    ONCE_CHECK(document->createElement(CComBSTR(g_rootName), &root));
    ONCE_CHECK(document->putref_documentElement(root));
    ONCE_CHECK(CreatePersistenceContext(0, nullptr, &context));
    ONCE_CHECK(persist->Save(root, FALSE, context));
    CComBSTR xml;
    ONCE_CHECK(document->get_xml(&xml));
    benchmark::DoNotOptimize(xml.m_str);
    return S_OK;
}
HRESULT DomLoadText(Size* s, CComPtr<IUnknown>* keep) {
    CComPtr<IUnknown> object;
    ONCE_CHECK(NewRoot(&object));
    CComQIPtr<ISPersistXml> persist(object);
    CComPtr<IXMLDOMDocument> document;
    CComPtr<IXMLDOMElement> root;
    CComPtr<PersistenceContext> context;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ONCE_CHECK(CreateXmlDocument(&document));
    ONCE_CHECK(document->loadXML(s->domBstr, &ok));
    ONCE_CHECK(document->get_documentElement(&root));
    ONCE_CHECK(CreatePersistenceContext(0, g_factory, &context));
    ONCE_CHECK(persist->Load(root, context));
    if (keep) *keep = object;
    return S_OK;
}
HRESULT SaxSaveText(Size* s, CComPtr<IUnknown>*) {
    CComBSTR xml;
    ONCE_CHECK(SaxSaveObject(s->root, nullptr, nullptr, &xml));
    benchmark::DoNotOptimize(xml.m_str);
    return S_OK;
}
HRESULT SaxLoadText(Size* s, CComPtr<IUnknown>* keep) {
    CComPtr<IUnknown> root;
    ONCE_CHECK(NewRoot(&root));
    ONCE_CHECK(SaxLoad(s->saxText, root, g_factory));
    if (keep) *keep = root;
    return S_OK;
}
HRESULT DeepClone(Size* s, CComPtr<IUnknown>* keep) {
    CComPtr<ITVOObject> clone;
    ONCE_CHECK(s->object->Clone(VARIANT_TRUE, &clone));
    if (keep) *keep = clone;
    return S_OK;
}
HRESULT Compare(Size* s, CComPtr<IUnknown>*) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    ONCE_CHECK(s->object->Equals(s->clone, &equal));
    return equal ? S_OK : E_FAIL;
}

// Out of line, so that a profiler can collect the timed runs alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*Timed*').
[[gnu::noinline]] void Timed(benchmark::State& state, Size* s, Once once) {
    for (auto _ : state) {
        const HRESULT hr = once(s, nullptr);
        if (FAILED(hr)) {
            state.SkipWithError(("failed: " + LastErrorText()).c_str());
            return;
        }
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
        m_done = false;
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

// The class objects are in place for the timed runs of these rows only, so that the repetitions
// of all rows can be interleaved.
[[gnu::noinline]] void TimedInPlace(benchmark::State& state, Size* s, Once once) {
    g_inPlace.Register();
    Timed(state, s, once);
    g_inPlace.Revoke();
}

struct Operation {
    const char* name;
    Once run;
    const std::string Size::*text = &Size::domUtf8;  // the text it reads or writes
};
const Operation kOperations[] = {
    {"pugixml parse", PugiParse},
    {"pugixml print", PugiPrint},
    {"pugixml parse, SAX text", PugiParseSax, &Size::saxUtf8},
    {"pugixml print, SAX text", PugiPrintSax, &Size::saxUtf8},
    {"DOM save", DomSaveText},
    {"DOM load", DomLoadText},
    {"SAX save", SaxSaveText, &Size::saxUtf8},
    {"SAX load", SaxLoadText, &Size::saxUtf8},
    {"deep clone", DeepClone},
    {"compare", Compare},
};
const Operation kInPlaceOperations[] = {{"DOM load, classes in place", DomLoadText},
                                        {"SAX load, classes in place", SaxLoadText, &Size::saxUtf8}};

std::string BenchName(const char* op, const Size& s) { return std::string(op) + "/" + s.label; }

// Keeps the real time per iteration (in microseconds) of every benchmark, the least of its
// repetitions: on a shared machine the others only ever add time.
class Capture : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> runs;  // per benchmark, in microseconds
    void ReportRuns(const std::vector<Run>& reported) override {
        for (const Run& r : reported) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            runs[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(reported);
    }
    double Least(const std::string& name) const {
        auto it = runs.find(name);
        return it == runs.end() || it->second.empty() ? std::nan("") : *std::min_element(it->second.begin(), it->second.end());
    }
    // How far the second least lies above the least: small when the least is stable.
    double Spread(const std::string& name) const {
        auto it = runs.find(name);
        if (it == runs.end() || it->second.size() < 2) return std::nan("");
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[1] / t[0] - 1;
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
    PlatformArenaTrim();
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

double Time(const Capture& c, const char* op, const Size& s) { return c.Least(BenchName(op, s)); }

const char* Verdict(double value, double limit) {
    if (std::isnan(value)) return "not measured";
    return value <= limit ? "met" : "MISSED";
}

struct Footprint {
    size_t allocations = 0;
    size_t peak = 0;  // live bytes at the peak, above those before the run
    size_t kept = 0;  // live bytes after it, what it made held
};

// The heap counted from its start to its end: blocks asked for, bytes live above those at the
// start, and the peak of those.
class HeapCounting {
public:
    HeapCounting() : before_(g_heap) {
        g_heap.counting = true;
        g_heap.peak = g_heap.live;
    }
    ~HeapCounting() { g_heap.counting = false; }
    HeapCounting(const HeapCounting&) = delete;
    HeapCounting& operator=(const HeapCounting&) = delete;

    size_t Allocations() const { return g_heap.allocations - before_.allocations; }
    size_t Live() const { return g_heap.live > before_.live ? size_t(g_heap.live - before_.live) : 0; }
    size_t Peak() const { return size_t(g_heap.peak - before_.live); }

private:
    const HeapCount before_;
};

bool Probe(Once once, Size* s, Footprint* f) {
    CComPtr<IUnknown> keep;
    if (FAILED(once(s, std::addressof(keep)))) return false;  // a first run, so that caches and pools are in place
    keep.Release();
    PlatformArenaTrim();  // what an arena keeps for the next copy would hide what this one takes
    HRESULT hr;
    {
        HeapCounting counting;
        hr = once(s, std::addressof(keep));
        f->allocations = counting.Allocations();
        f->peak = counting.Peak();
        f->kept = counting.Live();
    }
    keep.Release();
    return SUCCEEDED(hr);
}

// A DOM load's memory by part, counted as the footprint table counts it: the DOM as parsed, the
// context's records of the loaded objects, the document that stays, and the peak of the whole
// load beside them.
struct DomLoadParts {
    size_t dom = 0, records = 0, document = 0, peak = 0;
};

bool MeasureDomLoad(Size* s, DomLoadParts* parts) {
    CComPtr<IUnknown> warm;
    if (FAILED(DomLoadText(s, std::addressof(warm)))) return false;  // caches and pools in place
    warm.Release();
    CComPtr<IUnknown> object;
    if (FAILED(NewRoot(&object))) return false;
    PlatformArenaTrim();
    bool ok = false;
    {
        HeapCounting counting;
        auto live = [&] { return counting.Live(); };
        CComPtr<IXMLDOMDocument> document;
        CComPtr<IXMLDOMElement> root;
        CComPtr<PersistenceContext> context;
        CComQIPtr<ISPersistXml> persist(object);
        VARIANT_BOOL parsed = VARIANT_FALSE;
        if (persist && SUCCEEDED(CreateXmlDocument(&document)) && SUCCEEDED(document->loadXML(s->domBstr, &parsed)) &&
            parsed && SUCCEEDED(document->get_documentElement(&root)) &&
            SUCCEEDED(CreatePersistenceContext(0, g_factory, &context))) {
            parts->dom = live();
            ok = SUCCEEDED(persist->Load(root, context));
            const size_t all = live();
            context.Release();
            parts->records = all - std::min(all, live());
            root.Release();
            document.Release();
            parts->document = live();
        }
        parts->peak = counting.Peak();
    }
    object.Release();
    PlatformArenaTrim();
    return ok;
}

// Bytes, and their ratio to a text of text bytes.
std::string Cell(size_t bytes, double text) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%12zu (%5.2fx)", bytes, double(bytes) / text);
    return buf;
}

void MemoryTargets(const Footprint* saxLoads);

void Summary(const Capture& c) {
    std::printf("\nRatios to the reference (least time per operation of the repetitions, microseconds)\n");
    std::printf("%-6s %9s  %-27s %12s %7s %-14s %12s %8s  %-24s %s\n", "size", "elements", "operation", "time",
                "spread", "reference", "ref. time", "ratio", "target", "");
    struct Row {
        const char* op;
        const char* ref;
        double limit;
        const char* target;
    };
    const Row kRows[] = {
        {"DOM load", "pugixml parse", 5, "<= 5x pugixml parse"},
        {"DOM save", "pugixml print", 5, "<= 5x pugixml print"},
        {"SAX load", "pugixml parse, SAX text", 3, "<= 3x pugixml parse"},
        {"SAX save", "pugixml print, SAX text", 2, "<= 2x pugixml print"},
        {"deep clone", "DOM load", 0.1, "< DOM load / 10"},
        {"compare", "DOM load", 0.1, "< DOM load / 10"},
        {"DOM load, classes in place", "pugixml parse", 5, "<= 5x pugixml parse"},
        {"SAX load, classes in place", "pugixml parse, SAX text", 3, "<= 3x pugixml parse"},
    };
    for (const Size& s : g_sizes) {
        for (const Row& r : kRows) {
            double t = Time(c, r.op, s), ref = Time(c, r.ref, s), ratio = t / ref;
            std::printf("%-6s %9zu  %-27s %12.1f %6.1f%% %-14s %12.1f %7.2fx  %-24s %s\n", s.label, s.elements, r.op, t,
                        100 * c.Spread(BenchName(r.op, s)), r.ref, ref, ratio, r.target,
                        r.limit > 0 ? Verdict(ratio, r.limit) : "");
        }
    }

    std::printf("\nGrowth from one size to the next (time ratio for the element ratio; target: <= 11x for 10x)\n");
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
            // 11x for 10x the elements, scaled to the element ratio actually reached.
            std::printf("   %8.2fx %-24s", step, Verdict(step, 11.0 * elements / 10.0));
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

    std::printf("\nOne run of each operation: heap blocks asked for, and bytes live at the peak above those before\n"
                "it (ratio to the UTF-8 text the operation reads or writes); a load's peak beyond what it keeps is the cost of the way there\n");
    std::printf("%-6s %-27s %12s %10s %22s %22s %22s\n", "size", "operation", "allocations", "per elem.", "peak",
                "kept", "peak beyond kept");
    // The SAX load's footprints, for the memory targets (a peak of 0: not measured).
    Footprint saxLoads[std::size(g_sizes)];
    for (size_t i = 0; i < std::size(g_sizes); ++i) {
        Size& s = g_sizes[i];
        for (const Operation& op : kOperations) {
            const double text = double((s.*op.text).size());
            Footprint f;
            if (!Probe(op.run, &s, &f)) {
                std::printf("%-6s %-27s cannot be measured\n", s.label, op.name);
                continue;
            }
            if (op.run == SaxLoadText) saxLoads[i] = f;
            std::printf("%-6s %-27s %12zu %10.2f %22s %22s %22s\n", s.label, op.name, f.allocations,
                        double(f.allocations) / double(s.elements), Cell(f.peak, text).c_str(), Cell(f.kept, text).c_str(),
                        Cell(f.peak - f.kept, text).c_str());
        }
    }
    MemoryTargets(saxLoads);
}

void MemoryTargets(const Footprint* saxLoads) {
    std::printf("\nMemory targets: a load's peak beyond the document it makes (heap bytes, counted as above; ratio to\n"
                "the UTF-8 text read). A DOM load's peak holds the DOM, the document, the context's records of the\n"
                "loaded objects (it keeps them for the ids of later loads) and what the load holds on the way\n");
    std::printf("%-6s %-5s %22s %22s %22s %22s   %s\n", "size", "load", "peak beyond document", "DOM as parsed",
                "context's records", "on the way", "target");
    for (size_t i = 0; i < std::size(g_sizes); ++i) {
        Size& s = g_sizes[i];
        const double sax = double(s.saxUtf8.size()), dom = double(s.domUtf8.size());
        if (const Footprint& f = saxLoads[i]; f.peak) {
            const size_t beyond = f.peak - f.kept;
            std::printf("%-6s %-5s %22s %22s %22s %22s   <= 2x the text: %s\n", s.label, "SAX", Cell(beyond, sax).c_str(), "",
                        "", "", Verdict(double(beyond), 2 * sax));
        }
        DomLoadParts d;
        if (MeasureDomLoad(&s, &d)) {
            const size_t beyond = d.peak - std::min(d.peak, d.document);
            const size_t way = beyond - std::min(beyond, d.dom + d.records);
            std::printf("%-6s %-5s %22s %22s %22s %22s   <= the DOM: %.2fx it, %.3fx it and the records\n", s.label, "DOM",
                        Cell(beyond, dom).c_str(), Cell(d.dom, dom).c_str(), Cell(d.records, dom).c_str(),
                        Cell(way, dom).c_str(), double(beyond) / double(d.dom), double(beyond) / double(d.dom + d.records));
        }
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
        s.saxUtf8 = Narrow(s.saxText);
        s.domBstr = s.domText.c_str();
        s.elements = CountElements(s.domText);
        if (!s.clone || !s.parsed.load_buffer(s.domUtf8.data(), s.domUtf8.size()) ||
            !s.parsedSax.load_buffer(s.saxUtf8.data(), s.saxUtf8.size()))
            return false;
        std::printf("size %-5s %6d sections, %7zu elements, DOM text %9zu bytes, SAX text %9zu bytes\n", s.label,
                    s.sections, s.elements, s.domUtf8.size(), s.saxUtf8.size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PrivateRegistry registry;
    // The repetitions of all rows run in a random interleaving unless the caller says otherwise:
    // this machine's speed drifts over seconds, and a ratio of two rows measured minutes apart
    // measures the drift as well.
    std::vector<char*> args(argv, argv + argc);
    static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
    const std::string_view flag(kInterleave, std::strchr(kInterleave, '=') - kInterleave);
    if (std::none_of(args.begin(), args.end(), [&](const char* a) { return std::string_view(a).starts_with(flag); }))
        args.insert(args.begin() + (argc > 0 ? 1 : 0), kInterleave);
    args.push_back(nullptr);
    int given = int(args.size()) - 1;
    benchmark::Initialize(&given, args.data());
    CoInitializeEx(nullptr, 0);
    int result = 1;
    if (FAILED(RegisterModules(ProgramDir())) || FAILED(CreateClassFactory(&g_factory))) {
        std::printf("cannot set up the model: %s\n", LastErrorText().c_str());
    } else if (!Prepare()) {
        std::printf("cannot build the documents: %s\n", LastErrorText().c_str());
    } else {
        // Enough repetitions that their least is stable on a shared machine (the summary shows
        // how far the second least lies above it); TABULON_BENCH_REPEATS sets another number.
        const char* repeats = std::getenv("TABULON_BENCH_REPEATS");
        const int count = repeats && std::atoi(repeats) > 0 ? std::atoi(repeats) : 10;
        using Timer = void (*)(benchmark::State&, Size*, Once);
        auto add = [&](const Operation& op, Size& s, Timer timer) {
            benchmark::RegisterBenchmark(BenchName(op.name, s).c_str(),
                                         [once = op.run, timer](benchmark::State& state, Size* size) { timer(state, size, once); },
                                         &s)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.1)
                ->Repetitions(count)
                ->ReportAggregatesOnly(false);
        };
        for (Size& s : g_sizes)
            for (const Operation& op : kOperations) add(op, s, Timed);
        for (Size& s : g_sizes)
            for (const Operation& op : kInPlaceOperations) add(op, s, TimedInPlace);
        Capture capture;
        benchmark::RunSpecifiedBenchmarks(&capture);
        // TABULON_BENCH_NO_SUMMARY skips the tables (and the runs they measure), for profiling.
        if (!std::getenv("TABULON_BENCH_NO_SUMMARY")) Summary(capture);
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
