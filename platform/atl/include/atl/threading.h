// Thread models and critical sections for COM objects.
#pragma once

#include <pthread.h>

#include "platform/types.h"

namespace ATL {

// A recursive mutex, as a critical section is; Init and Term are explicit.
class CComCriticalSection {
public:
    CComCriticalSection() noexcept = default;
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;
    ~CComCriticalSection() = default;

    // Every COM object makes one: the recursive initializer gives the state that
    // pthread_mutex_init gives with a recursive attribute, without four library calls.
    HRESULT Init() noexcept {
        static constexpr pthread_mutex_t kRecursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
        m_sec = kRecursive;
        return S_OK;
    }
    HRESULT Term() noexcept {
        pthread_mutex_destroy(&m_sec);
        return S_OK;
    }
    HRESULT Lock() noexcept { return pthread_mutex_lock(&m_sec) == 0 ? S_OK : E_UNEXPECTED; }
    HRESULT Unlock() noexcept { return pthread_mutex_unlock(&m_sec) == 0 ? S_OK : E_UNEXPECTED; }

    pthread_mutex_t m_sec{};
};

// Initialised on construction, deleted on destruction.
class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection() noexcept { m_hrInit = CComCriticalSection::Init(); }
    ~CComAutoCriticalSection() {
        if (SUCCEEDED(m_hrInit)) CComCriticalSection::Term();
    }
    HRESULT InitResult() const noexcept { return m_hrInit; }

private:
    HRESULT Init();  // the constructor does it
    HRESULT Term();
    HRESULT m_hrInit = E_UNEXPECTED;
};

// Remembers whether Init succeeded, so that Term, and locking, are harmless otherwise.
class CComSafeDeleteCriticalSection : public CComCriticalSection {
public:
    CComSafeDeleteCriticalSection() noexcept = default;
    ~CComSafeDeleteCriticalSection() { Term(); }

    HRESULT Init() noexcept {
        if (m_bInitialized) return S_OK;
        HRESULT hr = CComCriticalSection::Init();
        if (SUCCEEDED(hr)) m_bInitialized = true;
        return hr;
    }
    HRESULT Term() noexcept {
        if (!m_bInitialized) return S_OK;
        m_bInitialized = false;
        return CComCriticalSection::Term();
    }
    HRESULT Lock() noexcept { return m_bInitialized ? CComCriticalSection::Lock() : E_UNEXPECTED; }
    HRESULT Unlock() noexcept { return m_bInitialized ? CComCriticalSection::Unlock() : E_UNEXPECTED; }
    bool IsInitialized() const noexcept { return m_bInitialized; }

private:
    bool m_bInitialized = false;
};

// The object's own section: Init at creation, deleted with the object when it was initialised.
class CComAutoDeleteCriticalSection : public CComSafeDeleteCriticalSection {
private:
    HRESULT Term();  // the destructor does it
};

class CComFakeCriticalSection {
public:
    HRESULT Init() noexcept { return S_OK; }
    HRESULT Term() noexcept { return S_OK; }
    HRESULT Lock() noexcept { return S_OK; }
    HRESULT Unlock() noexcept { return S_OK; }
    bool IsInitialized() const noexcept { return true; }
};

// Holds a section locked for a scope.
template <class CritSec>
class CComCritSecLock {
public:
    explicit CComCritSecLock(CritSec& cs, bool bInitialLock = true) : m_cs(cs) {
        if (bInitialLock) Lock();
    }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;
    ~CComCritSecLock() {
        if (m_bLocked) Unlock();
    }
    HRESULT Lock() {
        HRESULT hr = m_cs.Lock();
        if (SUCCEEDED(hr)) m_bLocked = true;
        return hr;
    }
    void Unlock() {
        m_bLocked = false;
        m_cs.Unlock();
    }

private:
    CritSec& m_cs;
    bool m_bLocked = false;
};

class CComMultiThreadModelNoCS {
public:
    static LONG WINAPI Increment(LONG* p) noexcept { return InterlockedIncrement(p); }
    static LONG WINAPI Decrement(LONG* p) noexcept { return InterlockedDecrement(p); }
    using AutoCriticalSection = CComFakeCriticalSection;
    using AutoDeleteCriticalSection = CComFakeCriticalSection;
    using CriticalSection = CComFakeCriticalSection;
    using ThreadModelNoCS = CComMultiThreadModelNoCS;
};

class CComMultiThreadModel {
public:
    static LONG WINAPI Increment(LONG* p) noexcept { return InterlockedIncrement(p); }
    static LONG WINAPI Decrement(LONG* p) noexcept { return InterlockedDecrement(p); }
    using AutoCriticalSection = CComAutoCriticalSection;
    using AutoDeleteCriticalSection = CComAutoDeleteCriticalSection;
    using CriticalSection = CComCriticalSection;
    using ThreadModelNoCS = CComMultiThreadModelNoCS;
};

class CComSingleThreadModel {
public:
    static LONG WINAPI Increment(LONG* p) noexcept { return ++(*p); }
    static LONG WINAPI Decrement(LONG* p) noexcept { return --(*p); }
    using AutoCriticalSection = CComFakeCriticalSection;
    using AutoDeleteCriticalSection = CComFakeCriticalSection;
    using CriticalSection = CComFakeCriticalSection;
    using ThreadModelNoCS = CComSingleThreadModel;
};

using CComObjectThreadModel = CComMultiThreadModel;
using CComGlobalsThreadModel = CComMultiThreadModel;

}  // namespace ATL
