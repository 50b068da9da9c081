// Helpers of the type-library tests: an owning VARIANT, a dispatch implementation over the type
// information, and a client that knows only IDispatch.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/oleauto.h"
#include "platform/typelib.h"

// Provides both ends of a late-bound call. DispClient turns a member name into a DISPID, packs Var
// arguments into DISPPARAMS and calls Invoke; DispatchThroughTypeInfo receives that on the
// object's side and lets the type information call the matching method of the interface. Var owns
// the values on the way in and out, clearing them in its destructor. The client keeps the outcome
// of its latest call in hr, excep and argErr, so these must be read before the next one.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    Var(const Var& o) {
        // VariantCopy clears its destination first, so the new member has to be a valid empty
        // VARIANT by then.
        VariantInit(&v);
        VariantCopy(&v, &o.v);
    }
    Var& operator=(const Var& o) {
        // Without this test a self-assignment would clear the value and then copy the emptied
        // source.
        if (this != &o) {
            VariantClear(&v);
            VariantCopy(&v, &o.v);
        }
        return *this;
    }
    static Var i4(LONG x) {
        Var r;
        r.v.vt = VT_I4;
        r.v.lVal = x;
        return r;
    }
    static Var i2(SHORT x) {
        Var r;
        r.v.vt = VT_I2;
        r.v.iVal = x;
        return r;
    }
    static Var r8(double x) {
        Var r;
        r.v.vt = VT_R8;
        r.v.dblVal = x;
        return r;
    }
    static Var boolean(bool x) {
        Var r;
        r.v.vt = VT_BOOL;
        r.v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    static Var str(const wchar_t* s) {
        Var r;
        r.v.vt = VT_BSTR;
        r.v.bstrVal = SysAllocString(s);
        return r;
    }
    static Var missing() {
        Var r;
        // Automation's convention for an optional argument left out: an error VARIANT with this
        // particular code.
        r.v.vt = VT_ERROR;
        r.v.scode = DISP_E_PARAMNOTFOUND;
        return r;
    }
    static Var dispatch(IDispatch* d) {
        Var r;
        r.v.vt = VT_DISPATCH;
        r.v.pdispVal = d;
        // The destructor's VariantClear releases one reference, so one is taken here and the
        // caller keeps its own.
        if (d) d->AddRef();
        return r;
    }
    static Var unknown(IUnknown* u) {
        Var r;
        r.v.vt = VT_UNKNOWN;
        r.v.punkVal = u;
        if (u) u->AddRef();
        return r;
    }
    // The target is borrowed: VariantClear does not free what a VT_BYREF value points to, and p
    // must stay valid until the call is over.
    static Var byref(VARTYPE vt, void* p) {
        Var r;
        r.v.vt = VARTYPE(VT_BYREF | vt);
        r.v.byref = p;
        return r;
    }
};

// IDispatch of an object, answered from the type information of interface I in a registered library.
template <class I, const GUID* Libid, WORD Major, WORD Minor>
class DispatchThroughTypeInfo : public I {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        HRESULT hr = load();
        if (FAILED(hr)) return hr;
        // This reference is for the caller; the cached one stays with the object until its
        // destructor.
        info_->AddRef();
        *ppTInfo = info_;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        HRESULT hr = load();
        return FAILED(hr) ? hr : info_->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr) override {
        HRESULT hr = load();
        return FAILED(hr) ? hr : info_->Invoke(static_cast<I*>(this), id, flags, params, result, excep, argErr);
    }

protected:
    ~DispatchThroughTypeInfo() {
        if (info_) info_->Release();
    }

private:
    // Loads on first use and keeps only the type information, releasing the library at once. If
    // the library cannot be loaded, info_ stays null and the next call tries again.
    HRESULT load() {
        if (info_) return S_OK;
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadRegTypeLib(*Libid, Major, Minor, 0, &lib);
        if (FAILED(hr)) return hr;
        hr = lib->GetTypeInfoOfGuid(uuidof<I>(), &info_);
        lib->Release();
        return hr;
    }
    ITypeInfo* info_ = nullptr;
};

// A late-bound client: names through GetIDsOfNames, calls through Invoke. Arguments are given in
// their natural order and reversed into DISPPARAMS as the convention wants.
struct DispClient {
    // Borrowed: the client neither adds nor releases a reference, so the object must outlive it.
    IDispatch* target;
    HRESULT hr = S_OK;
    UINT argErr = UINT(-1);
    EXCEPINFO excep{};

    explicit DispClient(IDispatch* d) : target(d) {}
    ~DispClient() { clear_excep(); }
    DispClient(const DispClient&) = delete;
    DispClient& operator=(const DispClient&) = delete;

    void clear_excep() {
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        // Zeroing the structure keeps the freed strings from being freed a second time by the next
        // call or the destructor.
        excep = EXCEPINFO{};
    }

    DISPID id(const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // On failure the result may still be 0, which is also a valid DISPID, so callers look at
        // hr instead.
        DISPID d = 0;
        hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, &d);
        return d;
    }

    // Positional arguments, plus named ones given as (DISPID, value) after them.
    Var invoke_id(DISPID member, WORD flags, std::vector<Var> args, std::vector<std::pair<DISPID, Var>> named = {}) {
        // These are bitwise copies; args and named still own the contents and live until Invoke
        // has returned. Clearing the copies as well would free them twice.
        std::vector<VARIANT> raw;
        std::vector<DISPID> ids;
        for (auto& n : named) {
            raw.push_back(n.second.v);
            ids.push_back(n.first);
        }
        // Named arguments stand first and positional ones follow backwards: positional 1 and 2
        // with a named 9 give 9, 2, 1, with three arguments in all and one of them named.
        for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(it->v);
        DISPPARAMS dp{raw.data(), ids.empty() ? nullptr : ids.data(), UINT(raw.size()), UINT(ids.size())};
        Var result;
        clear_excep();
        argErr = UINT(-1);
        hr = target->Invoke(member, IID_NULL, 0, flags, &dp, &result.v, &excep, &argErr);
        // By-reference targets may have changed; the argument VARIANTs themselves are the caller's.
        return result;
    }

    Var call(const wchar_t* name, std::vector<Var> args = {}) {
        DISPID d = id(name);
        if (FAILED(hr)) return Var();
        return invoke_id(d, DISPATCH_METHOD, std::move(args));
    }
    Var get(const wchar_t* name, std::vector<Var> args = {}) {
        DISPID d = id(name);
        if (FAILED(hr)) return Var();
        return invoke_id(d, DISPATCH_PROPERTYGET, std::move(args));
    }
    HRESULT put(const wchar_t* name, Var value, std::vector<Var> index = {}) {
        DISPID d = id(name);
        if (FAILED(hr)) return hr;
        // A property put passes the new value as the argument named DISPID_PROPERTYPUT; any
        // indexes remain positional.
        invoke_id(d, DISPATCH_PROPERTYPUT, std::move(index), {{DISPID_PROPERTYPUT, std::move(value)}});
        return hr;
    }
};
