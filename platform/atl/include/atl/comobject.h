// The objects that clients hold (plain, aggregated, cached), the creators, the class factory and
// the per-class base CComCoClass, with the object-map macros.
#pragma once

#include "atl/module.h"
#include "atl/objroot.h"
#include "platform/internal/block_arena.h"

namespace ATL {

// Holds one module lock for as long as the object that derives from it exists. As the first
// base it is released last, after the class's own members are gone.
struct _AtlModuleLockHolder {
    _AtlModuleLockHolder() noexcept {
        if (_pAtlModule) _pAtlModule->Lock();
    }
    _AtlModuleLockHolder(const _AtlModuleLockHolder&) = delete;
    _AtlModuleLockHolder& operator=(const _AtlModuleLockHolder&) = delete;
    ~_AtlModuleLockHolder() {
        if (_pAtlModule) _pAtlModule->Unlock();
    }
};

// While an object is being destroyed its count stays far from 0, so that releases made during
// destruction do not destroy it again.
inline constexpr LONG ATL_DESTRUCTING_REFCOUNT = -(0x7FFFFFFF / 2);

template <class T1>
class CComCreator;

// An object that holds no module lock: for objects whose life the module itself governs, and the
// body the other kinds of object share.
template <class Base>
class CComObjectNoLock : public Base {
public:
    using _BaseClass = Base;

    explicit CComObjectNoLock(void* = nullptr) {}
    virtual ~CComObjectNoLock() {
        this->m_dwRef = ATL_DESTRUCTING_REFCOUNT;
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(this->InternalAddRef()); }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = this->InternalRelease();
        if (l == 0) delete this;
        return ULONG(l);
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
        return this->_InternalQueryInterface(iid, ppvObject);
    }

    // From the thread's open arena while it copies a tree of objects, otherwise from the heap.
    static void* operator new(size_t size) { return ::platform::internal::ArenaOrHeapAllocate(size); }
    static void operator delete(void* p) noexcept { ::platform::internal::ArenaOrHeapFree(p); }
};

// A plain object: reference counted, locks the module while it lives. The lock is the first
// base, so it is released last, after the object's own members are gone.
template <class Base>
class CComObject : private _AtlModuleLockHolder, public CComObjectNoLock<Base> {
public:
    using _BaseClass = Base;

    explicit CComObject(void* pv = nullptr) : CComObjectNoLock<Base>(pv) {}

    using CComObjectNoLock<Base>::QueryInterface;
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

    // Constructs and runs FinalConstruct; *pp has no reference yet (0 on failure).
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp);
};

// A class factory cached in the object map: the first reference is the map's; every reference
// beyond it (a client's) holds the module, so the count 2 locks and the fall back to 1 unlocks.
template <class Base>
class CComObjectCached : public CComObjectNoLock<Base> {
public:
    using _BaseClass = Base;

    explicit CComObjectCached(void* pv = nullptr) : CComObjectNoLock<Base>(pv) {}
    // A class object lives as long as its module: never from a copy's arena.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    STDMETHOD_(ULONG, AddRef)() override {
        LONG l = this->InternalAddRef();
        if (l == 2 && _pAtlModule) _pAtlModule->Lock();
        return ULONG(l);
    }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        else if (l == 1 && _pAtlModule)
            _pAtlModule->Unlock();
        return ULONG(l);
    }
};

// The class object inside an aggregate: its IUnknown delegates to the controlling unknown.
template <class Base>
class CComContainedObject : public Base {
public:
    using _BaseClass = Base;

    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }

    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
        return this->OuterQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

// An aggregated object: its own IUnknown is the non-delegating unknown that the outer object
// holds; every other IID is answered by the contained class object.
template <class contained>
class CComAggObject : private _AtlModuleLockHolder,
                      public IUnknown,
                      public CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> {
public:
    using _BaseClass = contained;

    explicit CComAggObject(void* pv) : m_contained(pv) {}
    virtual ~CComAggObject() {
        this->m_dwRef = ATL_DESTRUCTING_REFCOUNT;
        FinalRelease();
    }

    HRESULT _AtlInitialConstruct() {
        HRESULT hr = m_contained._AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS>::_AtlInitialConstruct();
        return hr;
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    HRESULT _AtlFinalConstruct() { return m_contained._AtlFinalConstruct(); }
    void FinalRelease() { m_contained.FinalRelease(); }

    STDMETHOD_(ULONG, AddRef)() override { return ULONG(this->InternalAddRef()); }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = this->InternalRelease();
        if (l == 0) delete this;
        return ULONG(l);
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        if (iid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

    static HRESULT WINAPI CreateInstance(IUnknown* pUnkOuter, CComAggObject<contained>** pp);

    static void* operator new(size_t size) { return ::platform::internal::ArenaOrHeapAllocate(size); }
    static void operator delete(void* p) noexcept { ::platform::internal::ArenaOrHeapFree(p); }

    CComContainedObject<contained> m_contained;
};

// ---------------------------------------------------------------- creators
// Makes a T1 (a CComObject, CComAggObject, ...), runs its construction steps and answers riid.
// Whatever fails destroys the half-made object; *ppv stays NULL then.
template <class T1>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        T1* p = nullptr;
        HRESULT hr = Construct(pv, &p, true);
        if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_UNEXPECTED;
        // When the object's own map answers riid from a plain entry, the reference creation
        // holds becomes the caller's: no QueryInterface, and two interlocked operations less.
        if constexpr (requires { T1::_GetEntries(); static_cast<typename T1::_ComMapClass*>(p); }) {
            if (IUnknown* found = AtlPlainInterface(static_cast<typename T1::_ComMapClass*>(p), T1::_GetEntries(), riid)) {
                *ppv = found;
                return S_OK;
            }
        }
        hr = p->QueryInterface(riid, ppv);
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            *ppv = nullptr;
            delete p;
        }
        return hr;
    }

    // *pp has no reference on success, or the one creation held when keepReference is set.
    static HRESULT Construct(void* pv, T1** pp, bool keepReference = false) {
        *pp = nullptr;
        T1* p = nullptr;
        try {
            p = new T1(pv);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = E_OUTOFMEMORY;
        try {
            hr = p->_AtlInitialConstruct();
            if (SUCCEEDED(hr)) hr = p->FinalConstruct();
            if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
        } catch (...) {
            hr = E_OUTOFMEMORY;
        }
        if (FAILED(hr) || !keepReference) p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// T1 without an outer object, T2 with one; an aggregate can only be asked for IID_IUnknown.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!pv) return T1::CreateInstance(nullptr, riid, ppv);
        if (riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return T2::CreateInstance(pv, riid, ppv);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

template <class Base>
HRESULT WINAPI CComObject<Base>::CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    return CComCreator<CComObject<Base>>::Construct(nullptr, pp);
}

template <class contained>
HRESULT WINAPI CComAggObject<contained>::CreateInstance(IUnknown* pUnkOuter, CComAggObject<contained>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    if (!pUnkOuter) return CLASS_E_NOAGGREGATION;
    return CComCreator<CComAggObject<contained>>::Construct(pUnkOuter, pp);
}

// ---------------------------------------------------------------- class factory
// Remembers the instance creator of its object-map record.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    virtual ~CComClassFactory() = default;

    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        if (!m_pfnCreateInstance) return E_UNEXPECTED;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    STDMETHOD(LockServer)(BOOL fLock) override {
        if (_pAtlModule) {
            if (fLock)
                _pAtlModule->Lock();
            else
                _pAtlModule->Unlock();
        }
        return S_OK;
    }

    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

}  // namespace ATL

// ---------------------------------------------------------------- class declarations
#define DECLARE_CLASSFACTORY_EX(cf) \
    using _ClassFactoryCreatorClass = ::ATL::CComCreator<::ATL::CComObjectCached<cf>>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(::ATL::CComClassFactory)

#define DECLARE_AGGREGATABLE(x)                                                            \
public:                                                                                    \
    using _CreatorClass = ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,    \
                                              ::ATL::CComCreator<::ATL::CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x)                                                        \
public:                                                                                    \
    using _CreatorClass = ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,    \
                                              ::ATL::CComFailCreator<CLASS_E_NOAGGREGATION>>;
#define DECLARE_ONLY_AGGREGATABLE(x)                                                       \
public:                                                                                    \
    using _CreatorClass = ::ATL::CComCreator2<::ATL::CComFailCreator<E_FAIL>,              \
                                              ::ATL::CComCreator<::ATL::CComAggObject<x>>>;

// UpdateRegistry runs the module's script id with the class's replacements, if any.
#define DECLARE_REGISTRY_RESOURCEID(id)                                                    \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {                                 \
        return ::ATL::_pAtlModule ? ::ATL::_pAtlModule->UpdateRegistryFromResource(id, bRegister) : E_UNEXPECTED; \
    }
#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }

namespace ATL {

// The CLSID and creators of a creatable class.
template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)

    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static LPCOLESTR WINAPI GetObjectDescription() { return nullptr; }

    template <class Q>
    static HRESULT CreateInstance(IUnknown* pUnkOuter, Q** pp) {
        return T::_CreatorClass::CreateInstance(pUnkOuter, ::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp) {
        return T::_CreatorClass::CreateInstance(nullptr, ::uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
};

}  // namespace ATL

// BEGIN_OBJECT_MAP(ObjectMap) OBJECT_ENTRY(CLSID_X, CX) ... END_OBJECT_MAP()
#define BEGIN_OBJECT_MAP(x) ::ATL::_ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, cls)                                                                 \
    {&(clsid), cls::UpdateRegistry, cls::_ClassFactoryCreatorClass::CreateInstance,             \
     cls::_CreatorClass::CreateInstance, nullptr, 0, cls::GetObjectDescription,                  \
     cls::GetCategoryMap, cls::ObjectMain},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}};
