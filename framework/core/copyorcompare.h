// The protocol of CopyOrCompare and the member walk that each class writes its members with:
//
//     HRESULT CopyOrCompare(ITVOBorder* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
//         CopyOrCompareMembers<ITVOBorder> members(other, deep, equal, mode, KO_HERE);
//         members.Value(m_data.m_lineStyle, &ITVOBorder::get_LineStyle, &ITVOBorder::put_LineStyle);
//         members.String(m_data.m_bsName, &ITVOBorder::get_Name, &ITVOBorder::put_Name);
//         members.Object(m_data.m_spFont.p, &ITVOBorder::get_Font, &ITVOBorder::putref_Font);
//         return members.Result();
//     }
//
// Mode 0 copies this object's members into other through its setters, mode 1 compares them
// with other's getters. The walk stops at the first failure (its code is the answer) or, in a
// compare, at the first difference (equal becomes VARIANT_FALSE, the answer S_OK).
#pragma once

#include <cmath>
#include <cwchar>
#include <type_traits>
#include <utility>

#include "accessors.h"
#include "areequal.h"
#include "atl/combstr.h"
#include "atl/comptr.h"
#include "koassert_x.h"
#include "kobstr_x.h"
#include "source_line.h"
#include "variantutil_x.h"

enum KOCopyOrCompareMode { KOCopyMode = 0, KOCompareMode = 1 };

// The value type that a getter HRESULT (C::*)(T*) answers.
template <class M>
struct KOGetterValue;
template <class C, class T>
struct KOGetterValue<HRESULT (C::*)(T*)> {
    using type = T;
};
// The value type that a setter HRESULT (C::*)(T) takes.
template <class M>
struct KOSetterValue;
template <class C, class T>
struct KOSetterValue<HRESULT (C::*)(T)> {
    using type = T;
};

// Whether a member equals the other object's: exactly, except that two NaN doubles are the same
// value (an object always equals its clone) and a CY compares its 64-bit integer.
template <class T, class U>
bool KOSameValue(const T& mine, const U& theirs) {
    if constexpr (std::is_floating_point_v<T> && std::is_floating_point_v<U>) {
        return mine == theirs || (std::isnan(mine) && std::isnan(theirs));
    } else {
        return mine == theirs;
    }
}
inline bool KOSameValue(const CY& mine, const CY& theirs) { return mine.int64 == theirs.int64; }

// Two strings equal as CopyOrCompare compares them (CompareBstr, case-sensitive), the lengths
// that BSTRs carry deciding the common case.
inline bool KOSameBstr(BSTR mine, BSTR theirs) {
    const UINT n = SysStringLen(mine);
    if (n == SysStringLen(theirs) && (n == 0 || std::wmemcmp(mine, theirs, n) == 0)) return true;
    return CompareBstr(mine, theirs, caseSensitive);
}

// The checks every CopyOrCompare makes before its members. Answers true to go on; otherwise
// *hr is the answer. A mode that is neither copy nor compare is an assertion naming the
// class's source file, then E_INVALIDARG, unless anyModeCompares takes it as a compare.
inline bool CopyOrCompareProceed(const void* other, VARIANT_BOOL* equal, int mode, const char* file, int line,
                                 HRESULT* hr, bool anyModeCompares = false) {
    *hr = S_OK;
    if (!other) {
        *hr = E_POINTER;
        return false;
    }
    if (mode != KOCopyMode && mode != KOCompareMode && !anyModeCompares) {
        if (::NorLib500::ShouldAssert()) ::NorLib500::SAssert(file, line, "false");
        *hr = E_INVALIDARG;
        return false;
    }
    if (mode != KOCopyMode && !equal) {
        *hr = E_POINTER;
        return false;
    }
    if (equal) *equal = VARIANT_TRUE;
    return true;
}

// The same for a class whose members only another object of interface D has: any other object
// compares unequal and is refused as a copy target (E_NOINTERFACE), before anything is touched.
// Answers true with *target (held by the caller) set to go on; otherwise *hr is the answer.
template <class D, class I>
bool CopyOrCompareProceedAs(I* other, VARIANT_BOOL* equal, int mode, const char* file, int line, D** target,
                            HRESULT* hr) {
    *target = nullptr;
    if (!CopyOrCompareProceed(other, equal, mode, file, line, hr)) return false;
    if (SUCCEEDED(other->QueryInterface(::uuidof<D>(), reinterpret_cast<void**>(target))) && *target) return true;
    if (*target) (*target)->Release();
    *target = nullptr;
    if (mode == KOCopyMode) {
        *hr = E_NOINTERFACE;
    } else {
        *equal = VARIANT_FALSE;
    }
    return false;
}

template <class I>
class CopyOrCompareMembers {
public:
    CopyOrCompareMembers(I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode, const char* file, int line,
                         bool anyModeCompares = false)
        : m_other(other), m_deep(deep), m_equal(equal), m_copy(mode == KOCopyMode) {
        m_done = !CopyOrCompareProceed(other, equal, mode, file, line, &m_hr, anyModeCompares);
    }
    CopyOrCompareMembers(const CopyOrCompareMembers&) = delete;
    CopyOrCompareMembers& operator=(const CopyOrCompareMembers&) = delete;

    // A failure, a difference or a refused call has ended the walk.
    bool Done() const { return m_done; }
    bool Copying() const { return m_copy; }
    I* Other() const { return m_other; }
    VARIANT_BOOL Deep() const { return m_deep; }
    VARIANT_BOOL* Equal() const { return m_equal; }
    HRESULT Result() const { return m_hr; }

    // Another object of the walking class itself (no reference: the caller holds other), whose
    // fields a step may read where its getters would answer them unchanged; NULL otherwise.
    void* Peer() const { return m_peer; }
    void SetPeer(void* peer) { m_peer = peer; }

    // A number, enum or CY, compared by value (KOSameValue).
    template <class T, class Get, class Put>
    CopyOrCompareMembers& Value(const T& mine, Get get, Put put) {
        if (m_done) return *this;
        if (m_copy) return Step((m_other->*put)(mine));
        typename KOGetterValue<Get>::type theirs{};
        if (Step((m_other->*get)(&theirs)).m_done) return *this;
        return Same(KOSameValue(mine, theirs));
    }

    // A flag answered as VARIANT_BOOL; any non-zero value counts as true.
    template <class T, class Get, class Put>
    CopyOrCompareMembers& Flag(const T& mine, Get get, Put put) {
        if (m_done) return *this;
        const bool set = mine != T{};
        if (m_copy) return Step((m_other->*put)(set ? VARIANT_TRUE : VARIANT_FALSE));
        VARIANT_BOOL theirs = VARIANT_FALSE;
        if (Step((m_other->*get)(&theirs)).m_done) return *this;
        return Same(set == (theirs != VARIANT_FALSE));
    }

    // A string, compared case-sensitively; NULL equals empty.
    template <class Get, class Put>
    CopyOrCompareMembers& String(BSTR mine, Get get, Put put) {
        if (m_done) return *this;
        if (m_copy) return Step((m_other->*put)(mine));
        ::ATL::CComBSTR theirs;
        if (Step((m_other->*get)(&theirs)).m_done) return *this;
        return Same(KOSameBstr(mine, theirs.m_str));
    }

    // The same steps of a compare against a peer's field, read as its plain getter answers it.
    template <class T, class U, class Get>
    CopyOrCompareMembers& ValueHeld(const T& mine, const U& theirsHeld, Get) {
        if (m_done) return *this;
        return Same(KOSameValue(mine, static_cast<typename KOGetterValue<Get>::type>(theirsHeld)));
    }
    template <class T, class U>
    CopyOrCompareMembers& FlagHeld(const T& mine, const U& theirsHeld) {
        if (m_done) return *this;
        return Same((mine != T{}) == (theirsHeld != U{}));
    }
    CopyOrCompareMembers& StringHeld(BSTR mine, BSTR theirsHeld) {
        if (m_done) return *this;
        return Same(KOSameBstr(mine, theirsHeld));
    }
    // Copies straight into a peer's field, as its plain setter would store the value it is
    // handed: a value converted to the setter's type, a flag as VARIANT_BOOL (kept as such in a
    // VARIANT_BOOL field, any other field takes whether it is set), a string copied up to its
    // first NUL.
    template <class T, class U, class Put>
    CopyOrCompareMembers& ValueInto(const T& mine, U& theirsHeld, Put) {
        if (m_done) return *this;
        theirsHeld = static_cast<U>(static_cast<typename KOSetterValue<Put>::type>(mine));
        return *this;
    }
    template <class T, class U>
    CopyOrCompareMembers& FlagInto(const T& mine, U& theirsHeld) {
        if (m_done) return *this;
        const VARIANT_BOOL handed = mine != T{} ? VARIANT_TRUE : VARIANT_FALSE;
        if constexpr (std::is_same_v<U, VARIANT_BOOL>)
            theirsHeld = handed;
        else
            theirsHeld = static_cast<U>(handed != VARIANT_FALSE);
        return *this;
    }
    CopyOrCompareMembers& StringInto(BSTR mine, ::ATL::CComBSTR& theirsHeld) {
        if (m_done) return *this;
        return Step(KOPutString(theirsHeld, mine));
    }
    // A copy of a child straight into the peer's field, as its plain setter would store it.
    template <class C>
    CopyOrCompareMembers& ObjectInto(C* mine, ::ATL::CComPtr<C>& theirsHeld) {
        if (m_done) return *this;
        if (!mine || !m_deep) {
            theirsHeld = mine;
            return *this;
        }
        ::ATL::CComPtr<C> clone;
        if (Step(mine->Clone(m_deep, &clone)).m_done) return *this;
        theirsHeld.Attach(clone.Detach());
        return *this;
    }
    template <class C>
    CopyOrCompareMembers& ObjectHeld(C* mine, C* theirsHeld) {
        if (m_done) return *this;
        return Same(AreEqual<C>(mine, theirsHeld));
    }

    template <class Get, class Put>
    CopyOrCompareMembers& Variant(const VARIANT& mine, Get get, Put put) {
        if (m_done) return *this;
        if (m_copy) return Step((m_other->*put)(mine));
        VARIANT theirs;
        VariantInit(&theirs);
        if (Step((m_other->*get)(&theirs)).m_done) return *this;
        const bool same = VariantEquals(mine, theirs);
        VariantClear(&theirs);
        return Same(same);
    }

    // A child object as held: a deep copy hands over its clone, a shallow one the child itself;
    // a missing child is handed over as NULL. A compare goes through AreEqual.
    template <class C, class Get, class Put>
    CopyOrCompareMembers& Object(C* mine, Get get, Put put) {
        if (m_done) return *this;
        if (m_copy) {
            ::ATL::CComPtr<C> handed;
            if (mine && m_deep) {
                if (Step(mine->Clone(m_deep, &handed)).m_done) return *this;
            } else {
                handed = mine;
            }
            return Step((m_other->*put)(handed));
        }
        ::ATL::CComPtr<C> theirs;
        if (Step((m_other->*get)(&theirs)).m_done) return *this;
        return Same(AreEqual<C>(mine, theirs));
    }

    // A child that this object's own getter creates when missing: a compare reads it through
    // that getter (so both sides have it), a copy passes it as held.
    template <class C, class Get, class Put>
    CopyOrCompareMembers& LazyObject(I* self, C* held, Get get, Put put) {
        if (m_done) return *this;
        if (m_copy) return Object(held, get, put);
        ::ATL::CComPtr<C> mine;
        if (Step((self->*get)(&mine)).m_done) return *this;
        return Object(mine.p, get, put);
    }

    // Any other step: a base part's CopyOrCompare, a member with a rule of its own. In a
    // compare, a step that leaves equal VARIANT_FALSE ends the walk.
    template <class F>
    CopyOrCompareMembers& Run(F&& f) {
        if (m_done) return *this;
        Step(std::forward<F>(f)());
        if (!m_done && !m_copy && *m_equal == VARIANT_FALSE) m_done = true;
        return *this;
    }

    // A failing code ends the walk and becomes the answer.
    CopyOrCompareMembers& Step(HRESULT hr) {
        if (FAILED(hr)) {
            m_hr = hr;
            m_done = true;
        }
        return *this;
    }
    CopyOrCompareMembers& Same(bool same) {
        if (!same) {
            *m_equal = VARIANT_FALSE;
            m_hr = S_OK;
            m_done = true;
        }
        return *this;
    }

private:
    I* m_other;
    VARIANT_BOOL m_deep;
    VARIANT_BOOL* m_equal;
    bool m_copy;
    bool m_done = false;
    HRESULT m_hr = S_OK;
    void* m_peer = nullptr;
};
