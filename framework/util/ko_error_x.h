// Error reporting: error information built on the extended error object (module as source,
// source file and line, chained inner error), the thread's error information, and the
// method-boundary guards.
#pragma once

#include <exception>

#include "extendederror/extendederror.h"
#include "koassert_x.h"
#include "platform/comdef.h"
#include "source_line.h"

// The module whose file names the source of our errors; NULL is the executable. The module
// frame sets it at load.
extern HINSTANCE g_hKOModuleInstance;

// How the extended error object is created (CoCreateInstance's shape). The default goes to
// CoCreateInstance when the platform offers it and answers REGDB_E_CLASSNOTREG otherwise.
// NULL restores the default; the previous creator is answered.
using KOErrorObjectCreator = HRESULT (*)(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
KOErrorObjectCreator SetErrorObjectCreator(KOErrorObjectCreator creator);

// The module file's name and extension, without its directory.
void GetModuleFileTitle(wchar_t* buffer, int size);

// New error information in *ppErrorInfo (NULL when no error object can be had). Never raises
// and leaves the thread's error information alone.
void BuildErrorInfo(IErrorInfo** ppErrorInfo, HRESULT hr, BSTR description, BSTR source, BSTR file, LONG line,
                    const GUID* guid, BSTR helpFile, DWORD helpContext, HRESULT innerHr, IErrorInfo* inner);
// The same with the module as source, GUID_NULL and no help; file is widened from the ANSI code
// page. Answers E_OUTOFMEMORY when the texts cannot be had, S_OK otherwise. lang is not used.
HRESULT BuildModuleErrorInfo(IErrorInfo** ppErrorInfo, LANGID lang, HRESULT hr, BSTR description, const char* file,
                             LONG line, HRESULT innerHr, IErrorInfo* inner);

// The system's text of code without its line end, else "Unknown error 0x<hex>".
void SystemErrorMessage(LANGID lang, DWORD code, BSTR* pbsErrMsg);

// Sets e's error information on the thread (NULL clears it) and answers e's HRESULT.
HRESULT SetErrorInfoAndReturn(const _com_error& e);
// A _com_error of hr carrying the thread's error information (taken off the thread) when hr fails.
_com_error MakeComError(HRESULT hr, REFIID iid = IID_NULL);
// Replaces the thread's error information with new module information; answers hr.
HRESULT SetModuleErrorInfo(LANGID lang, HRESULT hr, BSTR description, const char* file, LONG line,
                           const _com_error* inner);
// The same with the system text of hr as description.
HRESULT SetSystemErrorInfo(LANGID lang, HRESULT hr, const char* file, LONG line);

// Raises hr with new module information (description NULL: the system text of hr).
[[noreturn]] void ThrowModuleError(LANGID lang, HRESULT hr, BSTR description, const char* file, LONG line,
                                   IExtendedErrorInfo* inner);
// For a failing hr raises "<text of hr> - <text>" (the thread's error information is dropped).
void ThrowFormattedError(const char* file, LONG line, HRESULT hr, const wchar_t* text);
// Raises e again with information naming this module, file and line, e's own chained inside.
[[noreturn]] void RethrowWithSourceLocation(const char* file, LONG line, const _com_error& e);
// For a failing hr raises it with the callee's thread error information chained inside.
void ThrowIfFailedWithErrorInfo(const char* file, LONG line, HRESULT hr);
template <class I>
inline void ThrowIfFailedWithErrorInfo(const char* file, LONG line, HRESULT hr, I* /*source*/) {
    ThrowIfFailedWithErrorInfo(file, line, hr);
}

// Method boundary of a class interface: a _com_error becomes its HRESULT with the thread's
// error information set, a std::exception E_OUTOFMEMORY; nothing leaves the method.
template <class Body>
HRESULT KOGuardMethod(Body&& body) noexcept {
    try {
        return body();
    } catch (const _com_error& e) {
        return SetErrorInfoAndReturn(e);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Boundary of a persistence operation: the HRESULT alone, no error information.
template <class Body>
HRESULT KOGuardPersistence(Body&& body) noexcept {
    try {
        return body();
    } catch (const _com_error& e) {
        return e.Error();
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The same boundaries as a bracket around a method body that returns its HRESULT:
//     STDMETHODIMP X::get_Y(...) { KO_METHOD_BEGIN ... return S_OK; KO_METHOD_END }
#define KO_METHOD_BEGIN try {
#define KO_METHOD_END                                  \
    }                                                  \
    catch (const _com_error& koError) {                \
        return SetErrorInfoAndReturn(koError);         \
    }                                                  \
    catch (const std::exception&) {                    \
        return E_OUTOFMEMORY;                          \
    }                                                  \
    catch (...) {                                      \
        return E_UNEXPECTED;                           \
    }
#define KO_PERSIST_BEGIN try {
#define KO_PERSIST_END                                 \
    }                                                  \
    catch (const _com_error& koError) {                \
        return koError.Error();                        \
    }                                                  \
    catch (const std::exception&) {                    \
        return E_OUTOFMEMORY;                          \
    }                                                  \
    catch (...) {                                      \
        return E_UNEXPECTED;                           \
    }
