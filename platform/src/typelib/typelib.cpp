// Type libraries over the constant records that modules announce: the ITypeLib and ITypeInfo
// objects, the list of announced records, and loading by LIBID or by module path.
#include "platform/typelib.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/oleauto.h"
#include "platform/unknown_impl.h"
#include "typelib_internal.h"

namespace platform::typelib {

// Compares names without regard to ASCII case; letters outside a-z must match exactly, so "é" and
// "É" differ. Two nulls count as equal, while null against text does not. Characters are compared
// one to one, so equal names have the same length, which IsName relies on when it writes into the
// caller's buffer.
bool names_equal(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'a' && x <= L'z') x = wchar_t(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z') y = wchar_t(y - L'a' + L'A');
        if (x != y) return false;
        if (!x) return true;
    }
}

// Turns a recorded default into a live VARIANT. The payload is written first and the type tag
// last, so a failed call leaves the VT_EMPTY set by VariantInit and VariantClear has nothing to
// free. A VT_BSTR result owns its string and must be cleared by whoever receives it.
HRESULT default_to_variant(const TypeLibDefaultValue& dv, VARIANT* out) {
    VariantInit(out);
    switch (dv.vt) {
    case VT_BSTR:
        // A string default recorded without text becomes an allocated empty string, so a null
        // result here can only mean that the allocation failed.
        out->bstrVal = SysAllocString(dv.s ? dv.s : L"");
        if (!out->bstrVal) return E_OUTOFMEMORY;
        break;
    case VT_I1: out->cVal = CHAR(dv.i); break;
    case VT_UI1: out->bVal = BYTE(dv.i); break;
    case VT_I2: out->iVal = SHORT(dv.i); break;
    case VT_UI2: out->uiVal = USHORT(dv.i); break;
    case VT_I4: out->lVal = LONG(dv.i); break;
    case VT_UI4: out->ulVal = ULONG(dv.i); break;
    case VT_INT: out->intVal = INT(dv.i); break;
    case VT_UINT: out->uintVal = UINT(dv.i); break;
    case VT_I8: out->llVal = dv.i; break;
    case VT_UI8: out->ullVal = ULONGLONG(dv.i); break;
    // The integer is stored as given, with no normalisation to true or false: a record must hold
    // -1 to produce VARIANT_TRUE.
    case VT_BOOL: out->boolVal = VARIANT_BOOL(dv.i); break;
    case VT_R4: out->fltVal = FLOAT(dv.d); break;
    case VT_R8: out->dblVal = dv.d; break;
    case VT_DATE: out->date = dv.d; break;
    case VT_CY: out->cyVal.int64 = dv.i; break;
    // A default for an interface type can only be the null pointer; the type tag is still set
    // below, so it differs from having no value.
    case VT_UNKNOWN: out->punkVal = nullptr; break;
    case VT_DISPATCH: out->pdispVal = nullptr; break;
    case VT_EMPTY: return S_OK;
    default: return E_INVALIDARG;
    }
    out->vt = dv.vt;
    return S_OK;
}

// Formats both numbers in hexadecimal, so version 10.2 becomes "a.2". The longest result,
// "ffff.ffff", takes 9 characters plus the terminator and fits the buffer.
std::wstring version_text(WORD major, WORD minor) {
    wchar_t buf[16];
    swprintf(buf, 16, L"%x.%x", unsigned(major), unsigned(minor));
    return buf;
}

namespace {

// ---------------------------------------------------------------- announced records

struct Announced {
    // Borrowed pointer into the announcing module's constant data. It also serves as the identity
    // for registering and withdrawing, so the record must stay mapped until it is withdrawn.
    const TypeLibRecord* lib;
    std::string module;  // real path of the file that holds the record
};

// The mutex guards the vector, not the records it points to. Lookups copy the record pointer out
// and drop the lock, so later additions or removals cannot disturb the pointer itself, but
// unloading the module would.
struct Announcements {
    std::mutex mutex;
    std::vector<Announced> records;
};

// Never destroyed: modules withdraw their records from their own static destructors, which may run
// after ours at process exit.
Announcements& announcements() {
    static Announcements* a = new Announcements;
    return *a;
}

// Resolves symbolic links and relative parts, so that two spellings of one file compare equal as
// strings. Returns an empty string if the file does not exist or cannot be resolved.
std::string real_path(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Finds the loaded module whose mapping contains the address. This is how an announcement learns
// its file without the module passing its own path. The result goes through real_path so that it
// can be compared with the path prepared in load_from_path.
std::string module_of(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return {};
    // The dynamic linker reports an empty name for the main program, so its records are filed
    // under the target of /proc/self/exe instead.
    const char* name = map->l_name && *map->l_name ? map->l_name : "/proc/self/exe";
    std::string path = real_path(name);
    // If the name cannot be resolved to a file, the loader's own spelling is kept rather than
    // losing the module name altogether.
    return path.empty() ? std::string(name) : path;
}

// Converts a null-terminated wide string to UTF-8 in two passes, first measuring and then writing.
// A failed conversion gives an empty string, which load_from_path ends up reporting as a library
// that cannot be loaded.
std::string narrow(LPCOLESTR s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    // With a length of -1 the count includes the terminator. For "ab" n is 3, and the string is
    // cut back to 2 characters so that it compares equal to ordinary strings.
    out.resize(size_t(n - 1));
    return out;
}

// Looks up a record by the canonical path of its module. With a null want the first record
// announced by that module is returned; otherwise the LIBID must match too, which picks the right
// one when a module announces several.
const TypeLibRecord* find_by_module(const std::string& module, const GUID* want) {
    Announcements& a = announcements();
    std::lock_guard lock(a.mutex);
    for (const Announced& r : a.records)
        if (r.module == module && (!want || *r.lib->libid == *want)) return r.lib;
    return nullptr;
}

// ---------------------------------------------------------------- objects

class TypeLibObject;

// A view of one type record, addressed by its index in the library. It has no reference count of
// its own: AddRef and Release go to the owning TypeLibObject, so holding a view keeps the library
// and its other views alive. A dual interface has two views over the same record, told apart by
// dispatchView_.
class TypeInfoObject final : public ITypeInfo {
public:
    TypeInfoObject(TypeLibObject* lib, UINT index, bool dispatchView)
        : lib_(lib), index_(index), dispatchView_(dispatchView) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    // Unsupported queries clear their outputs before returning E_NOTIMPL, so a caller that looks
    // at an output anyway finds null instead of an uninitialised pointer. The other stubs in this
    // class do the same.
    STDMETHODIMP GetTypeComp(ITypeComp** ppTComp) override {
        if (ppTComp) *ppTComp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    STDMETHODIMP GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    // Name lookup and Invoke hand the type record to the shared dispatch functions. Both views of
    // a dual interface pass the same record, so they resolve names and calls alike.
    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
        return PlatformDispGetIDsOfNames(rec(), rgszNames, cNames, pMemId);
    }
    STDMETHODIMP Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        return PlatformDispInvoke(rec(), pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                  BSTR* pBstrHelpFile) override;
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal) override {
        if (pBstrDllName) *pBstrDllName = nullptr;
        if (pBstrName) *pBstrName = nullptr;
        if (pwOrdinal) *pwOrdinal = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, PVOID* ppvObj) override {
        if (ppvObj) *ppvObj = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMops(MEMBERID, BSTR* pBstrMops) override {
        if (pBstrMops) *pBstrMops = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    // Pairs with the plain new in GetTypeAttr. The structure points to no further allocations, so
    // one delete is enough.
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* pVarDesc) override;

private:
    const TypeLibTypeRecord* rec() const;
    const TypeLibRecord* librec() const;
    const TypeLibFuncRecord* func_by_memid(MEMBERID memid) const;

    // Plain back pointer, not a counted reference: the library owns its views, and a counted
    // pointer back to it would form a cycle that never reaches zero.
    TypeLibObject* lib_;
    UINT index_;
    bool dispatchView_;
};

// Owns the views over one announced record and carries the reference count they share. The class
// leaves the IUnknown methods open; make_typelib instantiates UnknownImpl<TypeLibObject>, which
// completes it. Views are built up front, so handing one out needs just a bounds check and an
// AddRef.
class TypeLibObject : public ITypeLib {
public:
    using Interfaces = InterfaceList<ITypeLib>;

    // Takes over the module handle, which may be null when there is nothing to unload. The record
    // is borrowed and must outlive the object.
    TypeLibObject(const TypeLibRecord* rec, HMODULE module) : rec_(rec), module_(module) {
        views_.reserve(rec->cTypes);
        for (UINT i = 0; i < rec->cTypes; ++i) {
            const TypeLibTypeRecord& t = rec->types[i];
            // A dual interface shows its dispatch side by default, and its vtable side goes into
            // interfaceViews_. Other types get a null entry there, which keeps both vectors
            // indexed by type number.
            const bool dual = t.kind == TKIND_INTERFACE && (t.typeflags & TYPEFLAG_FDUAL);
            views_.push_back(std::make_unique<TypeInfoObject>(this, i, dual));
            interfaceViews_.push_back(dual ? std::make_unique<TypeInfoObject>(this, i, false) : nullptr);
        }
    }
    // The module is released last, because the record that the views read through the library may
    // lie in its memory and unloading could unmap it.
    ~TypeLibObject() {
        views_.clear();
        interfaceViews_.clear();
        if (module_) FreeLibrary(module_);
    }
    TypeLibObject(const TypeLibObject&) = delete;
    TypeLibObject& operator=(const TypeLibObject&) = delete;

    const TypeLibRecord* rec() const { return rec_; }
    // Performs no bounds check; callers compare the index with cTypes first.
    TypeInfoObject* view(UINT index) const { return views_[index].get(); }
    // Returns null for a type that is not a dual interface, so callers must test the result as
    // well as the index.
    TypeInfoObject* interface_view(UINT index) const { return interfaceViews_[index].get(); }

    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return rec_->cTypes; }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_INVALIDARG;
        *ppTInfo = nullptr;
        if (index >= rec_->cTypes) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = view(index);
        // The view shares the library's count, so this reference is the one the caller later gives
        // back by calling Release on the view.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
        if (!pTKind) return E_INVALIDARG;
        if (index >= rec_->cTypes) return TYPE_E_ELEMENTNOTFOUND;
        // Must give the same answer as GetTypeAttr on the default view: a dual interface is
        // reported as TKIND_DISPATCH although its record says TKIND_INTERFACE.
        const TypeLibTypeRecord& t = rec_->types[index];
        *pTKind = (t.kind == TKIND_INTERFACE && (t.typeflags & TYPEFLAG_FDUAL)) ? TKIND_DISPATCH : t.kind;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
        if (!ppTinfo) return E_INVALIDARG;
        *ppTinfo = nullptr;
        // The null GUID is refused before the search, so it cannot match a type whose record
        // happens to carry it.
        if (guid == GUID_NULL) return TYPE_E_ELEMENTNOTFOUND;
        for (UINT i = 0; i < rec_->cTypes; ++i)
            if (*rec_->types[i].guid == guid) return GetTypeInfo(i, ppTinfo);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** ppTLibAttr) override {
        if (!ppTLibAttr) return E_INVALIDARG;
        // Freed through ReleaseTLibAttr, which uses the matching delete.
        auto* a = new (std::nothrow) TLIBATTR{};
        if (!a) return E_OUTOFMEMORY;
        a->guid = *rec_->libid;
        a->lcid = rec_->lcid;
        a->syskind = SYS_WIN64;
        a->wMajorVerNum = rec_->major;
        a->wMinorVerNum = rec_->minor;
        a->wLibFlags = rec_->libflags;
        *ppTLibAttr = a;
        return S_OK;
    }
    STDMETHODIMP GetTypeComp(ITypeComp** ppTComp) override {
        if (ppTComp) *ppTComp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                  BSTR* pBstrHelpFile) override {
        const wchar_t* name;
        const wchar_t* help;
        // Index -1 stands for the library itself, while 0 and up select a type. Other negative
        // values fall through to the not-found answer, since the sign is tested before the cast to
        // unsigned.
        if (index == -1) {
            name = rec_->name;
            help = rec_->help;
        } else if (index >= 0 && UINT(index) < rec_->cTypes) {
            name = rec_->types[index].name;
            help = rec_->types[index].help;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        return answer_documentation(name, help, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
    }
    // Searches the names of types, functions, parameters and constants. An unknown name is not an
    // error: the call succeeds with *pfName set to FALSE and leaves the buffer alone.
    STDMETHODIMP IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override {
        if (!szNameBuf || !pfName) return E_INVALIDARG;
        *pfName = FALSE;
        const wchar_t* found = find_name(szNameBuf);
        if (found) {
            // The caller's buffer gets the library's spelling; both have the same length.
            wcscpy(szNameBuf, found);
            *pfName = TRUE;
        }
        return S_OK;
    }
    STDMETHODIMP FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* pcFound) override {
        if (pcFound) *pcFound = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }

    // Shared by the library and its views. Outputs are optional and are cleared first; a missing
    // name or help text stays null and still counts as success. Help context and help file are
    // answered as 0 and null because no caller passes any.
    static HRESULT answer_documentation(const wchar_t* name, const wchar_t* help, BSTR* pName, BSTR* pDoc,
                                        DWORD* pContext, BSTR* pFile) {
        if (pName) *pName = nullptr;
        if (pDoc) *pDoc = nullptr;
        if (pFile) *pFile = nullptr;
        if (pContext) *pContext = 0;
        if (pName && name && !(*pName = SysAllocString(name))) return E_OUTOFMEMORY;
        if (pDoc && help && !(*pDoc = SysAllocString(help))) {
            // The call must not fail while leaving the caller a string to free, so the name
            // already allocated is taken back.
            if (pName) {
                SysFreeString(*pName);
                *pName = nullptr;
            }
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    // Walks the types in record order, and within a type tries its own name, then functions with
    // their parameters, then constants. The first match decides the spelling that IsName writes
    // back, so when names differ only in case the record order matters.
    const wchar_t* find_name(const wchar_t* name) const {
        for (UINT i = 0; i < rec_->cTypes; ++i) {
            const TypeLibTypeRecord& t = rec_->types[i];
            if (names_equal(t.name, name)) return t.name;
            for (USHORT f = 0; f < t.cFuncs; ++f) {
                const TypeLibFuncRecord& fn = t.funcs[f];
                if (names_equal(fn.name, name)) return fn.name;
                for (USHORT p = 0; p < fn.cParams; ++p)
                    if (names_equal(fn.params[p].name, name)) return fn.params[p].name;
            }
            for (USHORT c = 0; c < t.cConsts; ++c)
                if (names_equal(t.consts[c].name, name)) return t.consts[c].name;
        }
        return nullptr;
    }

    const TypeLibRecord* rec_;
    HMODULE module_;
    std::vector<std::unique_ptr<TypeInfoObject>> views_;
    std::vector<std::unique_ptr<TypeInfoObject>> interfaceViews_;
};

// The constants of an enum answer as members with these ids.
constexpr MEMBERID kConstMemidBase = 0x40000000;

// One FUNCDESC with everything it points to, freed by ReleaseFuncDesc.
struct FuncDescBlock {
    // Must stay the first member: callers hold a pointer to this field, and ReleaseFuncDesc casts
    // it back to the whole block.
    FUNCDESC fd;
    ELEMDESC* elems;
    TYPEDESC* inner;  // three per parameter
    PARAMDESCEX* defaults;
    // Length of the defaults array, kept apart from fd so that cleanup does not depend on fields
    // the caller can reach.
    USHORT count;
};
// Standard layout guarantees that the address of the block equals the address of its first member,
// which the cast in the release method needs.
static_assert(std::is_standard_layout_v<FuncDescBlock>);

// A VARDESC together with the constant it points to, so one allocation serves both. The descriptor
// comes first for the same reason as in FuncDescBlock.
struct VarDescBlock {
    VARDESC vd;
    VARIANT value;
};
static_assert(std::is_standard_layout_v<VarDescBlock>);

// The TYPEDESC of a parameter: the value type, a pointer for interfaces, a pointer for by-reference.
void describe_param(const TypeLibParamRecord& p, TYPEDESC* inner, TYPEDESC* out) {
    TYPEDESC value{};
    if (p.href != TYPELIB_NOREF) {
        value.vt = VT_USERDEFINED;
        value.hreftype = p.href;
        if (p.iid) {  // an interface: the declared type is a pointer to it
            // The value is moved into storage owned by the block before being pointed to, because
            // the local variable is gone once the function returns.
            inner[0] = value;
            value = TYPEDESC{};
            value.vt = VT_PTR;
            value.lptdesc = &inner[0];
        }
    } else if (p.vt == VT_PTR) {  // an opaque pointer
        // Nothing is known about the target, so the type is described as a pointer to void.
        inner[0] = TYPEDESC{};
        inner[0].vt = VT_VOID;
        value.vt = VT_PTR;
        value.lptdesc = &inner[0];
    } else {
        value.vt = p.vt;
    }
    if (p.byref) {
        // By-reference wraps whatever was built above in one more pointer. For an interface passed
        // by reference, inner[0] holds the interface, inner[1] a pointer to inner[0], and the
        // result a pointer to inner[1], as in IFoo**.
        inner[1] = value;
        value = TYPEDESC{};
        value.vt = VT_PTR;
        value.lptdesc = &inner[1];
    }
    *out = value;
}

ULONG TypeInfoObject::AddRef() { return lib_->AddRef(); }
ULONG TypeInfoObject::Release() { return lib_->Release(); }

// Answers for the type info alone and does not forward to the library, so a caller gets from here
// to ITypeLib through GetContainingTypeLib.
HRESULT TypeInfoObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
        *ppv = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

const TypeLibTypeRecord* TypeInfoObject::rec() const { return &lib_->rec()->types[index_]; }
const TypeLibRecord* TypeInfoObject::librec() const { return lib_->rec(); }

// Searches the whole function table, including the inherited entries before firstOwnFunc that
// GetFuncDesc does not list. Names and documentation of inherited members can therefore be asked
// for by id.
const TypeLibFuncRecord* TypeInfoObject::func_by_memid(MEMBERID memid) const {
    const TypeLibTypeRecord* t = rec();
    for (USHORT i = 0; i < t->cFuncs; ++i)
        if (t->funcs[i].memid == memid) return &t->funcs[i];
    return nullptr;
}

// Builds a fresh TYPEATTR that the caller returns through ReleaseTypeAttr. The fields not set here
// stay zero from the value initialisation.
HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR** ppTypeAttr) {
    if (!ppTypeAttr) return E_INVALIDARG;
    auto* a = new (std::nothrow) TYPEATTR{};
    if (!a) return E_OUTOFMEMORY;
    const TypeLibTypeRecord* t = rec();
    a->guid = *t->guid;
    a->lcid = librec()->lcid;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->typekind = (t->kind == TKIND_INTERFACE && dispatchView_) ? TKIND_DISPATCH : t->kind;
    a->wTypeFlags = t->typeflags;
    switch (t->kind) {
    case TKIND_INTERFACE:
        // Counts the functions the interface adds itself. With 10 entries in the table and
        // firstOwnFunc 7 the answer is 3, and GetFuncDesc accepts indices 0 to 2; the two must
        // stay in step.
        a->cFuncs = WORD(t->cFuncs - t->firstOwnFunc);
        a->cImplTypes = t->base != TYPELIB_NOREF ? 1 : 0;
        // The dispatch view reports the 7 slots of IDispatch, 56 bytes with 8-byte pointers,
        // whatever the size of the real vtable. The interface view reports the full table.
        a->cbSizeVft = WORD((dispatchView_ ? 7 : t->cVtableSlots) * sizeof(void*));
        a->cbSizeInstance = sizeof(void*);
        a->cbAlignment = alignof(void*);
        break;
    case TKIND_ENUM:
        a->cVars = t->cConsts;
        a->cbSizeInstance = sizeof(LONG);
        a->cbAlignment = alignof(LONG);
        break;
    default:
        a->cImplTypes = t->cImpls;
        a->cbSizeInstance = sizeof(void*);
        a->cbAlignment = alignof(void*);
        break;
    }
    *ppTypeAttr = a;
    return S_OK;
}

// Builds the descriptor and everything it points to as one FuncDescBlock. The index counts from
// the interface's first own function, and types other than interfaces have no functions to offer.
// On success the caller owns the result and must pass it to ReleaseFuncDesc.
HRESULT TypeInfoObject::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) {
    if (!ppFuncDesc) return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    const TypeLibTypeRecord* t = rec();
    if (t->kind != TKIND_INTERFACE || index >= UINT(t->cFuncs - t->firstOwnFunc)) return TYPE_E_ELEMENTNOTFOUND;
    const TypeLibFuncRecord& f = t->funcs[t->firstOwnFunc + index];
    // Value initialisation leaves the array pointers null, so ReleaseFuncDesc can clean up a block
    // that is only partly built.
    auto* b = new (std::nothrow) FuncDescBlock{};
    if (!b) return E_OUTOFMEMORY;
    // Set before the arrays are allocated, because the cleanup path uses it to walk the defaults
    // even when another allocation failed.
    b->count = f.cParams;
    if (f.cParams) {
        b->elems = new (std::nothrow) ELEMDESC[f.cParams]{};
        b->inner = new (std::nothrow) TYPEDESC[3u * f.cParams]{};
        // The zeroed entries are empty variants, so clearing parameters whose default was not
        // filled in does nothing.
        b->defaults = new (std::nothrow) PARAMDESCEX[f.cParams]{};
        if (!b->elems || !b->inner || !b->defaults) {
            ReleaseFuncDesc(&b->fd);
            return E_OUTOFMEMORY;
        }
    }
    FUNCDESC& fd = b->fd;
    fd.memid = f.memid;
    fd.lprgelemdescParam = b->elems;
    fd.funckind = dispatchView_ ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
    fd.invkind = INVOKEKIND(f.invkind);
    fd.callconv = CC_STDCALL;
    fd.cParams = SHORT(f.cParams);
    // The record stores a slot number and the descriptor wants a byte offset: slot 7 becomes 56
    // with 8-byte pointers.
    fd.oVft = SHORT(f.vtableSlot * sizeof(void*));
    fd.elemdescFunc.tdesc.vt = f.retvt;
    fd.wFuncFlags = f.funcflags;
    for (USHORT i = 0; i < f.cParams; ++i) {
        const TypeLibParamRecord& p = f.params[i];
        // The parameter gets its own group of three scratch entries, so parameter 2 starts at
        // inner[6] and the pointer chains of different parameters do not overlap.
        describe_param(p, &b->inner[3u * i], &b->elems[i].tdesc);
        b->elems[i].paramdesc.wParamFlags = p.flags;
        // A parameter with a recorded default is left out of this count even if it is also flagged
        // optional; it is described through pparamdescex instead.
        if ((p.flags & PARAMFLAG_FOPT) && !(p.flags & PARAMFLAG_FHASDEFAULT)) ++fd.cParamsOpt;
        if (p.flags & PARAMFLAG_FHASDEFAULT) {
            b->defaults[i].cBytes = sizeof(PARAMDESCEX);
            if (FAILED(default_to_variant(p.defval, &b->defaults[i].varDefaultValue))) {
                ReleaseFuncDesc(&b->fd);
                return E_OUTOFMEMORY;
            }
            b->elems[i].paramdesc.pparamdescex = &b->defaults[i];
        }
    }
    *ppFuncDesc = &b->fd;
    return S_OK;
}

// Frees a finished block as well as one abandoned halfway through GetFuncDesc. The pointer must
// come from GetFuncDesc, since it is cast back to the enclosing block. Variants are cleared first
// because a string default owns memory that deleting the array would not free.
void TypeInfoObject::ReleaseFuncDesc(FUNCDESC* pFuncDesc) {
    if (!pFuncDesc) return;
    auto* b = reinterpret_cast<FuncDescBlock*>(pFuncDesc);
    if (b->defaults)
        for (USHORT i = 0; i < b->count; ++i) VariantClear(&b->defaults[i].varDefaultValue);
    delete[] b->elems;
    delete[] b->inner;
    delete[] b->defaults;
    delete b;
}

// Describes one constant of an enum; other kinds of type have no variables here. The value is a
// VT_I4 stored beside the descriptor, so the pointer in it stays good until ReleaseVarDesc.
HRESULT TypeInfoObject::GetVarDesc(UINT index, VARDESC** ppVarDesc) {
    if (!ppVarDesc) return E_INVALIDARG;
    *ppVarDesc = nullptr;
    const TypeLibTypeRecord* t = rec();
    if (t->kind != TKIND_ENUM || index >= t->cConsts) return TYPE_E_ELEMENTNOTFOUND;
    auto* b = new (std::nothrow) VarDescBlock{};
    if (!b) return E_OUTOFMEMORY;
    b->value.vt = VT_I4;
    b->value.lVal = t->consts[index].value;
    // The id is derived from the position: constant 2 gets 0x40000002. GetNames and
    // GetDocumentation subtract the base again to find the record, so the three must agree.
    b->vd.memid = MEMBERID(kConstMemidBase + index);
    b->vd.lpvarValue = &b->value;
    b->vd.elemdescVar.tdesc.vt = VT_I4;
    b->vd.varkind = VAR_CONST;
    *ppVarDesc = &b->vd;
    return S_OK;
}

// The variant holds a plain integer and needs no VariantClear. A null pointer is harmless, as
// deleting null does nothing.
void TypeInfoObject::ReleaseVarDesc(VARDESC* pVarDesc) { delete reinterpret_cast<VarDescBlock*>(pVarDesc); }

// Returns the function name followed by its parameter names, or the single name of an enum
// constant. The list is cut at cMaxNames: for a function with 3 parameters and room for 2 names,
// the caller gets the function and its first parameter, and *pcNames is 2.
HRESULT TypeInfoObject::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) {
    if (!pcNames || (cMaxNames && !rgBstrNames)) return E_INVALIDARG;
    *pcNames = 0;
    std::vector<const wchar_t*> names;
    const TypeLibTypeRecord* t = rec();
    if (const TypeLibFuncRecord* f = func_by_memid(memid)) {
        names.push_back(f->name);
        for (USHORT i = 0; i < f->cParams; ++i) names.push_back(f->params[i].name);
    } else if (t->kind == TKIND_ENUM && memid >= kConstMemidBase && memid - kConstMemidBase < t->cConsts) {
        names.push_back(t->consts[memid - kConstMemidBase].name);
    } else {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    UINT n = 0;
    for (; n < names.size() && n < cMaxNames; ++n) {
        // An unnamed parameter gives an empty string, which keeps later names at their right
        // positions and leaves null to mean allocation failure.
        rgBstrNames[n] = SysAllocString(names[n] ? names[n] : L"");
        if (!rgBstrNames[n]) {
            while (n) SysFreeString(rgBstrNames[--n]);
            return E_OUTOFMEMORY;
        }
    }
    *pcNames = n;
    return S_OK;
}

// Gives a handle that GetRefTypeInfo can open: the base of an interface, or one of the interfaces
// a coclass lists. An interface has at most one base, at index 0.
HRESULT TypeInfoObject::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) {
    if (!pRefType) return E_INVALIDARG;
    const TypeLibTypeRecord* t = rec();
    if (t->kind == TKIND_INTERFACE) {
        // Index -1 on the dispatch view of a dual interface asks for its vtable side. The handle
        // is the type's own index with a marker bit; for type 5, GetRefTypeInfo strips the bit and
        // returns interface_view(5).
        if (index == UINT(-1) && dispatchView_) {
            *pRefType = kHrefInterfaceView | index_;
            return S_OK;
        }
        if (index == 0 && t->base != TYPELIB_NOREF) {
            *pRefType = t->base;
            return S_OK;
        }
    } else if (t->kind == TKIND_COCLASS && index < t->cImpls) {
        *pRefType = t->impls[index].href;
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Accepts the same ordinary indices as GetRefTypeOfImplType. A coclass answers with its recorded
// flags, while the base of an interface has none and gives 0.
HRESULT TypeInfoObject::GetImplTypeFlags(UINT index, INT* pImplTypeFlags) {
    if (!pImplTypeFlags) return E_INVALIDARG;
    const TypeLibTypeRecord* t = rec();
    if (t->kind == TKIND_COCLASS && index < t->cImpls) {
        *pImplTypeFlags = t->impls[index].flags;
        return S_OK;
    }
    if (t->kind == TKIND_INTERFACE && index == 0 && t->base != TYPELIB_NOREF) {
        *pImplTypeFlags = 0;
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoObject::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                         DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
    const TypeLibTypeRecord* t = rec();
    // MEMBERID_NIL asks about the type itself; other ids are looked up first as functions and
    // then, for an enum, as constants.
    if (memid == MEMBERID_NIL)
        return TypeLibObject::answer_documentation(t->name, t->help, pBstrName, pBstrDocString, pdwHelpContext,
                                                   pBstrHelpFile);
    if (const TypeLibFuncRecord* f = func_by_memid(memid))
        return TypeLibObject::answer_documentation(f->name, f->help, pBstrName, pBstrDocString, pdwHelpContext,
                                                   pBstrHelpFile);
    if (t->kind == TKIND_ENUM && memid >= kConstMemidBase && memid - kConstMemidBase < t->cConsts) {
        const TypeLibConstRecord& c = t->consts[memid - kConstMemidBase];
        return TypeLibObject::answer_documentation(c.name, c.help, pBstrName, pBstrDocString, pdwHelpContext,
                                                   pBstrHelpFile);
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Opens a handle in one of three forms: a reference to another library, the vtable view of a dual
// interface, or a plain type index in this library. The marker bits must be tested before the
// plain index, because a marked handle is not a usable index.
HRESULT TypeInfoObject::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_INVALIDARG;
    *ppTInfo = nullptr;
    const TypeLibRecord* lib = librec();
    if (hRefType & TYPELIB_HREF_EXTERNAL) {
        const UINT i = hRefType & ~TYPELIB_HREF_EXTERNAL;
        if (i >= lib->cExternals) return TYPE_E_ELEMENTNOTFOUND;
        const TypeLibExternalRef& ext = lib->externals[i];
        ITypeLib* other = nullptr;
        // The record names the other library by LIBID and version, so it is found through the same
        // route as a client's request and may load a module.
        HRESULT hr = LoadRegTypeLib(*ext.libid, ext.major, ext.minor, lib->lcid, &other);
        if (FAILED(hr)) return hr;
        hr = other->GetTypeInfoOfGuid(*ext.guid, ppTInfo);
        // Drops the reference from loading. If the type was found, its view holds another
        // reference on that library and keeps it alive; if not, the library goes away here.
        other->Release();
        return hr;
    }
    if (hRefType & kHrefInterfaceView) {
        const UINT i = hRefType & ~kHrefInterfaceView;
        if (i >= lib->cTypes || !lib_->interface_view(i)) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = lib_->interface_view(i);
        // Counts on this view's library, which also owns the view being returned, so the reference
        // is the right one for the caller to release.
        AddRef();
        return S_OK;
    }
    if (hRefType >= lib->cTypes) return TYPE_E_ELEMENTNOTFOUND;
    *ppTInfo = lib_->view(hRefType);
    AddRef();
    return S_OK;
}

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
    if (!ppTLib) return E_INVALIDARG;
    *ppTLib = lib_;
    lib_->AddRef();
    if (pIndex) *pIndex = index_;
    return S_OK;
}

// ---------------------------------------------------------------- the standard library
// IUnknown and IDispatch, so that the bases of every interface can be followed. They are
// described, not callable through the dispatch path.

constexpr GUID kStdoleLibid = make_guid("00020430-0000-0000-C000-000000000046");

constexpr TypeLibDefaultValue kNoDefault{VT_EMPTY, 0, 0.0, nullptr};
// These tables use VT_PTR for pointers of no described type. In describe_param, riid with no
// by-reference mark becomes void*, while ppvObj with the mark becomes void**.
constexpr TypeLibParamRecord kQueryInterfaceParams[] = {
    {L"riid", VT_PTR, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"ppvObj", VT_PTR, 1, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
};
// The slot numbers must follow the binary vtable order of IUnknown, 0 to 2; GetFuncDesc turns them
// into byte offsets.
constexpr TypeLibFuncRecord kUnknownFuncs[] = {
    {L"QueryInterface", 0x60000000, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, kQueryInterfaceParams, 2, 0,
     VT_HRESULT, nullptr},
    {L"AddRef", 0x60000001, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, nullptr, 0, 1, VT_UI4, nullptr},
    {L"Release", 0x60000002, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, nullptr, 0, 2, VT_UI4, nullptr},
};
constexpr TypeLibParamRecord kGetTypeInfoCountParams[] = {
    {L"pctinfo", VT_UINT, 1, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
};
constexpr TypeLibParamRecord kGetTypeInfoParams[] = {
    {L"itinfo", VT_UINT, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"lcid", VT_UI4, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"pptinfo", VT_PTR, 1, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
};
constexpr TypeLibParamRecord kGetIDsOfNamesParams[] = {
    {L"riid", VT_PTR, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"rgszNames", VT_PTR, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"cNames", VT_UINT, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"lcid", VT_UI4, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"rgdispid", VT_PTR, 0, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
};
constexpr TypeLibParamRecord kInvokeParams[] = {
    {L"dispidMember", VT_I4, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"riid", VT_PTR, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"lcid", VT_UI4, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"wFlags", VT_UI2, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"pdispparams", VT_PTR, 0, PARAMFLAG_FIN, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"pvarResult", VT_PTR, 0, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"pexcepinfo", VT_PTR, 0, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
    {L"puArgErr", VT_PTR, 0, PARAMFLAG_FOUT, TYPELIB_NOREF, nullptr, kNoDefault},
};
// Slots continue at 3, after the three inherited from IUnknown, and end at 6, which matches the 7
// slots stated in the IDispatch type record.
constexpr TypeLibFuncRecord kDispatchFuncs[] = {
    {L"GetTypeInfoCount", 0x60010000, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, kGetTypeInfoCountParams, 1, 3,
     VT_HRESULT, nullptr},
    {L"GetTypeInfo", 0x60010001, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, kGetTypeInfoParams, 3, 4, VT_HRESULT,
     nullptr},
    {L"GetIDsOfNames", 0x60010002, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, kGetIDsOfNamesParams, 5, 5,
     VT_HRESULT, nullptr},
    {L"Invoke", 0x60010003, INVOKE_FUNC, FUNCFLAG_FRESTRICTED, nullptr, kInvokeParams, 8, 6, VT_HRESULT, nullptr},
};
// The void pointer must be cast to the exact interface type it was made from before converting to
// IUnknown, hence one function per interface.
IUnknown* stdole_unknown(void* self) { return static_cast<IUnknown*>(self); }
IUnknown* stdole_dispatch(void* self) { return static_cast<IDispatch*>(self); }
// The order matters: IDispatch gives its base as 0, which is the index of IUnknown in this array.
// IUnknown has no base and ends the chain. Both list only their own functions, so firstOwnFunc is
// 0.
constexpr TypeLibTypeRecord kStdoleTypes[] = {
    {TKIND_INTERFACE, L"IUnknown", &IID_IUnknown, TYPEFLAG_FHIDDEN, nullptr, TYPELIB_NOREF, kUnknownFuncs, 3, 0, 3,
     stdole_unknown, nullptr, 0, nullptr, 0},
    {TKIND_INTERFACE, L"IDispatch", &IID_IDispatch, TYPEFLAG_FOLEAUTOMATION, nullptr, 0, kDispatchFuncs, 4, 0, 7,
     stdole_dispatch, nullptr, 0, nullptr, 0},
};
constexpr TypeLibRecord kStdole = {L"stdole",     &kStdoleLibid, 2, 0, 0, 0, L"OLE Automation", kStdoleTypes, 2,
                                   nullptr, 0};

// Announces the built-in records during static initialisation, through the same call that modules
// use. This works in whatever order static objects are built, because announcements() creates the
// list on first use and the records are compile-time constants.
struct StdoleAnnouncement {
    StdoleAnnouncement() { PlatformRegisterTypeLibRecords(&kStdole); }
} const g_stdole;

}  // namespace

// Takes ownership of the module handle in both outcomes: the object frees it when destroyed, and a
// failed allocation frees it here. Callers must not free it afterwards. A null handle means the
// object keeps no hold on the module.
HRESULT make_typelib(const TypeLibRecord* rec, HMODULE module, ITypeLib** out) {
    auto* lib = new (std::nothrow) UnknownImpl<TypeLibObject>(rec, module);
    if (!lib) {
        if (module) FreeLibrary(module);
        return E_OUTOFMEMORY;
    }
    *out = lib;
    return S_OK;
}

// The major version must match exactly, and the minor must be at least the one asked for, with the
// highest winning. Asking for 2.1 when 2.0, 2.1 and 2.3 are announced gives 2.3. Between equal
// versions the one announced first is kept.
const TypeLibRecord* find_announced(const GUID& libid, WORD major, WORD minor) {
    Announcements& a = announcements();
    std::lock_guard lock(a.mutex);
    const TypeLibRecord* best = nullptr;
    for (const Announced& r : a.records) {
        const TypeLibRecord* lib = r.lib;
        if (*lib->libid != libid || lib->major != major || lib->minor < minor) continue;
        if (!best || lib->minor > best->minor) best = lib;
    }
    return best;
}

// Loads the module if needed and then looks for the records it announced. The path must resolve to
// an existing file, so a bare name is taken relative to the current directory and not searched for
// along the loader's path. A null want accepts the first record of that file.
HRESULT load_from_path(LPCOLESTR path, const GUID* want, ITypeLib** out) {
    const std::string file = real_path(narrow(path));
    if (file.empty()) return TYPE_E_CANTLOADLIBRARY;
    if (const TypeLibRecord* rec = find_by_module(file, want)) {
        // Already in the process; hold the module while the library lives when the loader can.
        return make_typelib(rec, LoadLibraryW(path), out);
    }
    // Modules announce their records while being loaded, so the same lookup that just failed is
    // repeated afterwards.
    HMODULE module = LoadLibraryW(path);
    if (!module) return TYPE_E_CANTLOADLIBRARY;
    if (const TypeLibRecord* rec = find_by_module(file, want)) return make_typelib(rec, module, out);
    // The module loaded but announced no matching record, so nothing will own the handle and it is
    // given back here.
    FreeLibrary(module);
    return TYPE_E_CANTLOADLIBRARY;
}

}  // namespace platform::typelib

using namespace platform::typelib;

// Called by modules to announce a record, which is stored by pointer and not copied. Announcing
// the same pointer again returns S_FALSE and adds nothing; two different records with the same
// LIBID are both kept, and find_announced chooses between them by version.
STDAPI PlatformRegisterTypeLibRecords(const TypeLibRecord* lib) {
    if (!lib || !lib->libid) return E_POINTER;
    // Worked out before the mutex is taken, so the list is not locked during the query to the
    // dynamic linker and the path lookup.
    std::string module = module_of(lib);
    Announcements& a = announcements();
    std::lock_guard lock(a.mutex);
    for (const Announced& r : a.records)
        if (r.lib == lib) return S_FALSE;
    try {
        a.records.push_back({lib, std::move(module)});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Withdraws a record by its address. One removal is enough because registering refuses duplicates.
// A record that is not in the list gives S_FALSE, so withdrawing twice does no damage. Library
// objects already made from the record are not affected by the list and still point to it.
STDAPI PlatformUnregisterTypeLibRecords(const TypeLibRecord* lib) {
    if (!lib) return E_POINTER;
    Announcements& a = announcements();
    std::lock_guard lock(a.mutex);
    for (auto it = a.records.begin(); it != a.records.end(); ++it) {
        if (it->lib == lib) {
            a.records.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

// Returns a pointer into the record itself, so the result lives as long as the module's data and
// must not be freed. The null GUID finds nothing, as in GetTypeInfoOfGuid.
STDAPI_(const TypeLibTypeRecord*) PlatformFindTypeRecord(const TypeLibRecord* lib, REFGUID guid) {
    if (!lib || guid == GUID_NULL) return nullptr;
    for (UINT i = 0; i < lib->cTypes; ++i)
        if (*lib->types[i].guid == guid) return &lib->types[i];
    return nullptr;
}

// Prefers a library already announced in this process and turns to the registered path only when
// none fits. Passing the LIBID on to load_from_path matters for modules with several records,
// where the first might be a different library. The locale is used just for the path query.
STDAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib) {
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    // The null module means this object does not keep the announcing module loaded; the record's
    // lifetime stays with that module.
    if (const TypeLibRecord* rec = find_announced(rguid, wVerMajor, wVerMinor)) return make_typelib(rec, nullptr, pptlib);
    BSTR path = nullptr;
    HRESULT hr = QueryPathOfRegTypeLib(rguid, wVerMajor, wVerMinor, lcid, &path);
    if (FAILED(hr)) return TYPE_E_LIBNOTREGISTERED;
    ITypeLib* lib = nullptr;
    hr = load_from_path(path, &rguid, &lib);
    SysFreeString(path);
    if (FAILED(hr)) return hr;
    *pptlib = lib;
    return S_OK;
}

// Loads by file alone, with no LIBID to match, so a module that announces several libraries gives
// the one it announced first.
STDAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    if (!szFile || !*szFile) return E_INVALIDARG;
    return load_from_path(szFile, nullptr, pptlib);
}

// Registers the library just when REGKIND_REGISTER is asked for; the other values behave like
// LoadTypeLib. If loading fails, pptlib may be null, so it is not touched before that result is
// checked.
STDAPI LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib) {
    HRESULT hr = LoadTypeLib(szFile, pptlib);
    if (FAILED(hr) || regkind != REGKIND_REGISTER) return hr;
    hr = RegisterTypeLib(*pptlib, szFile, nullptr);
    // A failed registration fails the whole call, so the loaded library is released and the caller
    // is left with null instead of a reference it would not expect to own.
    if (FAILED(hr)) {
        (*pptlib)->Release();
        *pptlib = nullptr;
    }
    return hr;
}
