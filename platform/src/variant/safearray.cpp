// SAFEARRAY: a descriptor with one bound per dimension and a block of elements. The element type
// lives in a small header just before the descriptor. Bounds are kept with the right-most
// (fastest varying) dimension first, the order in which element indexes are passed.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/oleauto.h"

namespace {

// Builds, copies, reads and destroys arrays whose element type decides how each slot is owned.
// Creation turns the type into an element size and a set of feature flags; after that the flags,
// not the type, tell clearing, copying, putting and getting whether a slot is a string, an object
// reference, a VARIANT or plain bytes. Element access by index goes through one shared bounds
// check that yields the slot address. Element storage starts zeroed, so a partly filled array can
// still be destroyed. A nonzero lock count blocks destruction.
constexpr size_t kHeader = 16;  // keeps the descriptor 16-byte aligned; the VARTYPE sits at its end

// Zero means the type cannot be an element, which SafeArrayCreate turns into a null result.
ULONG element_size(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: return ULONG(sizeof(void*));
    case VT_DECIMAL: return sizeof(DECIMAL);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// A type that gets no flag beyond FADF_HAVEVARTYPE is handled as plain bytes, so a new element
// type that owns memory needs a flag here and a branch in the clear, copy, put and get code.
USHORT features_of(VARTYPE vt) {
    USHORT f = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) f |= FADF_BSTR;
    if (vt == VT_UNKNOWN) f |= FADF_UNKNOWN;
    if (vt == VT_DISPATCH) f |= FADF_DISPATCH;
    if (vt == VT_VARIANT) f |= FADF_VARIANT;
    return f;
}

// Steps back to the address calloc returned. This holds only for descriptors made by
// alloc_descriptor, since other memory has no such header in front.
unsigned char* block_of(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kHeader; }

// The type takes the last two bytes of the header, at offset 14 of the block.
void set_vartype(SAFEARRAY* psa, VARTYPE vt) { std::memcpy(block_of(psa) + kHeader - sizeof(VARTYPE), &vt, sizeof vt); }

VARTYPE stored_vartype(SAFEARRAY* psa) {
    VARTYPE vt;
    std::memcpy(&vt, block_of(psa) + kHeader - sizeof(VARTYPE), sizeof vt);
    return vt;
}

// cDims must be at least 1: the struct already contains one bound, so three dimensions add two
// more, and zero would wrap around. Zeroed memory leaves pvData null and cLocks at 0.
SAFEARRAY* alloc_descriptor(UINT cDims) {
    size_t size = kHeader + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, size));
    if (!block) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHeader);
    psa->cDims = USHORT(cDims);
    return psa;
}

void free_descriptor(SAFEARRAY* psa) { std::free(block_of(psa)); }

// Number of elements, or false when the product does not fit a signed 32-bit count.
bool element_count(const SAFEARRAY* psa, size_t& count) {
    size_t n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        size_t c = psa->rgsabound[i].cElements;
        // Dividing first avoids overflow in the product. For 65536 by 65536 elements, 2147483647 /
        // 65536 is 32767, which is less than 65536, so the count is refused.
        if (c != 0 && n > size_t(std::numeric_limits<int32_t>::max()) / c) return false;
        n *= c;
    }
    count = n;
    return true;
}

// Data marked with one of these flags belongs to someone else and must not be passed to free.
bool owns_data(const SAFEARRAY* psa) { return !(psa->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)); }

// Frees what the elements own (strings, references, VARIANT contents), leaving them zeroed.
void clear_elements(SAFEARRAY* psa) {
    size_t count;
    if (!psa->pvData || !element_count(psa, count)) return;
    auto* p = static_cast<unsigned char*>(psa->pvData);
    if (psa->fFeatures & FADF_BSTR) {
        auto* items = reinterpret_cast<BSTR*>(p);
        for (size_t i = 0; i < count; ++i) {
            SysFreeString(items[i]);
            items[i] = nullptr;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        // Release is reached through the common base interface, so one loop serves both pointer
        // kinds.
        auto* items = reinterpret_cast<IUnknown**>(p);
        for (size_t i = 0; i < count; ++i) {
            if (items[i]) items[i]->Release();
            items[i] = nullptr;
        }
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* items = reinterpret_cast<VARIANT*>(p);
        for (size_t i = 0; i < count; ++i) VariantClear(&items[i]);
    }
}

// Index k is checked against stored bound k, and the stride grows from the first index on. With
// zero lower bounds and stored counts 3 and 2, indexes {1, 1} give offset 1 + 1 * 3 = 4.
HRESULT element_pointer(SAFEARRAY* psa, const LONG* rgIndices, void** out) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    size_t offset = 0, stride = 1;
    for (USHORT k = 0; k < psa->cDims; ++k) {
        const SAFEARRAYBOUND& b = psa->rgsabound[k];
        // The subtraction is done in 64 bits because index 2147483647 with lower bound -1 gives
        // 2147483648, too large for a LONG.
        int64_t rel = int64_t(rgIndices[k]) - int64_t(b.lLbound);
        if (rel < 0 || rel >= int64_t(b.cElements)) return DISP_E_BADINDEX;
        offset += size_t(rel) * stride;
        stride *= b.cElements;
    }
    // Valid indexes are not enough: a descriptor may have bounds but no data block.
    if (!psa->pvData) return DISP_E_BADINDEX;
    *out = static_cast<unsigned char*>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

}  // namespace

STDAPI_(SAFEARRAY*) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    ULONG size = element_size(vt);
    // The upper limit keeps the later cast of cDims to USHORT from dropping bits.
    if (!size || cDims == 0 || cDims > 0xFFFF || !rgsabound) return nullptr;
    SAFEARRAY* psa = alloc_descriptor(cDims);
    if (!psa) return nullptr;
    psa->fFeatures = features_of(vt);
    psa->cbElements = size;
    set_vartype(psa, vt);
    // The caller lists the left-most dimension first and storage is the reverse: counts {2, 3} are
    // kept as {3, 2}.
    for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
    size_t count;
    if (!element_count(psa, count)) {
        free_descriptor(psa);
        return nullptr;
    }
    // An array with an empty dimension is valid and keeps a null pvData.
    if (count) {
        psa->pvData = std::calloc(count, size);
        if (!psa->pvData) {
            free_descriptor(psa);
            return nullptr;
        }
    }
    return psa;
}

STDAPI_(SAFEARRAY*) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

STDAPI SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    // Refusing here keeps pointers handed out by SafeArrayAccessData valid until they are
    // unlocked.
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // Elements must be released before their block is freed, because the block holds the pointers
    // to them.
    clear_elements(psa);
    if (owns_data(psa)) std::free(psa->pvData);
    free_descriptor(psa);
    return S_OK;
}

STDAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    // The stored type comes first because it is exact; without it, only the four flagged kinds can
    // be told, and plain data yields E_INVALIDARG.
    if (psa->fFeatures & FADF_HAVEVARTYPE) *pvt = stored_vartype(psa);
    else if (psa->fFeatures & FADF_BSTR) *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_VARIANT) *pvt = VT_VARIANT;
    else if (psa->fFeatures & FADF_DISPATCH) *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_UNKNOWN) *pvt = VT_UNKNOWN;
    else return E_INVALIDARG;
    return S_OK;
}

STDAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    size_t count;
    // Zero dimensions must be refused before alloc_descriptor, whose size calculation needs at
    // least one.
    if (psa->cDims == 0 || !element_count(psa, count)) return E_INVALIDARG;
    SAFEARRAY* copy = alloc_descriptor(psa->cDims);
    if (!copy) return E_OUTOFMEMORY;
    // The copy gets its own heap block, so the flags naming foreign storage are dropped; with them
    // SafeArrayDestroy would not free that block. The lock count is not carried over.
    copy->fFeatures = USHORT(psa->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | FADF_FIXEDSIZE));
    copy->cbElements = psa->cbElements;
    set_vartype(copy, stored_vartype(psa));
    for (USHORT i = 0; i < psa->cDims; ++i) copy->rgsabound[i] = psa->rgsabound[i];
    if (count && psa->pvData) {
        // Zeroed slots count as null strings, null references and VT_EMPTY, so cleanup after a
        // failure halfway touches only what was copied.
        copy->pvData = std::calloc(count, psa->cbElements);
        if (!copy->pvData) {
            free_descriptor(copy);
            return E_OUTOFMEMORY;
        }
        HRESULT hr = S_OK;
        if (psa->fFeatures & FADF_BSTR) {
            auto* from = static_cast<BSTR*>(psa->pvData);
            auto* to = static_cast<BSTR*>(copy->pvData);
            for (size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
                if (!from[i]) continue;
                // Copying by byte length keeps embedded zero characters and odd lengths intact.
                to[i] = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from[i]), SysStringByteLen(from[i]));
                if (!to[i]) hr = E_OUTOFMEMORY;
            }
        } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            auto* from = static_cast<IUnknown**>(psa->pvData);
            auto* to = static_cast<IUnknown**>(copy->pvData);
            for (size_t i = 0; i < count; ++i)
                if ((to[i] = from[i]) != nullptr) to[i]->AddRef();
        } else if (psa->fFeatures & FADF_VARIANT) {
            auto* from = static_cast<VARIANT*>(psa->pvData);
            auto* to = static_cast<VARIANT*>(copy->pvData);
            for (size_t i = 0; i < count && SUCCEEDED(hr); ++i) hr = VariantCopy(&to[i], &from[i]);
        } else {
            std::memcpy(copy->pvData, psa->pvData, count * psa->cbElements);
        }
        if (FAILED(hr)) {
            // The copy was never locked, so this cannot be refused; it releases the elements
            // copied so far and both blocks.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

STDAPI_(UINT) SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

STDAPI_(UINT) SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

STDAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    // Dimensions are numbered from 1 starting at the left-most, opposite to storage. In a
    // three-dimensional array, nDim 1 reads rgsabound[2].
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

STDAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

STDAPI SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    // Stopping at the maximum keeps the counter from wrapping to 0, which would make a locked
    // array look free to destroy.
    if (psa->cLocks == 0xFFFF) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

STDAPI SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Each success must be paired with SafeArrayUnaccessData. An empty array also succeeds, with a
// null pointer and the lock held.
STDAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    *ppvData = psa->pvData;
    return S_OK;
}

STDAPI SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// The result points into the array's own block and no lock is taken, so the caller must keep the
// array alive while using it.
STDAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
    if (!ppvData) return E_INVALIDARG;
    return element_pointer(psa, rgIndices, ppvData);
}

// For strings and objects pv is the BSTR or interface pointer itself; for other types it points to
// the value. The array stores its own copy or reference, and the caller keeps its own.
STDAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    void* slot;
    HRESULT hr = element_pointer(psa, rgIndices, &slot);
    if (FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR from = static_cast<BSTR>(pv);
        BSTR fresh = nullptr;
        if (from) {
            // The new string is made before the old one is freed, so running out of memory leaves
            // the slot unchanged.
            fresh = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from), SysStringByteLen(from));
            if (!fresh) return E_OUTOFMEMORY;
        }
        auto* item = static_cast<BSTR*>(slot);
        SysFreeString(*item);
        *item = fresh;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* from = static_cast<IUnknown*>(pv);
        auto* item = static_cast<IUnknown**>(slot);
        // AddRef comes before Release so that storing the object already in the slot cannot
        // destroy it in between.
        if (from) from->AddRef();
        if (*item) (*item)->Release();
        *item = from;
    } else if (psa->fFeatures & FADF_VARIANT) {
        if (!pv) return E_INVALIDARG;
        return VariantCopy(static_cast<VARIANT*>(slot), static_cast<VARIANT*>(pv));
    } else {
        if (!pv) return E_INVALIDARG;
        std::memcpy(slot, pv, psa->cbElements);
    }
    return S_OK;
}

// Here pv is the address of the receiving variable for every type. The caller owns the copied
// string, the added reference or the VARIANT contents.
STDAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!pv) return E_INVALIDARG;
    void* slot;
    HRESULT hr = element_pointer(psa, rgIndices, &slot);
    if (FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR from = *static_cast<BSTR*>(slot);
        BSTR copy = nullptr;
        if (from) {
            copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(from), SysStringByteLen(from));
            if (!copy) return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(pv) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* item = *static_cast<IUnknown**>(slot);
        if (item) item->AddRef();
        *static_cast<IUnknown**>(pv) = item;
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* out = static_cast<VARIANT*>(pv);
        // The receiving VARIANT is treated as uninitialized, so anything it held is not released.
        VariantInit(out);
        return VariantCopy(out, static_cast<VARIANT*>(slot));
    } else {
        std::memcpy(pv, slot, psa->cbElements);
    }
    return S_OK;
}
