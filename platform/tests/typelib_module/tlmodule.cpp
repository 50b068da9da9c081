// The module of the type-library tests: carries the TabulonTypeLibTestModule library and makes
// circles, whose dispatch comes from that library.
#include "tlmodule.h"
#include "typelib_test_support.h"

namespace {

// Serves late-bound callers by sending name lookup and calls through the inherited type
// information of ITlCircle, library version 1.0, which then lands in the virtual methods here.
// Left, the radius and Paint keep real state, Fail echoes the code it is given, and the remaining
// interface methods answer E_NOTIMPL. TlModuleCreateCircle is the way in: it hands out a new
// object together with its first reference, and the last Release destroys it.
class Circle final : public DispatchThroughTypeInfo<ITlCircle, &LIBID_TabulonTypeLibTestModule, 1, 0> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // All four ids get the same pointer, so IUnknown asked for through any of them gives one
        // identity.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITlShape || riid == IID_ITlCircle) {
            *ppv = static_cast<ITlCircle*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is kept in a local because refs_ must not be read once the object has been
        // deleted.
        LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return ULONG(n);
    }

    // The members the tests use; the rest of ITlShape is not needed here.
    STDMETHODIMP get_Left(LONG* out) override { return out ? (*out = left_, S_OK) : E_POINTER; }
    // The comma expression stores the value first and then yields S_OK as the result.
    STDMETHODIMP put_Left(LONG v) override { return left_ = v, S_OK; }
    STDMETHODIMP get_Radius(DOUBLE* out) override { return out ? (*out = radius_, S_OK) : E_POINTER; }
    STDMETHODIMP put_Radius(DOUBLE v) override { return radius_ = v, S_OK; }
    STDMETHODIMP Paint(TlColour colour, TlColour* previous) override {
        // Checked before anything is stored, so a refused call leaves the colour as it was. On a
        // new circle, painting with tlBlue reports tlRed and keeps tlBlue.
        if (!previous) return E_POINTER;
        *previous = colour_;
        colour_ = colour;
        return S_OK;
    }

    STDMETHODIMP Clone(VARIANT_BOOL, ITlShape**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ClassName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Name(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_Colour(TlColour) override { return E_NOTIMPL; }
    STDMETHODIMP get_Colour(TlColour*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Ratio(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Ratio(DOUBLE) override { return E_NOTIMPL; }
    STDMETHODIMP get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Tag(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Tag(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP get_Next(ITlShape**) override { return E_NOTIMPL; }
    STDMETHODIMP put_Next(ITlShape*) override { return E_NOTIMPL; }
    STDMETHODIMP Move(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Describe(BSTR, VARIANT, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Swap(LONG*, BSTR*) override { return E_NOTIMPL; }
    // The number goes back unchanged as the HRESULT, so a caller can provoke any failure, or a
    // success code, without error information being set.
    STDMETHODIMP Fail(LONG code) override { return HRESULT(code); }
    STDMETHODIMP Mix(SHORT, BYTE, ULONG, FLOAT, DATE, CY, IUnknown*, IDispatch*, INT, TlColour, BSTR*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Fetch(LONG*, ITlShape**, TlColour*) override { return E_NOTIMPL; }
    STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Item(LONG, ITlShape**) override { return E_NOTIMPL; }
    STDMETHODIMP put_Item(LONG, ITlShape*) override { return E_NOTIMPL; }
    STDMETHODIMP Scale(DOUBLE, DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP Exchange(ITlShape**, VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; Release is the
    // way to end it.
    ~Circle() = default;
    // The count starts at the creator's reference, which is why TlModuleCreateCircle does not call
    // AddRef.
    LONG refs_ = 1;
    LONG left_ = 0;
    DOUBLE radius_ = 1.0;
    TlColour colour_ = tlRed;
};

}  // namespace

extern "C" PLATFORM_API HRESULT TlModuleCreateCircle(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = new Circle;
    return S_OK;
}
