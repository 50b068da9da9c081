// The dispatch path over generated interface records: names to member ids, and Invoke, which maps
// DISPPARAMS onto the method's parameters (defaults for what is left out, conversions, by-reference
// arguments) and calls the method through its thunk.
#include <cstring>
#include <new>
#include <vector>

#include "platform/errorinfo.h"
#include "platform/oleauto.h"
#include "platform/typelib.h"
#include "typelib_internal.h"

using namespace platform::typelib;

namespace {

bool is_missing(const VARIANT* v) { return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND; }

bool is_interface_vt(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// The union member of `v` that holds a value of type vt.
void* field_of(VARIANT* v, VARTYPE vt) {
    switch (vt) {
    case VT_I1: return &v->cVal;
    case VT_UI1: return &v->bVal;
    case VT_I2: return &v->iVal;
    case VT_UI2: return &v->uiVal;
    case VT_I4: return &v->lVal;
    case VT_UI4: return &v->ulVal;
    case VT_INT: return &v->intVal;
    case VT_UINT: return &v->uintVal;
    case VT_I8: return &v->llVal;
    case VT_UI8: return &v->ullVal;
    case VT_R4: return &v->fltVal;
    case VT_R8: return &v->dblVal;
    case VT_BOOL: return &v->boolVal;
    case VT_DATE: return &v->date;
    case VT_CY: return &v->cyVal;
    case VT_BSTR: return &v->bstrVal;
    case VT_UNKNOWN: return &v->punkVal;
    case VT_DISPATCH: return &v->pdispVal;
    case VT_ERROR: return &v->scode;
    case VT_DECIMAL: return &v->decVal;
    default: return v;  // VT_VARIANT
    }
}

// What one parameter needs while the call runs.
struct Slot {
    VARIANT value;                 // a converted, default or temporary value
    bool clear = false;            // value holds something VariantClear must free afterwards
    bool outTemp = false;          // an [out] left out by the caller: value is dropped afterwards
    VARTYPE outVt = VT_EMPTY;
    IUnknown* held = nullptr;      // an interface obtained for the call, released afterwards
    VARIANT* upcastTo = nullptr;   // VT_BYREF|VT_UNKNOWN argument to receive the IDispatch* out value
    // Every byte cleared, not only the type: a method may read the out value it is handed (a NULL
    // interface pointer, an empty VARIANT), and must never find what the memory held before.
    Slot() {
        std::memset(&value, 0, sizeof value);
        VariantInit(&value);
    }
    ~Slot() {
        if (held) held->Release();
        if (clear) VariantClear(&value);
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

HRESULT conversion_error(HRESULT hr) {
    return (hr == DISP_E_OVERFLOW || hr == E_OUTOFMEMORY) ? hr : DISP_E_TYPEMISMATCH;
}

// The interface pointer an argument carries; false when it carries none.
bool unknown_of(const VARIANT* arg, IUnknown** out) {
    switch (arg->vt) {
    case VT_UNKNOWN: *out = arg->punkVal; return true;
    case VT_DISPATCH: *out = arg->pdispVal; return true;
    case VT_BYREF | VT_UNKNOWN: *out = arg->ppunkVal ? *arg->ppunkVal : nullptr; return true;
    case VT_BYREF | VT_DISPATCH: *out = arg->ppdispVal ? *arg->ppdispVal : nullptr; return true;
    default: return false;
    }
}

// A parameter passed by reference ([out], [in, out], or an [in] pointer).
HRESULT prepare_byref(const TypeLibParamRecord& p, VARIANT* arg, Slot& s, void** out) {
    const VARTYPE vt = p.vt;
    if (!arg || ((p.flags & PARAMFLAG_FOPT) && is_missing(arg))) {
        // Left out: the method writes into a temporary that is dropped.
        s.outTemp = true;
        s.outVt = vt;
        *out = field_of(&s.value, vt);
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        *out = arg->vt == (VT_BYREF | VT_VARIANT) ? arg->pvarVal : arg;
        return S_OK;
    }
    if (is_interface_vt(vt)) {
        if (arg->vt == (VT_BYREF | vt)) {
            if (!arg->byref) return DISP_E_TYPEMISMATCH;
            IUnknown* current = vt == VT_DISPATCH ? *arg->ppdispVal : *arg->ppunkVal;
            if ((p.flags & PARAMFLAG_FIN) && p.iid && current) {
                // The object handed in must have the interface the method expects.
                void* itf = nullptr;
                if (FAILED(current->QueryInterface(*p.iid, &itf)) || !itf) return DISP_E_TYPEMISMATCH;
                static_cast<IUnknown*>(itf)->Release();
            }
            *out = arg->byref;
            return S_OK;
        }
        if (vt == VT_DISPATCH && arg->vt == (VT_BYREF | VT_UNKNOWN) && arg->byref && !(p.flags & PARAMFLAG_FIN)) {
            s.upcastTo = arg;
            *out = &s.value.pdispVal;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (arg->vt != (VT_BYREF | vt)) return DISP_E_TYPEMISMATCH;
    *out = arg->byref;
    return S_OK;
}

HRESULT prepare_default(const TypeLibParamRecord& p, Slot& s, void** out) {
    const VARTYPE vt = p.vt;
    if (p.flags & PARAMFLAG_FHASDEFAULT) {
        VARIANT dv;
        HRESULT hr = default_to_variant(p.defval, &dv);
        if (FAILED(hr)) return hr;
        if (vt == VT_VARIANT || dv.vt == vt) {
            s.value = dv;
        } else {
            hr = VariantChangeType(&s.value, &dv, 0, vt);
            VariantClear(&dv);
            if (FAILED(hr)) return conversion_error(hr);
        }
        s.clear = true;
    } else if (vt == VT_VARIANT) {
        s.value.vt = VT_ERROR;
        s.value.scode = DISP_E_PARAMNOTFOUND;
    }
    // Without a default, other types get their zero value (a NULL pointer for interfaces).
    *out = p.iid ? nullptr : field_of(&s.value, vt);
    return S_OK;
}

// A parameter passed by value.
HRESULT prepare_value(const TypeLibParamRecord& p, VARIANT* arg, Slot& s, void** out) {
    const VARTYPE vt = p.vt;
    if (!arg || ((p.flags & PARAMFLAG_FOPT) && is_missing(arg))) return prepare_default(p, s, out);
    if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal) arg = arg->pvarVal;
    if (vt == VT_VARIANT) {
        *out = arg;
        return S_OK;
    }
    if (is_interface_vt(vt)) {
        IUnknown* unk = nullptr;
        if (!unknown_of(arg, &unk)) return DISP_E_TYPEMISMATCH;
        if (p.iid) {
            // The method expects one interface: ask the object for it.
            if (!unk) {
                *out = nullptr;
                return S_OK;
            }
            void* itf = nullptr;
            if (FAILED(unk->QueryInterface(*p.iid, &itf)) || !itf) return DISP_E_TYPEMISMATCH;
            s.held = static_cast<IUnknown*>(itf);
            *out = itf;
            return S_OK;
        }
        if (vt == VT_UNKNOWN) {
            s.value.punkVal = unk;
        } else if (arg->vt == VT_DISPATCH || arg->vt == (VT_BYREF | VT_DISPATCH)) {
            s.value.pdispVal = arg->vt == VT_DISPATCH ? arg->pdispVal : (arg->ppdispVal ? *arg->ppdispVal : nullptr);
        } else if (unk) {
            IDispatch* disp = nullptr;
            if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp)
                return DISP_E_TYPEMISMATCH;
            s.held = disp;
            s.value.pdispVal = disp;
        }
        *out = field_of(&s.value, vt);
        return S_OK;
    }
    if (arg->vt == vt) {
        *out = field_of(arg, vt);
        return S_OK;
    }
    if (arg->vt == (VT_BYREF | vt) && arg->byref) {
        *out = arg->byref;
        return S_OK;
    }
    HRESULT hr = VariantChangeType(&s.value, arg, 0, vt);
    if (FAILED(hr)) return conversion_error(hr);
    s.clear = true;
    *out = field_of(&s.value, vt);
    return S_OK;
}

const TypeLibFuncRecord* find_kind(const TypeLibTypeRecord* type, MEMBERID memid, USHORT invkind) {
    for (USHORT i = 0; i < type->cFuncs; ++i)
        if (type->funcs[i].memid == memid && type->funcs[i].invkind == invkind) return &type->funcs[i];
    return nullptr;
}

const TypeLibFuncRecord* find_member(const TypeLibTypeRecord* type, MEMBERID memid, WORD flags) {
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (flags & DISPATCH_PROPERTYPUTREF)
            if (const TypeLibFuncRecord* f = find_kind(type, memid, INVOKE_PROPERTYPUTREF)) return f;
        // An object assigned by reference reaches a property that only has a put.
        return find_kind(type, memid, INVOKE_PROPERTYPUT);
    }
    for (USHORT i = 0; i < type->cFuncs; ++i) {
        const TypeLibFuncRecord& f = type->funcs[i];
        if (f.memid != memid) continue;
        if ((f.invkind == INVOKE_FUNC && (flags & DISPATCH_METHOD)) ||
            (f.invkind == INVOKE_PROPERTYGET && (flags & DISPATCH_PROPERTYGET)))
            return &f;
    }
    return nullptr;
}

// A failed method: with error information from an object that supports it for this interface, the
// caller gets DISP_E_EXCEPTION and the description; otherwise the method's own HRESULT.
HRESULT answer_failure(const TypeLibTypeRecord* type, void* instance, HRESULT hr, EXCEPINFO* excep) {
    if (!excep || !type->unknown) return hr;
    IUnknown* unk = type->unknown(instance);
    ISupportErrorInfo* support = nullptr;
    if (FAILED(unk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) || !support)
        return hr;
    const bool supported = support->InterfaceSupportsErrorInfo(*type->guid) == S_OK;
    support->Release();
    if (!supported) return hr;
    *excep = EXCEPINFO{};
    excep->scode = hr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&excep->bstrSource);
        info->GetDescription(&excep->bstrDescription);
        info->GetHelpFile(&excep->bstrHelpFile);
        info->GetHelpContext(&excep->dwHelpContext);
        info->Release();
    }
    return DISP_E_EXCEPTION;
}

}  // namespace

STDAPI PlatformDispGetIDsOfNames(const TypeLibTypeRecord* type, LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
    if (!type || !rgszNames || !pMemId || cNames == 0) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
    const TypeLibFuncRecord* member = nullptr;
    for (USHORT i = 0; i < type->cFuncs && !member; ++i)
        if (rgszNames[0] && names_equal(type->funcs[i].name, rgszNames[0])) member = &type->funcs[i];
    if (!member) return DISP_E_UNKNOWNNAME;
    pMemId[0] = member->memid;
    HRESULT hr = S_OK;
    for (UINT n = 1; n < cNames; ++n) {
        // Argument names: the parameters of any accessor of that member (get and put share the id).
        for (USHORT i = 0; i < type->cFuncs && pMemId[n] == DISPID_UNKNOWN; ++i) {
            const TypeLibFuncRecord& f = type->funcs[i];
            if (f.memid != member->memid) continue;
            for (USHORT k = 0; k < f.cParams; ++k) {
                if (rgszNames[n] && names_equal(f.params[k].name, rgszNames[n])) {
                    pMemId[n] = k;
                    break;
                }
            }
        }
        if (pMemId[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDAPI PlatformDispInvoke(const TypeLibTypeRecord* type, void* instance, MEMBERID memid, WORD wFlags,
                          DISPPARAMS* dp, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!type || !instance || !dp) return E_INVALIDARG;
    if ((dp->cArgs && !dp->rgvarg) || dp->cNamedArgs > dp->cArgs || (dp->cNamedArgs && !dp->rgdispidNamedArgs))
        return E_INVALIDARG;
    const TypeLibFuncRecord* f = find_member(type, memid, wFlags);
    if (!f || !f->thunk) return DISP_E_MEMBERNOTFOUND;

    const UINT n = f->cParams;
    const bool hasRet = n && (f->params[n - 1].flags & PARAMFLAG_FRETVAL);
    const UINT formal = n - (hasRet ? 1 : 0);
    const UINT cArgs = dp->cArgs, cNamed = dp->cNamedArgs, cPos = cArgs - cNamed;
    if (cArgs > formal) return DISP_E_BADPARAMCOUNT;
    const bool put = f->invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
    UINT dummyArgErr = 0;
    UINT& argErr = puArgErr ? *puArgErr : dummyArgErr;

    try {
        // Which DISPPARAMS entry feeds which parameter: positional ones come last, in reverse order.
        std::vector<int> argOf(formal, -1);
        for (UINT k = 0; k < cPos; ++k) argOf[k] = int(cArgs - 1 - k);
        for (UINT j = 0; j < cNamed; ++j) {
            const DISPID id = dp->rgdispidNamedArgs[j];
            int p;
            if (id == DISPID_PROPERTYPUT)
                p = put ? int(formal) - 1 : -1;
            else
                p = id;
            if (p < 0 || UINT(p) >= formal || argOf[p] != -1) {
                argErr = j;
                return DISP_E_PARAMNOTFOUND;
            }
            argOf[p] = int(j);
        }
        for (UINT p = 0; p < formal; ++p) {
            if (f->params[p].flags & PARAMFLAG_FOPT) continue;
            if (argOf[p] < 0) return cNamed ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
            if (is_missing(&dp->rgvarg[argOf[p]])) {
                argErr = UINT(argOf[p]);
                return DISP_E_PARAMNOTOPTIONAL;
            }
        }

        std::vector<Slot> slots(n);
        std::vector<void*> args(n, nullptr);
        for (UINT p = 0; p < formal; ++p) {
            const TypeLibParamRecord& prm = f->params[p];
            VARIANT* arg = argOf[p] >= 0 ? &dp->rgvarg[argOf[p]] : nullptr;
            HRESULT hr = prm.byref ? prepare_byref(prm, arg, slots[p], &args[p])
                                   : prepare_value(prm, arg, slots[p], &args[p]);
            if (FAILED(hr)) {
                if (arg) argErr = UINT(argOf[p]);
                return hr;
            }
        }
        if (hasRet) args[n - 1] = field_of(&slots[n - 1].value, f->params[n - 1].vt);

        HRESULT hr = f->thunk(instance, args.data());

        for (UINT p = 0; p < formal; ++p) {
            Slot& s = slots[p];
            if (s.upcastTo) *s.upcastTo->ppunkVal = s.value.pdispVal;
            if (s.outTemp) {
                if (s.outVt != VT_VARIANT) s.value.vt = s.outVt;
                s.clear = true;
            }
        }
        if (FAILED(hr)) return answer_failure(type, instance, hr, pExcepInfo);
        if (hasRet) {
            VARIANT& rv = slots[n - 1].value;
            if (f->params[n - 1].vt != VT_VARIANT) rv.vt = f->params[n - 1].vt;
            if (pVarResult) {
                *pVarResult = rv;
                VariantInit(&rv);
            } else {
                slots[n - 1].clear = true;
            }
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid) {
    if (!ptinfo) return E_INVALIDARG;
    return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

STDAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags, DISPPARAMS* pparams,
                  VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
    if (!ptinfo) return E_INVALIDARG;
    return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}
