// CSmartRefCountPtr: an intrusive handle over an object with AddRef and Release.
#pragma once

#include <utility>

namespace NorLib500 {

template <class T>
class CSmartRefCountPtr {
public:
    CSmartRefCountPtr() noexcept = default;
    CSmartRefCountPtr(std::nullptr_t) noexcept {}
    // Takes its own reference.
    explicit CSmartRefCountPtr(T* p) noexcept : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    CSmartRefCountPtr(const CSmartRefCountPtr& other) noexcept : CSmartRefCountPtr(other.m_p) {}
    CSmartRefCountPtr(CSmartRefCountPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~CSmartRefCountPtr() { reset(); }

    CSmartRefCountPtr& operator=(const CSmartRefCountPtr& other) noexcept {
        CSmartRefCountPtr(other).swap(*this);
        return *this;
    }
    CSmartRefCountPtr& operator=(CSmartRefCountPtr&& other) noexcept {
        CSmartRefCountPtr(std::move(other)).swap(*this);
        return *this;
    }
    CSmartRefCountPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    void reset() noexcept {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    // Adopts a reference that the caller already holds.
    void Attach(T* p) noexcept {
        reset();
        m_p = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(m_p, nullptr); }
    void swap(CSmartRefCountPtr& other) noexcept { std::swap(m_p, other.m_p); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace NorLib500
