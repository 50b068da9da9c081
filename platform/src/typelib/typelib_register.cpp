// Type-library registration: the HKCR\TypeLib and HKCR\Interface keys written by RegisterTypeLib,
// removed by UnRegisterTypeLib and read by QueryPathOfRegTypeLib.
#include <cwchar>
#include <string>
#include <vector>

#include "platform/guid_text.h"
#include "platform/oleauto.h"
#include "platform/registry.h"
#include "platform/typelib.h"
#include "typelib_internal.h"

using namespace platform::typelib;

namespace {

// The proxy classes of the interface keys: the automation marshaler for dual and
// oleautomation interfaces, the dispatch proxy for dispinterfaces.
constexpr wchar_t kOleAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";
constexpr wchar_t kDispatchProxy[] = L"{00020420-0000-0000-C000-000000000046}";

// Owns one registry handle and closes it at scope end, so the early returns in the helpers below
// need no cleanup. Copying is deleted because two owners would close the same handle twice. put()
// exposes the raw slot for an open call and closes nothing first, so use it once per object.
class Key {
public:
    Key() = default;
    ~Key() {
        if (h_) RegCloseKey(h_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* put() { return &h_; }
    HKEY get() const { return h_; }

private:
    HKEY h_ = nullptr;
};

// Lower-case digits without prefix or padding, the form locale keys are named in: 0x409 gives
// "409" and 0 gives "0".
std::wstring hex(ULONG v) {
    wchar_t buf[16];
    swprintf(buf, 16, L"%x", unsigned(v));
    return buf;
}

// RegCreateKeyExW opens the key or creates it with any missing parents, so callers may write a
// deep path straight away. A null name sets the key's default value, and an existing value is
// overwritten.
bool set_value(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    Key k;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        k.put(), nullptr) != ERROR_SUCCESS)
        return false;
    // The registry counts bytes and expects the terminating NUL among them, hence size() + 1.
    return RegSetValueExW(k.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Asks for the size first, then reads the data. A missing key, a missing value or a type other
// than REG_SZ gives false and leaves *out untouched.
bool read_string(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring* out) {
    Key k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(k.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // One character more than the stored size, because registry data may lack its terminating NUL.
    // The division rounds down, and the extra element also covers an odd byte.
    std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(buf.size() * sizeof(wchar_t));
    if (RegQueryValueExW(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
        return false;
    buf.back() = L'\0';
    *out = buf.data();
    return true;
}

// Returns a snapshot with the key already closed, so callers can delete keys while walking the
// result. A key that cannot be opened looks the same as one without children.
std::vector<std::wstring> subkeys(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> out;
    Key k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // RegEnumKeyExW replaces len with the length of the name it found, so it must be reset to
        // the full buffer size on each pass.
        DWORD len = 256;
        if (RegEnumKeyExW(k.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name, len);
    }
    return out;
}

// Eight digits at most, so the shifts cannot overflow 32 bits. Anything but hex digits fails,
// which is how callers tell locale keys from their siblings: "409" parses, while "FLAGS" stops at
// the L and "HELPDIR" at the H.
bool parse_hex(const std::wstring& s, ULONG* out) {
    if (s.empty() || s.size() > 8) return false;
    ULONG v = 0;
    for (wchar_t c : s) {
        unsigned d;
        if (c >= L'0' && c <= L'9') d = unsigned(c - L'0');
        else if (c >= L'a' && c <= L'f') d = unsigned(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') d = unsigned(c - L'A' + 10);
        else return false;
        v = (v << 4) | d;
    }
    *out = v;
    return true;
}

// Both halves are hexadecimal, so "1.a" is major 1, minor 10. "1." fails on its empty half and
// "1.2.3" on the second dot; the outputs are set only on success.
bool parse_version(const std::wstring& s, WORD* major, WORD* minor) {
    const size_t dot = s.find(L'.');
    ULONG a, b;
    if (dot == std::wstring::npos || !parse_hex(s.substr(0, dot), &a) || !parse_hex(s.substr(dot + 1), &b) ||
        a > 0xFFFF || b > 0xFFFF)
        return false;
    *major = WORD(a);
    *minor = WORD(b);
    return true;
}

// The version key that LoadRegTypeLib takes for (major, minor): same major, highest minor not below.
bool find_version(const std::wstring& libKey, WORD major, WORD minor, std::wstring* out) {
    bool found = false;
    WORD best = 0;
    // With 1.0, 1.2 and 1.a registered, a request for 1.1 skips 1.0, takes 1.2, then replaces it
    // with 1.a, since minors compare as numbers (10 > 2). The key's own spelling is returned, so
    // the path built from it opens the same key.
    for (const std::wstring& name : subkeys(HKEY_CLASSES_ROOT, libKey)) {
        WORD ma, mi;
        if (!parse_version(name, &ma, &mi) || ma != major || mi < minor) continue;
        // best starts at 0, so without found a library whose only match has minor 0 would be
        // missed.
        if (!found || mi > best) {
            found = true;
            best = mi;
            *out = name;
        }
    }
    return found;
}

// Registration and unregistration both filter through this test, so they must keep agreeing on
// which interfaces have keys. Other interfaces, without the dual or oleautomation flag, get none.
bool registered_interface(const TYPEATTR& a) {
    if (a.typekind == TKIND_DISPATCH) return true;
    return a.typekind == TKIND_INTERFACE && (a.wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL));
}

std::wstring doc_name(ITypeInfo* info) {
    BSTR name = nullptr;
    std::wstring out;
    if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) && name) out = name;
    SysFreeString(name);
    return out;
}

}  // namespace

STDAPI QueryPathOfRegTypeLib(REFGUID guid, WORD wMaj, WORD wMin, LCID lcid, BSTR* lpbstrPathName) {
    if (!lpbstrPathName) return E_INVALIDARG;
    *lpbstrPathName = nullptr;
    const std::wstring libKey = L"TypeLib\\" + GuidText(guid);
    std::wstring version;
    if (!find_version(libKey, wMaj, wMin, &version)) return TYPE_E_LIBNOTREGISTERED;
    const std::wstring base = libKey + L"\\" + version + L"\\";
    // The locale asked for, then its language alone, then the neutral one.
    const LCID tries[] = {lcid, lcid & 0x3FF, 0};
    // For 0x409 the keys tried are 409, 9 and 0. Locale outranks platform: a win32 path under 409
    // is taken before a win64 path under 9. An empty path counts as absent.
    for (LCID l : tries) {
        for (const wchar_t* platform : {L"win64", L"win32"}) {
            std::wstring path;
            if (read_string(HKEY_CLASSES_ROOT, base + hex(l) + L"\\" + platform, nullptr, &path) && !path.empty()) {
                *lpbstrPathName = SysAllocString(path.c_str());
                return *lpbstrPathName ? S_OK : E_OUTOFMEMORY;
            }
        }
    }
    // Otherwise whichever locale the library was registered for.
    for (const std::wstring& name : subkeys(HKEY_CLASSES_ROOT, libKey + L"\\" + version)) {
        ULONG l;
        std::wstring path;
        // parse_hex passes over the FLAGS and HELPDIR keys, which sit beside the locale keys.
        if (parse_hex(name, &l) && read_string(HKEY_CLASSES_ROOT, base + name + L"\\win64", nullptr, &path) &&
            !path.empty()) {
            *lpbstrPathName = SysAllocString(path.c_str());
            return *lpbstrPathName ? S_OK : E_OUTOFMEMORY;
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

STDAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    // Copied because the attributes belong to the library and are invalid after ReleaseTLibAttr,
    // while the fields are needed until the end.
    const TLIBATTR lib = *attr;
    ptlib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    hr = ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    // The description is preferred, then the name, then an empty title. The text is copied here,
    // before both strings are freed.
    const std::wstring title = doc && *doc ? doc : (name ? name : L"");
    SysFreeString(name);
    SysFreeString(doc);

    std::wstring helpDir;
    if (szHelpDir) {
        helpDir = szHelpDir;
    } else {
        // Without a help directory, the library's own is used: "C:\libs\a.tlb" gives "C:\libs",
        // and a bare file name gives an empty string.
        helpDir = szFullPath;
        const size_t cut = helpDir.find_last_of(L"/\\");
        helpDir = cut == std::wstring::npos ? std::wstring() : helpDir.substr(0, cut);
    }

    const std::wstring libText = GuidText(lib.guid);
    const std::wstring version = version_text(lib.wMajorVerNum, lib.wMinorVerNum);
    const std::wstring verKey = L"TypeLib\\" + libText + L"\\" + version;
    // The chain stops at the first failed write, before any interface key is touched. The FLAGS
    // value is written in decimal, unlike the version and locale key names.
    if (!set_value(verKey, nullptr, title) ||
        !set_value(verKey + L"\\" + hex(lib.lcid) + L"\\win64", nullptr, szFullPath) ||
        !set_value(verKey + L"\\FLAGS", nullptr, std::to_wstring(lib.wLibFlags & (LIBFLAG_FRESTRICTED | LIBFLAG_FCONTROL | LIBFLAG_FHIDDEN))) ||
        !set_value(verKey + L"\\HELPDIR", nullptr, helpDir))
        return TYPE_E_REGISTRYACCESS;

    const UINT count = ptlib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* info = nullptr;
        // A type that cannot be fetched is skipped; hr stays as it was, so the registration as a
        // whole can still succeed.
        if (FAILED(ptlib->GetTypeInfo(i, &info))) continue;
        TYPEATTR* ta = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&ta))) {
            if (registered_interface(*ta)) {
                // A dual interface can also be described as TKIND_DISPATCH, so the kind alone does
                // not decide: with TYPEFLAG_FDUAL set it gets the automation marshaler.
                const bool dispOnly = ta->typekind == TKIND_DISPATCH && !(ta->wTypeFlags & TYPEFLAG_FDUAL);
                const wchar_t* proxy = dispOnly ? kDispatchProxy : kOleAutomationProxy;
                const std::wstring key = L"Interface\\" + GuidText(ta->guid);
                if (!set_value(key, nullptr, doc_name(info)) || !set_value(key + L"\\ProxyStubClsid", nullptr, proxy) ||
                    !set_value(key + L"\\ProxyStubClsid32", nullptr, proxy) ||
                    !set_value(key + L"\\TypeLib", nullptr, libText) ||
                    !set_value(key + L"\\TypeLib", L"Version", version))
                    hr = TYPE_E_REGISTRYACCESS;
            }
            info->ReleaseTypeAttr(ta);
        }
        info->Release();
        // Tested only after the attributes and the type info are released, so a failed write leaks
        // neither.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

STDAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind) {
    const wchar_t* platform = syskind == SYS_WIN64 ? L"win64" : syskind == SYS_WIN32 ? L"win32" : nullptr;
    if (!platform) return E_INVALIDARG;
    const std::wstring libText = GuidText(libID);
    const std::wstring libKey = L"TypeLib\\" + libText;
    const std::wstring version = version_text(wVerMajor, wVerMinor);
    const std::wstring verKey = libKey + L"\\" + version;
    const std::wstring lcidKey = verKey + L"\\" + hex(lcid);
    std::wstring path;
    // Also the check that this exact version, locale and platform is registered; no nearby version
    // is accepted here. The path is kept for loading the library below.
    if (!read_string(HKEY_CLASSES_ROOT, lcidKey + L"\\" + platform, nullptr, &path)) return TYPE_E_REGISTRYACCESS;

    // The interface keys that point back at this library and version.
    ITypeLib* lib = nullptr;
    // find_announced may answer with a higher minor, whose interfaces could differ, so the minor
    // must match exactly. Asked for 1.0 with only 1.2 announced, the code loads from the
    // registered path instead.
    if (const TypeLibRecord* rec = find_announced(libID, wVerMajor, wVerMinor); rec && rec->minor == wVerMinor)
        make_typelib(rec, nullptr, &lib);
    else
        load_from_path(path.c_str(), &libID, &lib);
    // If neither way produced a library, the interface keys stay and the TypeLib keys are still
    // removed.
    if (lib) {
        const UINT count = lib->GetTypeInfoCount();
        for (UINT i = 0; i < count; ++i) {
            ITypeInfo* info = nullptr;
            if (FAILED(lib->GetTypeInfo(i, &info))) continue;
            TYPEATTR* ta = nullptr;
            if (SUCCEEDED(info->GetTypeAttr(&ta))) {
                if (registered_interface(*ta)) {
                    const std::wstring key = L"Interface\\" + GuidText(ta->guid);
                    std::wstring owner, ownerVersion;
                    // An interface key holds one owner, the last library registered. If 1.1 was
                    // registered after 1.0, Version reads "1.1" and removing 1.0 must leave the
                    // key alone.
                    if (read_string(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr, &owner) && owner == libText &&
                        read_string(HKEY_CLASSES_ROOT, key + L"\\TypeLib", L"Version", &ownerVersion) &&
                        ownerVersion == version)
                        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
                }
                info->ReleaseTypeAttr(ta);
            }
            info->Release();
        }
        lib->Release();
    }

    // Deletion works from the inside out, each parent going only once nothing else needs it. A
    // win32 key beside a removed win64 one keeps the locale key, and so the version and library
    // keys too.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (lcidKey + L"\\" + platform).c_str());
    if (subkeys(HKEY_CLASSES_ROOT, lcidKey).empty()) RegDeleteTreeW(HKEY_CLASSES_ROOT, lcidKey.c_str());
    bool otherLocales = false;
    // An emptiness test would not do here, since FLAGS and HELPDIR remain under the version key;
    // only names that parse as hex count as locales.
    for (const std::wstring& name : subkeys(HKEY_CLASSES_ROOT, verKey)) {
        ULONG v;
        if (parse_hex(name, &v)) otherLocales = true;
    }
    if (!otherLocales) RegDeleteTreeW(HKEY_CLASSES_ROOT, verKey.c_str());
    if (subkeys(HKEY_CLASSES_ROOT, libKey).empty()) RegDeleteTreeW(HKEY_CLASSES_ROOT, libKey.c_str());
    return S_OK;
}
