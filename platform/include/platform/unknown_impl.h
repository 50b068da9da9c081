// IUnknown for the platform's own objects that live on the heap and count their own references.
//
//     class Sink : public NamespaceSink {
//     public:
//         using Interfaces = InterfaceList<NamespaceSink>;  // the first one is the identity
//         ...                                              // everything but IUnknown
//     protected:
//         ~Sink() = default;
//     };
//     NamespaceSink* sink = new (std::nothrow) UnknownImpl<Sink>(arguments...);
//
// The count is thread-safe and starts at one, the creator's reference; the last Release deletes
// the object. QueryInterface answers IID_IUnknown with the identity's face and each listed
// interface with its own face, anything else with E_NOINTERFACE (and *ppv cleared); a NULL ppv
// is E_POINTER. Objects whose count is not their own (static class factories, views counted by
// their owner, the free-threaded marshaler's aggregated face) write their IUnknown themselves.
#pragma once

#include <atomic>
#include <utility>

#include "platform/types.h"

template <class... I>
struct InterfaceList;

namespace platform_detail {

template <class List>
struct Faces;

template <class First, class... Rest>
struct Faces<InterfaceList<First, Rest...>> {
    // The face of `self` that answers riid, or nullptr.
    template <class Self>
    static void* Find(Self* self, REFIID riid) noexcept {
        if (riid == IID_IUnknown) return static_cast<First*>(self);
        void* face = nullptr;
        (void)((riid == uuidof<First>() ? (face = static_cast<First*>(self), true) : false) || ... ||
               (riid == uuidof<Rest>() ? (face = static_cast<Rest*>(self), true) : false));
        return face;
    }
};

}  // namespace platform_detail

template <class T>
class UnknownImpl final : public T {
public:
    template <class... A>
    explicit UnknownImpl(A&&... args) : T(std::forward<A>(args)...) {}
    UnknownImpl(const UnknownImpl&) = delete;
    UnknownImpl& operator=(const UnknownImpl&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = platform_detail::Faces<typename T::Interfaces>::Find(static_cast<T*>(this), riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    // Whether the caller's reference is the only one, read without changing the count.
    bool HeldAlone() const noexcept { return refs_.load(std::memory_order_acquire) == 1; }

private:
    ~UnknownImpl() = default;

    std::atomic<ULONG> refs_{1};
};
