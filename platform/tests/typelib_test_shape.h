// The object of the dispatch tests: implements the generated ITlSquare (and so ITlShape), the plain
// ITlInternal and ISupportErrorInfo, and answers IDispatch from the type information.
#pragma once

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/errorinfo.h"
#include "tltest.h"
#include "typelib_test_support.h"

// Records what reaches it through late-bound calls, so that a test can compare the public fields
// with what it sent. Calls arrive by IDispatch, pass through the type information of ITlSquare in
// the base class and come back as ordinary virtual calls; ITlInternal and ISupportErrorInfo are
// reached by QueryInterface. Objects come from create with one reference and end in Release. The
// setters for name, tag, next and items keep copies or counted references of their own, which the
// destructor gives back. The private static helpers at the end hold the shared rules for out
// parameters and reference counts.
class TlShapeObject final
    : public DispatchThroughTypeInfo<ITlSquare, &LIBID_TabulonTypeLibTest, 1, 0>,
      public ITlInternal,
      public ISupportErrorInfo {
public:
    static TlShapeObject* create() { return new TlShapeObject; }

    // members the tests look at
    LONG left = 0;
    // Owned by the object and freed in the destructor; null stands for no name.
    BSTR name = nullptr;
    TlColour colour = tlRed;
    double ratio = 2.0;
    VARIANT_BOOL visible = VARIANT_FALSE;
    // Has no initializer here: the constructor runs VariantInit on it, which put_Tag relies on
    // because VariantCopy clears its destination first.
    VARIANT tag;
    ITlShape* next = nullptr;
    // Each filled slot holds a counted reference, taken in store and released in the destructor.
    ITlShape* items[3] = {};
    LONG side = 0;
    INT secret = 0;
    LONG touched = 0;
    // The flag of the latest Clone call, kept so that a test can see which value arrived.
    VARIANT_BOOL lastDeep = 0;
    bool errorInfoSupported = true;
    ITlShape* peeked = reinterpret_cast<ITlShape*>(1);  // not touched: never released
    // A raw image of what PeekTag found. It owns nothing and must not be cleared, since its bytes
    // may not form a valid VARIANT.
    VARIANT peekedTag;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // With three interface bases a plain cast to IUnknown would be ambiguous. Going through
        // ITlSquare each time also keeps the IUnknown pointer the same for every query, as COM
        // identity demands.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITlShape || riid == IID_ITlSquare)
            *ppv = static_cast<ITlSquare*>(this);
        else if (riid == IID_ITlInternal)
            *ppv = static_cast<ITlInternal*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return ULONG(n);
    }

    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
        // The && binds before the ?:, so switching the flag off gives S_FALSE for both listed
        // interfaces. ITlInternal gets S_FALSE either way.
        return errorInfoSupported && (riid == IID_ITlShape || riid == IID_ITlSquare) ? S_OK : S_FALSE;
    }

    // ITlShape
    STDMETHODIMP Clone(VARIANT_BOOL deep, ITlShape** out) override {
        if (!out) return E_POINTER;
        lastDeep = deep;
        // The copy starts with one reference, and that one passes to the caller, so no AddRef
        // follows. Only left is carried over; deep is recorded but does not change the copying.
        TlShapeObject* copy = create();
        copy->left = left;
        *out = copy;
        return S_OK;
    }
    STDMETHODIMP get_ClassName(BSTR* out) override { return text(L"Tabulon.Shape", out); }
    STDMETHODIMP get_Left(LONG* out) override { return value(left, out); }
    STDMETHODIMP put_Left(LONG v) override {
        left = v;
        return S_OK;
    }
    STDMETHODIMP get_Name(BSTR* out) override { return text(name, out); }
    STDMETHODIMP put_Name(BSTR v) override {
        SysFreeString(name);
        // A null argument stays null instead of turning into an empty string.
        name = v ? SysAllocString(v) : nullptr;
        return S_OK;
    }
    STDMETHODIMP put_Colour(TlColour v) override {
        colour = v;
        return S_OK;
    }
    STDMETHODIMP get_Colour(TlColour* out) override { return value(colour, out); }
    STDMETHODIMP get_Ratio(DOUBLE* out) override { return value(ratio, out); }
    STDMETHODIMP put_Ratio(DOUBLE v) override {
        ratio = v;
        return S_OK;
    }
    STDMETHODIMP get_Visible(VARIANT_BOOL* out) override { return value(visible, out); }
    STDMETHODIMP put_Visible(VARIANT_BOOL v) override {
        visible = v;
        return S_OK;
    }
    STDMETHODIMP get_Tag(VARIANT* out) override {
        if (!out) return E_POINTER;
        // The caller's VARIANT may hold garbage, and VariantCopy would try to free it; VariantInit
        // makes it empty first.
        VariantInit(out);
        return VariantCopy(out, &tag);
    }
    STDMETHODIMP put_Tag(VARIANT v) override { return VariantCopy(&tag, &v); }
    STDMETHODIMP get_Next(ITlShape** out) override { return object(next, out); }
    STDMETHODIMP put_Next(ITlShape* v) override { return store(next, v); }
    STDMETHODIMP Move(LONG dx, LONG dy, LONG* sum) override {
        if (!sum) return E_POINTER;
        *sum = dx + dy;
        return S_OK;
    }
    STDMETHODIMP Describe(BSTR prefix, VARIANT extra, BSTR* out) override {
        // Spells out what arrived: prefix "a" with an omitted argument gives "a|missing", with a
        // VT_I4 it gives "a|3", and a null prefix shows as "(null)".
        std::wstring s = prefix ? prefix : L"(null)";
        s += L"|";
        if (extra.vt == VT_ERROR && extra.scode == DISP_E_PARAMNOTFOUND)
            s += L"missing";
        else
            s += std::to_wstring(extra.vt);
        return text(s.c_str(), out);
    }
    STDMETHODIMP Swap(LONG* a, BSTR* b) override {
        if (!a || !b) return E_POINTER;
        *a *= 2;
        // The text is copied before the BSTR is freed, as the reversed string is built from it.
        // With 21 and "abc" the caller gets back 42 and "cba"; a null string comes back as an
        // allocated empty one.
        std::wstring s = *b ? *b : L"";
        SysFreeString(*b);
        *b = SysAllocString(std::wstring(s.rbegin(), s.rend()).c_str());
        return S_OK;
    }
    STDMETHODIMP Fail(LONG code) override {
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetSource(const_cast<LPOLESTR>(L"Tabulon.Shape"));
            create->SetDescription(const_cast<LPOLESTR>(L"failed on purpose"));
            IErrorInfo* info = nullptr;
            create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
            // The error object is left for the calling thread to pick up before the failure code
            // is returned. SetErrorInfo takes its own reference, so both local ones are released
            // afterwards.
            SetErrorInfo(0, info);
            info->Release();
            create->Release();
        }
        return HRESULT(code);
    }
    STDMETHODIMP Mix(SHORT s, BYTE b, ULONG ul, FLOAT f, DATE d, CY cy, IUnknown* unk, IDispatch* disp, INT i,
                     TlColour c, BSTR* out) override {
        wchar_t buf[200];
        // Puts every argument in one line of text, so a single comparison covers them all.
        // Currency appears as its scaled integer, 1.5 as 15000, and interface pointers only as 1
        // or 0 for present or null.
        swprintf(buf, 200, L"s=%d b=%u ul=%u f=%g d=%g cy=%lld unk=%d disp=%d i=%d colour=%d", s, unsigned(b),
                 unsigned(ul), double(f), d, static_cast<long long>(cy.int64), unk != nullptr, disp != nullptr, i,
                 int(c));
        return text(buf, out);
    }
    STDMETHODIMP Fetch(LONG* count, ITlShape** shape, TlColour* c) override {
        // All three are checked before the first is written, so a refused call changes none of
        // them.
        if (!count || !shape || !c) return E_POINTER;
        *count = 3;
        *shape = this;
        AddRef();
        *c = tlBlue;
        return S_OK;
    }
    STDMETHODIMP get__NewEnum(IUnknown** out) override {
        // Hands out this object itself, not an enumerator; enough to see an IUnknown result come
        // through.
        if (!out) return E_POINTER;
        *out = static_cast<ITlSquare*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP get_Item(LONG index, ITlShape** out) override {
        // Valid indexes are 0 to 2. The check comes before the array access, and a bad index is
        // reported even when out is null.
        if (index < 0 || index >= 3) return DISP_E_BADINDEX;
        return object(items[index], out);
    }
    STDMETHODIMP put_Item(LONG index, ITlShape* v) override {
        if (index < 0 || index >= 3) return DISP_E_BADINDEX;
        return store(items[index], v);
    }
    STDMETHODIMP Scale(DOUBLE factor, DOUBLE* out) override { return value(ratio * factor, out); }
    // Reads the object handed in, or puts this one in its place.
    STDMETHODIMP Exchange(ITlShape** shape, VARIANT_BOOL replace) override {
        if (!shape) return E_POINTER;
        // Without replace the incoming object is only read: its left value is copied into this
        // object, and a null one gives S_FALSE.
        if (!replace) return *shape ? (*shape)->get_Left(&left) : S_FALSE;
        // An in-out pointer brings a reference with it, so the old one is released before this
        // object takes its place with a new one.
        if (*shape) (*shape)->Release();
        *shape = this;
        AddRef();
        return S_OK;
    }

    // ITlSquare
    STDMETHODIMP get_Side(LONG* out) override { return value(side, out); }
    STDMETHODIMP put_Side(LONG v) override {
        side = v;
        return S_OK;
    }
    STDMETHODIMP Grow(LONG by) override {
        side += by;
        return S_OK;
    }
    // Keep what they find in their out parameter before writing it.
    STDMETHODIMP Peek(ITlShape** seen) override {
        if (!seen) return E_POINTER;
        // Kept for comparison only, without AddRef. The starting value of 1 tells "not called"
        // apart from "called with null".
        peeked = *seen;
        *seen = nullptr;
        return S_OK;
    }
    STDMETHODIMP PeekTag(VARIANT* seen) override {
        if (!seen) return E_POINTER;
        // Copied byte by byte, because VariantCopy would interpret the contents. VariantInit then
        // overwrites the caller's VARIANT without releasing anything it held.
        std::memcpy(&peekedTag, seen, sizeof peekedTag);
        VariantInit(seen);
        return S_OK;
    }

    // ITlInternal
    STDMETHODIMP get_Secret(INT* out) override { return value(secret, out); }
    STDMETHODIMP put_Secret(INT v) override {
        secret = v;
        return S_OK;
    }
    STDMETHODIMP Touch() override {
        ++touched;
        return S_OK;
    }
    STDMETHODIMP Link(ITlReferenced* other, LONG* value) override {
        if (!other || !value) return E_POINTER;
        return other->Value(value);
    }

private:
    TlShapeObject() {
        VariantInit(&tag);
        // A recognizable fill, so a test can tell that PeekTag has not yet overwritten it.
        std::memset(&peekedTag, 0xA5, sizeof peekedTag);
    }
    ~TlShapeObject() {
        SysFreeString(name);
        VariantClear(&tag);
        if (next) next->Release();
        for (ITlShape* p : items)
            if (p) p->Release();
    }

    template <class T>
    static HRESULT value(T v, T* out) {
        if (!out) return E_POINTER;
        *out = v;
        return S_OK;
    }
    // A null text gives a null BSTR and still S_OK; otherwise the caller receives a new string to
    // free.
    static HRESULT text(const wchar_t* s, BSTR* out) {
        if (!out) return E_POINTER;
        *out = s ? SysAllocString(s) : nullptr;
        return S_OK;
    }
    // The caller gets its own reference. An empty slot is no error: it gives null and S_OK.
    static HRESULT object(ITlShape* p, ITlShape** out) {
        if (!out) return E_POINTER;
        *out = p;
        if (p) p->AddRef();
        return S_OK;
    }
    static HRESULT store(ITlShape*& slot, ITlShape* v) {
        // The new reference is taken before the old one is dropped. If the same object is stored
        // again and the slot holds its last reference, the count goes 1, 2, 1 instead of reaching
        // zero.
        if (v) v->AddRef();
        if (slot) slot->Release();
        slot = v;
        return S_OK;
    }

    LONG refs_ = 1;
};
