// Interface maps and the root that every COM object of the layer derives from.
#pragma once

#include "atl/threading.h"

namespace ATL {

// One entry of an interface map. An entry with pCast answers its IID with a part of the object
// itself; an entry with pFunc answers through a function (an aggregated object, a chained map).
// A delegating entry without IID (a chained map) is asked for every IID.
struct _ATL_INTMAP_ENTRY {
    enum Kind : int { End, Plain, Delegating };
    Kind kind;
    const IID* piid;
    IUnknown* (*pCast)(void* pThis);
    HRESULT (*pFunc)(void* pThis, REFIID riid, void** ppv);
};

// Answers riid from the map in map order; IID_IUnknown answers the first entry, the identity.
inline HRESULT AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID riid,
                                         void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!pThis || !pEntries || pEntries->kind != _ATL_INTMAP_ENTRY::Plain) return E_NOINTERFACE;
    if (riid == IID_IUnknown) {
        IUnknown* p = pEntries->pCast(pThis);
        p->AddRef();
        *ppv = p;
        return S_OK;
    }
    for (const _ATL_INTMAP_ENTRY* e = pEntries; e->kind != _ATL_INTMAP_ENTRY::End; ++e) {
        if (e->kind == _ATL_INTMAP_ENTRY::Plain) {
            if (*e->piid != riid) continue;
            IUnknown* p = e->pCast(pThis);
            p->AddRef();
            *ppv = p;
            return S_OK;
        }
        if (e->piid && *e->piid != riid) continue;
        HRESULT hr = e->pFunc(pThis, riid, ppv);
        if (hr == S_OK && *ppv) return S_OK;
        if (*ppv) {  // a success other than S_OK gives nothing
            static_cast<IUnknown*>(*ppv)->Release();
            *ppv = nullptr;
        }
        // The entry that names this IID has the last word, even when it cannot answer.
        if (e->piid) break;
    }
    return E_NOINTERFACE;
}

// The interface that the map answers riid with from a plain entry, without a reference, as
// AtlInternalQueryInterface would find it; nullptr when no plain entry does or an entry that
// delegates would be asked first (only a QueryInterface can answer then).
inline IUnknown* AtlPlainInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID riid) noexcept {
    if (!pThis || !pEntries || pEntries->kind != _ATL_INTMAP_ENTRY::Plain) return nullptr;
    if (riid == IID_IUnknown) return pEntries->pCast(pThis);
    for (const _ATL_INTMAP_ENTRY* e = pEntries; e->kind != _ATL_INTMAP_ENTRY::End; ++e) {
        if (e->kind == _ATL_INTMAP_ENTRY::Plain) {
            if (*e->piid == riid) return e->pCast(pThis);
        } else if (!e->piid || *e->piid == riid) {
            return nullptr;
        }
    }
    return nullptr;
}

class CComObjectRootBase {
public:
    CComObjectRootBase() noexcept = default;
    CComObjectRootBase(const CComObjectRootBase&) = delete;
    CComObjectRootBase& operator=(const CComObjectRootBase&) = delete;

    HRESULT FinalConstruct() { return S_OK; }
    HRESULT _AtlFinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetVoid(void*) {}

    static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                 void** ppvObject) {
        return AtlInternalQueryInterface(pThis, pEntries, iid, ppvObject);
    }

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) {
        return m_pOuterUnknown->QueryInterface(iid, ppvObject);
    }

    static void WINAPI ObjectMain(bool) {}
    static const struct _ATL_CATMAP_ENTRY* WINAPI GetCategoryMap() { return nullptr; }

    LONG m_dwRef = 0;
    IUnknown* m_pOuterUnknown = nullptr;  // the controlling unknown while aggregated
};

// Reference counting by the thread model, and the object's own critical section, initialised
// at creation and deleted with the object; the layer itself never enters it.
template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    using _ThreadModel = ThreadModel;
    using _CritSec = typename ThreadModel::AutoCriticalSection;
    using _AutoDelCritSec = typename ThreadModel::AutoDeleteCriticalSection;

    LONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    // The holder of the only reference has the object to itself: no other thread can count it up
    // or down, so the last release needs no interlocked decrement. The acquire load orders what
    // the other holders did before their releases ahead of the destruction.
    LONG InternalRelease() {
        if (__atomic_load_n(&m_dwRef, __ATOMIC_ACQUIRE) == 1) {
            m_dwRef = 0;
            return 0;
        }
        return ThreadModel::Decrement(&m_dwRef);
    }

    // Creation holds a reference across FinalConstruct, so that a QueryInterface and Release
    // pair made there does not destroy the object. No other thread knows the object before
    // FinalConstruct, so the first count needs no interlocked increment.
    void InternalFinalConstructAddRef() { m_dwRef = m_dwRef + 1; }
    void InternalFinalConstructRelease() { InternalRelease(); }

    HRESULT _AtlInitialConstruct() { return m_critsec.Init(); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    _AutoDelCritSec m_critsec;
};

using CComObjectRoot = CComObjectRootEx<CComObjectThreadModel>;

// Scoped Lock/Unlock of an object's own section.
template <class T>
class CComObjectLock {
public:
    explicit CComObjectLock(T* p) : m_p(p) {
        if (m_p) m_p->Lock();
    }
    CComObjectLock(const CComObjectLock&) = delete;
    CComObjectLock& operator=(const CComObjectLock&) = delete;
    ~CComObjectLock() {
        if (m_p) m_p->Unlock();
    }

private:
    T* m_p;
};

}  // namespace ATL

// ---------------------------------------------------------------- interface map macros
// BEGIN_COM_MAP(x) ... END_COM_MAP() inside class x. The first entry is the object's identity.
#define BEGIN_COM_MAP(x)                                                                      \
public:                                                                                       \
    using _ComMapClass = x;                                                                   \
    IUnknown* _GetRawUnknown() { return _GetEntries()[0].pCast(this); }                       \
    IUnknown* GetUnknown() { return _GetRawUnknown(); }                                       \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                           \
        return ::ATL::CComObjectRootBase::InternalQueryInterface(this, _GetEntries(), iid, ppvObject); \
    }                                                                                         \
    static const ::ATL::_ATL_INTMAP_ENTRY* WINAPI _GetEntries() {                             \
        static constexpr ::ATL::_ATL_INTMAP_ENTRY _entries[] = {

#define COM_INTERFACE_ENTRY_IID(iid, I)                                                      \
    {::ATL::_ATL_INTMAP_ENTRY::Plain, &(iid),                                                 \
     [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }, nullptr},

#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(::uuidof<I>(), I)

// I reached through I2, for an interface that several bases derive from.
#define COM_INTERFACE_ENTRY2_IID(iid, I, I2)                                                   \
    {::ATL::_ATL_INTMAP_ENTRY::Plain, &(iid),                                                 \
     [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<I2*>(static_cast<_ComMapClass*>(p))); }, \
     nullptr},

#define COM_INTERFACE_ENTRY2(I, I2) COM_INTERFACE_ENTRY2_IID(::uuidof<I>(), I, I2)

// iid answered by the aggregated object whose inner unknown the member punk holds; while the
// member is empty the IID is not answered.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                               \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, &(iid), nullptr,                                  \
     [](void* p, REFIID riid, void** ppv) -> HRESULT {                                        \
         IUnknown* inner = static_cast<_ComMapClass*>(p)->punk;                                \
         return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;                      \
     }},

// Every IID not found so far is looked up in the map of the base class classname.
#define COM_INTERFACE_ENTRY_CHAIN(classname)                                                   \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, nullptr, nullptr,                                 \
     [](void* p, REFIID riid, void** ppv) -> HRESULT {                                        \
         return static_cast<classname*>(static_cast<_ComMapClass*>(p))->classname::_InternalQueryInterface(riid, ppv); \
     }},

#define END_COM_MAP()                                                                         \
    {::ATL::_ATL_INTMAP_ENTRY::End, nullptr, nullptr, nullptr}                                \
    }                                                                                         \
    ;                                                                                         \
    static_assert(_entries[0].kind == ::ATL::_ATL_INTMAP_ENTRY::Plain,                        \
                  "the first entry of an interface map is the object's identity: a plain entry"); \
    return _entries;                                                                          \
    }                                                                                         \
    STDMETHOD(QueryInterface)(REFIID, void**) = 0;                                            \
    STDMETHOD_(ULONG, AddRef)() = 0;                                                          \
    STDMETHOD_(ULONG, Release)() = 0;                                                         \
    template <class Q>                                                                        \
    HRESULT QueryInterface(Q** pp) {                                                          \
        return QueryInterface(::uuidof<Q>(), reinterpret_cast<void**>(pp));                   \
    }

// A virtual GetControllingUnknown: the outer object while aggregated, otherwise the identity.
#define DECLARE_GET_CONTROLLING_UNKNOWN()                                                     \
public:                                                                                       \
    virtual IUnknown* GetControllingUnknown() { return m_pOuterUnknown ? m_pOuterUnknown : GetUnknown(); }

// Creation always protects FinalConstruct; kept so that classes can say so.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
