/*
 * Builds COM error objects that carry a module title, a source location and an optional inner
 * error, then stores them on the thread or throws them as _com_error. The Set and Throw functions
 * gather a description and go through BuildModuleErrorInfo to BuildErrorInfo, which fills either
 * an extended object or the plain system one; RethrowWithSourceLocation calls BuildErrorInfo
 * directly. Two globals are shared: the module handle behind the source title and the replaceable
 * creator of the extended object. The thread's error slot is emptied when it is read, so
 * MakeComError has to run before other COM calls can disturb it.
 */
#include "ko_error_x.h"

#include <cwchar>
#include <utility>

#include "norlib500/sresstring.h"
#include "platform/loader.h"
#include "platform/message.h"

// While this is null, GetModuleFileNameW reports the process executable, so error sources carry
// that name instead of the module's.
HINSTANCE g_hKOModuleInstance = nullptr;

// Present once the platform's COM runtime is linked in; until then the error object falls back
// to the plain one.
extern "C" HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                    void** ppv) __attribute__((weak, visibility("default")));

namespace {

// The weak symbol is null when no COM runtime is linked, so its address is tested before the call.
// The failure code returned then makes BuildErrorInfo take the plain object.
HRESULT createThroughCom(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (ppv) *ppv = nullptr;
    if (!CoCreateInstance) return REGDB_E_CLASSNOTREG;
    return CoCreateInstance(clsid, outer, context, riid, ppv);
}

KOErrorObjectCreator g_createErrorObject = createThroughCom;

constexpr DWORD kClassContext = 23;  // in-process server, handler and local server
constexpr DWORD kSystemMessage = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;

// A reference held for the life of a scope.
template <class T>
class Held {
public:
    Held() = default;
    // Adopts the reference without AddRef; the destructor gives it back.
    explicit Held(T* adopted) : m_p(adopted) {}
    // Copying is barred because two holders would release one reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (m_p) m_p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    // Gives the raw slot to a function that writes an owned pointer. Nothing held is released
    // first, so use it on an empty holder or to clear a pointer left by a failed call.
    T** out() { return &m_p; }
    void** outVoid() { return reinterpret_cast<void**>(&m_p); }

private:
    T* m_p = nullptr;
};

// Turns a failed HRESULT into a _com_error, which lets BuildErrorInfo leave a long run of calls
// through its single catch.
void check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

// The narrow source-file text as a new BSTR (NULL for none); E_OUTOFMEMORY raised.
_bstr_t widenFile(const char* file) { return file ? _bstr_t(file) : _bstr_t(); }

_bstr_t moduleTitle() {
    wchar_t title[MAX_PATH];
    GetModuleFileTitle(title, MAX_PATH);
    return _bstr_t(title);
}

}  // namespace

// Returns the previous creator so that a caller can put it back later. Passing null restores the
// COM one.
KOErrorObjectCreator SetErrorObjectCreator(KOErrorObjectCreator creator) {
    return std::exchange(g_createErrorObject, creator ? creator : createThroughCom);
}

void GetModuleFileTitle(wchar_t* buffer, int size) {
    if (!buffer || size <= 0) {
        KO_ASSERT(false);
        return;
    }
    if (GetModuleFileNameW(g_hKOModuleInstance, buffer, DWORD(size)) == 0) buffer[0] = 0;
    // A path that fills the buffer may be cut off, so the last slot is forced to zero before the
    // scan below relies on a terminator.
    buffer[size - 1] = 0;
    const wchar_t* name = buffer;
    for (const wchar_t* p = buffer; *p; ++p)
        if (*p == L'/' || *p == L'\\') name = p + 1;
    // The name lies inside the same buffer, so the ranges can overlap and wmemmove is needed; the
    // extra character moves the terminator. For example, "C:\app\mod.dll" becomes "mod.dll".
    std::wmemmove(buffer, name, std::wcslen(name) + 1);
}

// Returns no status: null in *ppErrorInfo means that no object could be made. If a setter fails
// later, the exception stops here and the caller keeps the object as far as it was filled. The
// innerHr value is used only when inner has to be converted.
void BuildErrorInfo(IErrorInfo** ppErrorInfo, HRESULT hr, BSTR description, BSTR source, BSTR file, LONG line,
                    const GUID* guid, BSTR helpFile, DWORD helpContext, HRESULT innerHr, IErrorInfo* inner) {
    KO_ASSERT(ppErrorInfo != NULL);
    if (!ppErrorInfo) return;
    *ppErrorInfo = nullptr;
    try {
        Held<IExtendedErrorInfo> extended;
        if (FAILED(g_createErrorObject(CLSID_ExtendedErrorInfo, nullptr, kClassContext, IID_IExtendedErrorInfo,
                                       extended.outVoid())))
            *extended.out() = nullptr;  // the plain object serves instead

        // create and *ppErrorInfo are two interfaces of one object, so what is written through
        // create shows up in the result.
        Held<ICreateErrorInfo> create;
        if (extended.get()) {
            if (FAILED(extended->QueryInterface(IID_ICreateErrorInfo, create.outVoid()))) *create.out() = nullptr;
            if (FAILED(extended->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(ppErrorInfo))))
                *ppErrorInfo = nullptr;
        } else if (SUCCEEDED(CreateErrorInfo(create.out())) && create.get()) {
            if (FAILED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(ppErrorInfo))))
                *ppErrorInfo = nullptr;
        }
        if (!*ppErrorInfo || !create.get()) {
            KO_ASSERT(false);
            return;
        }

        if (extended.get()) {
            Held<IExtendedErrorInfo> innerExtended;
            // An inner error that is already extended is linked as it is, which keeps its own
            // chain; a null inner leaves the link null.
            if (inner && FAILED(inner->QueryInterface(IID_IExtendedErrorInfo, innerExtended.outVoid()))) {
                // A plain error object: carried over into an extended one that has no place of its own.
                *innerExtended.out() = nullptr;
                GUID innerGuid = GUID_NULL;
                DWORD innerContext = 0;
                BSTR raw = nullptr;
                check(inner->GetDescription(&raw));
                _bstr_t innerDescription(raw, false);
                check(inner->GetGUID(&innerGuid));
                check(inner->GetHelpContext(&innerContext));
                // The _bstr_t above now owns the old string, so the pointer is cleared before the
                // next getter writes to it.
                raw = nullptr;
                check(inner->GetHelpFile(&raw));
                _bstr_t innerHelpFile(raw, false);
                raw = nullptr;
                check(inner->GetSource(&raw));
                _bstr_t innerSource(raw, false);
                Held<IErrorInfo> converted;
                // The recursion ends after one level because no inner error is passed on. The null
                // file and line -1 stand for an unknown location. If the converted object turns
                // out plain, the outer error is built without an inner one.
                BuildErrorInfo(converted.out(), innerHr, innerDescription, innerSource, nullptr, -1, &innerGuid,
                               innerHelpFile, innerContext, 0, nullptr);
                if (converted.get() &&
                    FAILED(converted->QueryInterface(IID_IExtendedErrorInfo, innerExtended.outVoid())))
                    *innerExtended.out() = nullptr;
            }
            check(extended->put_HResult(hr));
            check(extended->put_Source(source));
            check(extended->put_Description(description));
            check(extended->put_File(file));
            check(extended->put_Line(line));
            check(extended->put_InnerError(innerExtended.get()));
        }

        // These setters run for both kinds of object; on the plain one they are the only source of
        // its content, and hr, file and line are not stored there.
        check(create->SetDescription(description));
        check(create->SetSource(source));
        check(create->SetGUID(guid ? *guid : GUID_NULL));
        check(create->SetHelpContext(helpContext));
        check(create->SetHelpFile(helpFile));
    } catch (const _com_error&) {
        KO_ASSERT(false);
    }
}

// S_OK says only that the title and file strings could be made. *ppErrorInfo may still be null, as
// BuildErrorInfo reports nothing else. The language is not used.
HRESULT BuildModuleErrorInfo(IErrorInfo** ppErrorInfo, LANGID, HRESULT hr, BSTR description, const char* file,
                             LONG line, HRESULT innerHr, IErrorInfo* inner) {
    if (ppErrorInfo) *ppErrorInfo = nullptr;
    try {
        _bstr_t source = moduleTitle();
        _bstr_t wideFile = widenFile(file);
        BuildErrorInfo(ppErrorInfo, hr, description, source, wideFile, line, &GUID_NULL, nullptr, 0, innerHr, inner);
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    }
}

void SystemErrorMessage(LANGID lang, DWORD code, BSTR* pbsErrMsg) {
    KO_ASSERT(pbsErrMsg != NULL);
    if (!pbsErrMsg) return;
    *pbsErrMsg = nullptr;
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(kSystemMessage, nullptr, code, lang, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (n == 0 || !text) {
        LocalFree(std::exchange(text, nullptr));
        // Second try in the user's default language, for systems that lack the message in the
        // requested one.
        n = FormatMessageW(kSystemMessage, nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    }
    if (n == 0 || !text) {
        LocalFree(text);
        wchar_t fallback[32];
        // Code 0x80004005 gives "Unknown error 0x80004005", 24 characters, so 32 slots hold the
        // longest case with its terminator.
        std::swprintf(fallback, 32, L"Unknown error 0x%0X", unsigned(code));
        *pbsErrMsg = SysAllocString(fallback);
        return;
    }
    // Drops one trailing line break: "Access is denied.\r\n" goes from 19 characters to 17. The
    // length is passed on explicitly, so the text itself is not changed.
    if (n >= 2 && text[n - 1] == L'\n') {
        --n;
        if (text[n - 1] == L'\r') --n;
    }
    *pbsErrMsg = SysAllocStringLen(text, n);
    LocalFree(text);
}

HRESULT SetErrorInfoAndReturn(const _com_error& e) {
    // ErrorInfo returns an added reference, which the holder releases once the thread has its own.
    // A null object clears the thread's slot.
    Held<IErrorInfo> info(e.ErrorInfo());
    SetErrorInfo(0, info.get());
    return e.Error();
}

// GetErrorInfo removes the object from the thread, and its reference passes to the returned
// _com_error. For a success code the slot is left untouched.
_com_error MakeComError(HRESULT hr, REFIID) {
    IErrorInfo* info = nullptr;
    if (FAILED(hr) && GetErrorInfo(0, &info) != S_OK) info = nullptr;
    return _com_error(hr, info);
}

HRESULT SetModuleErrorInfo(LANGID lang, HRESULT hr, BSTR description, const char* file, LONG line,
                           const _com_error* inner) {
    Held<IErrorInfo> innerInfo(inner ? inner->ErrorInfo() : nullptr);
    IErrorInfo* info = nullptr;
    const HRESULT built =
        BuildModuleErrorInfo(&info, lang, hr, description, file, line, inner ? inner->Error() : 0, innerInfo.get());
    if (FAILED(built)) {
        // Clears the slot so that an older error object is not taken for the details of this
        // failure. The build error is returned in place of hr.
        SetErrorInfo(0, nullptr);
        return built;
    }
    return SetErrorInfoAndReturn(_com_error(hr, info));
}

// Uses the system's text for hr as the description and returns hr unless building the error object
// fails.
HRESULT SetSystemErrorInfo(LANGID lang, HRESULT hr, const char* file, LONG line) {
    BSTR raw = nullptr;
    SystemErrorMessage(lang, DWORD(hr), &raw);
    _bstr_t description(raw, false);
    return SetModuleErrorInfo(lang, hr, description, file, line, nullptr);
}

void ThrowModuleError(LANGID lang, HRESULT hr, BSTR description, const char* file, LONG line,
                      IExtendedErrorInfo* inner) {
    // Declared outside the branch because description may point into it until the error object is
    // built. Only a null description is replaced; an empty one that is not null is kept.
    _bstr_t systemText;
    if (!description) {
        BSTR raw = nullptr;
        SystemErrorMessage(lang, DWORD(hr), &raw);
        systemText.Attach(raw);
        description = systemText;
    }
    HRESULT innerHr = 0;
    Held<IErrorInfo> innerInfo;
    if (inner) {
        if (FAILED(inner->get_HResult(&innerHr))) innerHr = 0;
        if (FAILED(inner->QueryInterface(IID_IErrorInfo, innerInfo.outVoid()))) *innerInfo.out() = nullptr;
    }
    IErrorInfo* info = nullptr;
    const HRESULT built = BuildModuleErrorInfo(&info, lang, hr, description, file, line, innerHr, innerInfo.get());
    // Without an error object to attach, the build failure is thrown instead of hr.
    if (FAILED(built)) throw _com_error(built);
    throw _com_error(hr, info);
}

void ThrowFormattedError(const char* file, LONG line, HRESULT hr, const wchar_t* text) {
    if (SUCCEEDED(hr)) return;
    NorLib500::SWCharString message;
    {
        // Whatever the thread held is consumed here and not chained.
        const _com_error e = MakeComError(hr);
        // ErrorMessage points to text owned by e, so the message must be put together before this
        // scope ends.
        message = NorLib500::SResString(L"%1 - %2", '%') << e.ErrorMessage() << text;
    }
    _bstr_t description(message.c_str());
    ThrowModuleError(LANG_USER_DEFAULT, hr, description, file, line, nullptr);
}

// Wraps e in a new error with the same HRESULT and description plus this location, and keeps the
// earlier object as its inner error. With no file, or when no object can be built, e is thrown
// unchanged.
void RethrowWithSourceLocation(const char* file, LONG line, const _com_error& e) {
    if (!file) throw e;
    Held<IErrorInfo> info(e.ErrorInfo());
    _bstr_t description;
    if (info.get()) {
        BSTR raw = nullptr;
        if (SUCCEEDED(info->GetDescription(&raw))) description.Attach(raw);
    } else {
        description = e.ErrorMessage();
    }
    _bstr_t source = moduleTitle();
    _bstr_t wideFile = widenFile(file);
    IErrorInfo* built = nullptr;
    BuildErrorInfo(&built, e.Error(), description, source, wideFile, line, &GUID_NULL, nullptr, 0, e.Error(),
                   info.get());
    if (!built) throw e;
    throw _com_error(e.Error(), built);
}

// Call it straight after the failing call, while the thread still holds that call's error object.
void ThrowIfFailedWithErrorInfo(const char* file, LONG line, HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    RethrowWithSourceLocation(file, line, MakeComError(hr));
}
