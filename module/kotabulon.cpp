// The module frame: what runs when the module is loaded and unloaded, and the entry points that
// hand out class factories.
#include "kotabulon.h"

#include <atomic>
#include <cwchar>
#include <mutex>
#include <new>
#include <string>

#include "enum_tag_maps.h"
#include "ko_error_x.h"
#include "norlib500/sresmanager.h"
#include "platform/loader.h"
#include "scramble.h"
#include "variantutil_x.h"
#include "xml_dom_objects.h"
#include "xml_name_constants.h"

// ---------------------------------------------------------------- start-up
// The statics below are built in the order of their definitions and destroyed in reverse, so
// this one translation unit fixes the order: the module object, the object map, the global XML
// name constants, the enum tag maps. All of it is done before the loader calls DllMain, and torn
// down only after the module has terminated at detach.

CTabulonModule _Module;

namespace {

struct ObjectMapStartUp {
    ObjectMapStartUp() noexcept { FillObjectMap(); }
};
const ObjectMapStartUp g_objectMapStartUp;

struct XmlNameConstantsStartUp {
    XmlNameConstantsStartUp() noexcept { _xml_util::InitializeXmlNameConstants(); }
    ~XmlNameConstantsStartUp() { _xml_util::TerminateXmlNameConstants(); }
};
const XmlNameConstantsStartUp g_xmlNameConstantsStartUp;

struct XmlTagMapsStartUp {
    // A failure is tried again, and raised, by the first lookup.
    XmlTagMapsStartUp() noexcept { _xml_util::InitializeXmlTagMaps(); }
    ~XmlTagMapsStartUp() { _xml_util::TerminateXmlTagMaps(); }
};
const XmlTagMapsStartUp g_xmlTagMapsStartUp;

// The module's own classes by XML type name ("VireoRuvozov.Border"), for the DOM loads that no
// ProgID serves: many classes register none, and none registers a versioned one.
bool LookUpModuleClass(const wchar_t* typeName, CLSID* clsid) {
    const size_t prefix = std::wcslen(kProgIDPrefix);
    if (!typeName || !clsid || std::wcsncmp(typeName, kProgIDPrefix, prefix) != 0) return false;
    const TabulonClassRow* rows = TabulonClassRows();
    for (const TabulonClassRow* row = rows; row != rows + kTabulonClassCount; ++row) {
        if (!row->record || row->record->pfnGetObjectCLSID() != row->clsid) continue;
        const char* c = row->coclass;
        const wchar_t* t = typeName + prefix;
        while (*c && *t == wchar_t(static_cast<unsigned char>(*c))) ++c, ++t;
        if (*c == 0 && *t == 0) {
            *clsid = row->clsid;
            return true;
        }
    }
    return false;
}

struct XmlClassLookupStartUp {
    XmlClassLookupStartUp() noexcept { _xml_util::SetXmlClassLookup(&LookUpModuleClass); }
    ~XmlClassLookupStartUp() { _xml_util::SetXmlClassLookup(nullptr); }
};
const XmlClassLookupStartUp g_xmlClassLookupStartUp;

// ---------------------------------------------------------------- module state
std::mutex g_resourcesLock;
NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> g_resources;

void SetModuleResources(NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> collection) {
    std::lock_guard<std::mutex> lock(g_resourcesLock);
    g_resources.swap(collection);
}  // the collection held before goes with the argument, once the lock is left

// The scrambler's table as read from the collection at attach; the provider hands it out until
// detach. The bytes never change while the provider is installed.
unsigned char g_scrambleTable[kMaxScrambleTableSize];
std::atomic<size_t> g_scrambleTableSize{0};

ScrambleTable ModuleScrambleTable() {
    return {g_scrambleTable, g_scrambleTableSize.load(std::memory_order_acquire)};
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Pairs of hexadecimal digits, blanks between pairs; anything else makes the whole text unusable
// (0), so that a damaged setting never yields a table that half matches the intended one.
size_t ParseScrambleTable(const wchar_t* text, unsigned char* out, size_t capacity) {
    size_t n = 0;
    for (const wchar_t* p = text; *p;) {
        if (*p == L' ' || *p == L'\t') {
            ++p;
            continue;
        }
        const int high = HexDigit(p[0]);
        const int low = high < 0 ? -1 : HexDigit(p[1]);
        if (low < 0 || n == capacity) return 0;
        out[n++] = static_cast<unsigned char>(high * 16 + low);
        p += 2;
    }
    return n;
}

void LoadScrambleTable(const NorLib500::SResCollection* collection) {
    size_t n = 0;
    try {
        NorLib500::SWCharString text;
        if (collection && collection->LoadString(IDS_SCRAMBLE_TABLE, 0, text))
            n = ParseScrambleTable(text.c_str(), g_scrambleTable, kMaxScrambleTableSize);
    } catch (const std::bad_alloc&) {
        n = 0;  // the built-in table then
    }
    g_scrambleTableSize.store(n, std::memory_order_release);
}

void Attach(HINSTANCE hInstance) {
    NorLib500::SResManager::Initialize();
    NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> collection;
    try {
        const NorLib500::SWCharString directory = GetModuleDirectory(hInstance);
        collection = NorLib500::SResManager::GetCollection(L"tabulon", directory.c_str(), hInstance);
    } catch (const std::bad_alloc&) {
        // The holder stays empty; the module works without its texts.
    }
    SetModuleResources(collection);
    VariantUtil::SetResourceCollection(collection.get());
    LoadScrambleTable(collection.get());
    SetScrambleTableProvider(&ModuleScrambleTable);
    g_hKOModuleInstance = hInstance;
    _Module.Init(ObjectMap, hInstance, &kReportDefModelLibId);
    DisableThreadLibraryCalls(hInstance);
}

void Detach() {
    _Module.Term();
    SetScrambleTableProvider(nullptr);
    g_scrambleTableSize.store(0, std::memory_order_release);
    VariantUtil::SetResourceCollection(nullptr);
    SetModuleResources(nullptr);
    g_hKOModuleInstance = nullptr;
    NorLib500::SResManager::Terminate();
}

}  // namespace

NorLib500::SWCharString GetModuleDirectory(HINSTANCE module) {
    try {
        // A path cut at the end of the buffer would name another directory: ask again with room.
        std::wstring path(MAX_PATH, L'\0');
        DWORD n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        while (n == path.size() && path.size() < 32768) {
            path.assign(path.size() * 2, L'\0');
            n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        }
        if (n == 0 || n == path.size()) return {};
        path.resize(n);
        const size_t cut = path.find_last_of(L'/');
        if (cut == std::wstring::npos) return {};
        path.resize(cut + 1);
        return NorLib500::SWCharString(std::move(path));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> GetModuleResources() {
    std::lock_guard<std::mutex> lock(g_resourcesLock);
    return g_resources;
}

// ---------------------------------------------------------------- entry points
extern "C" PLATFORM_API BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*lpReserved*/) {
    if (dwReason == DLL_PROCESS_ATTACH)
        Attach(hInstance);
    else if (dwReason == DLL_PROCESS_DETACH)
        Detach();
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return _Module.DllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
