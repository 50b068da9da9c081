#include "persist/persistcontext.h"
#include "persist/context_version.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com.h"
#include "platform/internal/pointer_table.h"
#include "platform/oleauto.h"

namespace {

// The context's lock. It is held for a few table steps at a time (a load takes it for every
// object it records), and no object is called under it but to count a reference: a thread that
// finds it taken yields until it is free, and giving it back is a plain store rather than a
// library call with an interlocked operation.
class ShortLock {
public:
    void lock() noexcept {
        while (taken_.exchange(true, std::memory_order_acquire))
            while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() noexcept { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_{false};
};

// One owned reference.
template <class I>
class Ref {
public:
    Ref() noexcept = default;
    explicit Ref(I* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref& o) noexcept : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    I* get() const noexcept { return p_; }
    I** put() noexcept {
        *this = Ref();
        return &p_;
    }

private:
    I* p_ = nullptr;
};

// The COM identity of an object (its IUnknown), or an empty reference.
Ref<IUnknown> identity_of(IUnknown* p) {
    Ref<IUnknown> id;
    if (p && FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(id.put())))) return Ref<IUnknown>();
    return id;
}

HRESULT copy_string(BSTR source, BSTR* target) {
    *target = nullptr;
    if (!source) return S_OK;
    *target = SysAllocStringLen(source, SysStringLen(source));
    return *target ? S_OK : E_OUTOFMEMORY;
}

class Context final : public PersistenceContext, public PersistenceContextVersionState {
public:
    Context(ULONG flags, PersistObjectFactory* factory) : flags_(flags), factory_(factory) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_PersistenceContext) {
            *ppv = static_cast<PersistenceContext*>(this);
            AddRef();
            return S_OK;
        }
        if (riid == IID_PersistenceContextVersionState) {
            *ppv = static_cast<PersistenceContextVersionState*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP Reset() override {
        Objects objects;
        std::vector<Content> contents;
        BSTR version = nullptr;
        {
            std::lock_guard<ShortLock> lock(mutex_);
            objects.swap(objects_);
            contents.swap(contents_);
            contentIndex_.clear();
            version = __atomic_exchange_n(&version_, nullptr, __ATOMIC_ACQ_REL);
            note_version(nullptr);
            __atomic_store_n(&next_, 1, __ATOMIC_RELAXED);
        }
        SysFreeString(version);
        return S_OK;  // the references go here, outside the lock
    }

    STDMETHODIMP GetObjectId(IUnknown* object, LONG* id) override {
        if (!id) return E_POINTER;
        *id = 0;
        if (!object) return S_FALSE;
        try {
            Ref<IUnknown> key = identity_of(object);
            if (!key.get()) return E_NOINTERFACE;
            std::lock_guard<ShortLock> lock(mutex_);
            if (LONG known = objects_.IdOf(key.get())) {
                *id = known;
                return S_OK;
            }
            if (next_ == INT32_MAX) return E_OUTOFMEMORY;  // no id left
            LONG fresh = next_;
            __atomic_store_n(&next_, fresh + 1, __ATOMIC_RELAXED);
            IUnknown* identity = key.get();
            objects_.Add(Entry{.identity = identity, .object = std::move(key), .id = fresh});
            *id = fresh;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    STDMETHODIMP GetObjectById(LONG id, IUnknown** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Every id recorded is below next_ (INT32_MAX aside): a load asks for each new id before
        // it records it, and is answered without the lock. (next_ changes under the lock,
        // atomically.)
        if (id > 0 && id < INT32_MAX && id >= __atomic_load_n(&next_, __ATOMIC_RELAXED)) return S_FALSE;
        std::lock_guard<ShortLock> lock(mutex_);
        if (const Entry* e = objects_.Find(id)) {
            *object = e->object.get();
            (*object)->AddRef();
            return S_OK;
        }
        return S_FALSE;
    }

    STDMETHODIMP SetObjectById(LONG id, ISPersistXml* object) override {
        if (id <= 0) return E_INVALIDARG;
        if (!object) return RemoveObjectById(id);
        try {
            IUnknown* identity = identity_of(object).get();  // held through the object from here on
            if (!identity) return E_NOINTERFACE;
            Entry entry{.identity = identity, .object = Ref<IUnknown>(object), .id = id};
            Entry replacedId, replacedObject;  // the replaced records, released after the lock
            std::lock_guard<ShortLock> lock(mutex_);
            SetLocked(std::move(entry), &replacedId, &replacedObject);
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    STDMETHODIMP GetObjectCount(LONG* count) override {
        if (!count) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        *count = LONG(objects_.Size());
        return S_OK;
    }

    STDMETHODIMP ClearObjects() override {
        Objects objects;
        std::lock_guard<ShortLock> lock(mutex_);
        for (Content& c : contents_) c.Own();
        objects.swap(objects_);
        return S_OK;
    }

    STDMETHODIMP RemoveObjectById(LONG id) override {
        Entry removed;
        std::lock_guard<ShortLock> lock(mutex_);
        HandOver(id);
        return objects_.Remove(id, &removed) ? S_OK : S_FALSE;
    }

    STDMETHODIMP GetNextObjectId(LONG* id) override {
        if (!id) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        *id = next_;
        return S_OK;
    }

    STDMETHODIMP GetDocument(IUnknown** document) override {
        if (!document) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        *document = document_.get();
        if (!*document) return S_FALSE;
        (*document)->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetDocument(IUnknown* document) override {
        Ref<IUnknown> fresh(document);
        std::lock_guard<ShortLock> lock(mutex_);
        std::swap(document_, fresh);
        return S_OK;
    }

    STDMETHODIMP GetBaseUri(BSTR* uri) override { return get_text(baseUri_, uri); }
    STDMETHODIMP SetBaseUri(BSTR uri) override { return set_text(baseUri_, uri); }
    STDMETHODIMP GetEncoding(BSTR* encoding) override { return get_text(encoding_, encoding); }
    STDMETHODIMP SetEncoding(BSTR encoding) override { return set_text(encoding_, encoding); }

    STDMETHODIMP GetLocale(ULONG* lcid) override { return get_value(lcid_, lcid); }
    STDMETHODIMP SetLocale(ULONG lcid) override { return set_value(lcid_, lcid); }

    // Asked several times for every object a save writes: a word read alone needs no lock.
    STDMETHODIMP GetFlags(ULONG* flags) override {
        if (!flags) return E_POINTER;
        *flags = flags_.load(std::memory_order_acquire);
        return S_OK;
    }
    STDMETHODIMP SetFlags(ULONG flags) override {
        flags_.store(flags, std::memory_order_release);
        return S_OK;
    }

    STDMETHODIMP SetObjectFactory(PersistObjectFactory* factory) override {
        Ref<PersistObjectFactory> fresh(factory);
        std::lock_guard<ShortLock> lock(mutex_);
        std::swap(factory_, fresh);
        return S_OK;
    }
    STDMETHODIMP GetObjectFactory(PersistObjectFactory** factory) override {
        if (!factory) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        *factory = factory_.get();
        if (!*factory) return S_FALSE;
        (*factory)->AddRef();
        return S_OK;
    }

    STDMETHODIMP GetContentId(IUnknown* object, LONG* id) override {
        if (!id) return E_POINTER;
        *id = 0;
        if (!object) return S_FALSE;
        std::vector<Content> contents;
        Ref<IUnknown> key;
        try {
            key = identity_of(object);
            std::lock_guard<ShortLock> lock(mutex_);
            for (const Content& c : contents_)
                if (c.identity == key.get()) {
                    *id = c.id;
                    return S_OK;
                }
            contents = contents_;  // compared outside the lock: IsSameContent calls into objects
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The content references are asked for here, where they are used, not by every load's
        // RegisterContent; what was asked is kept for the next call.
        size_t asked = 0;
        HRESULT result = S_FALSE;
        for (Content& c : contents) {
            if (!c.asked) {
                ISPersistXmlContentReference* reference = nullptr;
                if (SUCCEEDED(c.object->QueryInterface(IID_ISPersistXmlContentReference,
                                                             reinterpret_cast<void**>(&reference))) &&
                    reference)
                    *c.reference.put() = reference;
                c.asked = true;
            }
            ++asked;
            if (!c.reference.get()) continue;
            VARIANT_BOOL same = VARIANT_FALSE;
            if (c.reference.get()->IsSameContent(object, &same) == S_OK && same) {
                *id = c.id;
                result = S_OK;
                break;
            }
        }
        std::lock_guard<ShortLock> lock(mutex_);
        for (size_t i = 0; i < asked && i < contents_.size(); ++i) {
            Content& held = contents_[i];
            if (!held.asked && held.object == contents[i].object) {
                std::swap(held.reference, contents[i].reference);  // the old one goes with the copy
                held.asked = true;
            }
        }
        return result;
    }

    STDMETHODIMP GetObjectByContentId(LONG id, IUnknown** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        std::lock_guard<ShortLock> lock(mutex_);
        const uint32_t* found = contentIndex_.Find(id);
        if (!found) return S_FALSE;
        *object = contents_[*found].object;
        (*object)->AddRef();
        return S_OK;
    }

    STDMETHODIMP RegisterContent(LONG id, IUnknown* object) override {
        if (id <= 0 || !object) return E_INVALIDARG;
        try {
            Content content;
            content.id = id;
            content.object = object;
            Content replaced;  // released after the lock
            std::unique_lock<ShortLock> lock(mutex_);
            // A load records the object under its id just before: its identity is known, and
            // the record shares the entry's reference.
            if (const Entry* e = objects_.Find(id); e && e->object.get() == object) {
                content.identity = e->identity;
            } else {
                lock.unlock();
                content.Own();
                content.identity = identity_of(object).get();  // held through content.object
                if (!content.identity) return E_NOINTERFACE;
                lock.lock();
                // An entry of the same object recorded meanwhile changes nothing: the record
                // holds its own reference.
            }
            RegisterLocked(std::move(content), &replaced);
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // As SetObjectById and RegisterContent one after the other, under one lock.
    HRESULT STDMETHODCALLTYPE RecordLoaded(PersistenceContext* context, LONG id, ISPersistXml* object,
                                           IUnknown* identity) noexcept override {
        if (context != static_cast<PersistenceContext*>(this)) return S_FALSE;
        if (id <= 0 || !object) return E_INVALIDARG;
        if (!identity) return E_NOINTERFACE;
        HRESULT hr = S_OK;
        // The replaced records are released after the lock.
        Entry replacedId, replacedObject;
        Content replaced;
        std::unique_lock<ShortLock> lock(mutex_, std::defer_lock);
        bool recorded = false;
        try {
            Entry entry{.identity = identity, .object = Ref<IUnknown>(object), .id = id};
            lock.lock();
            SetLocked(std::move(entry), &replacedId, &replacedObject);
            recorded = true;
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        try {
            Content content;
            content.id = id;
            content.identity = identity;
            content.object = object;
            if (!recorded) content.Own();  // no entry to share a reference with
            if (!lock.owns_lock()) lock.lock();
            RegisterLocked(std::move(content), &replaced);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        return hr;
    }

    // Asked for every object a load reads: the pointer alone tells, without the lock (it is
    // changed under the lock, atomically).
    bool STDMETHODCALLTYPE HasVersion() noexcept override {
        return __atomic_load_n(&version_, __ATOMIC_ACQUIRE) != nullptr;
    }
    STDMETHODIMP GetVersion(BSTR* version) override {
        if (!version) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        HRESULT hr = copy_string(version_, version);
        if (FAILED(hr)) return hr;
        return *version ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetVersion(BSTR version) override {
        BSTR fresh = nullptr;
        if (version && *version) {
            // A save sets the version it writes for every object: the text held already stays,
            // found without the lock where it is short.
            const UINT n = SysStringLen(version);
            if (holds_version(version, n)) return S_OK;
            {
                std::lock_guard<ShortLock> lock(mutex_);
                if (version_ && SysStringLen(version_) == n && std::wmemcmp(version_, version, n) == 0) return S_OK;
            }
            HRESULT hr = copy_string(version, &fresh);
            if (FAILED(hr)) return hr;
        }
        std::lock_guard<ShortLock> lock(mutex_);
        fresh = __atomic_exchange_n(&version_, fresh, __ATOMIC_ACQ_REL);
        note_version(version_);
        SysFreeString(fresh);
        return S_OK;
    }

private:
    // The identities are those of the objects held beside them, so they need no reference of
    // their own.
    struct Entry {
        IUnknown* identity = nullptr;
        Ref<IUnknown> object;  // as recorded (an ISPersistXml for a loaded one)
        LONG id = 0;
    };
    // A content record recorded beside the entry of its id for the same object shares that
    // entry's reference (a load records thousands of both); the entry hands it over when it goes
    // (HandOver). A copy holds a reference of its own.
    // The pointers first, then the small fields: a load keeps one of these for every object.
    struct Content {
        IUnknown* identity = nullptr;
        IUnknown* object = nullptr;
        Ref<ISPersistXmlContentReference> reference;  // empty for objects without one
        LONG id = 0;
        bool owned = false;  // whether it holds a reference to object
        bool asked = false;  // whether reference was asked for yet

        Content() noexcept = default;
        Content(const Content& o) noexcept
            : identity(o.identity), object(o.object), reference(o.reference), id(o.id), asked(o.asked) {
            Own();
        }
        Content(Content&& o) noexcept
            : identity(o.identity), object(std::exchange(o.object, nullptr)), reference(std::move(o.reference)),
              id(o.id), owned(std::exchange(o.owned, false)), asked(o.asked) {}
        Content& operator=(Content o) noexcept {
            std::swap(id, o.id);
            std::swap(identity, o.identity);
            std::swap(object, o.object);
            std::swap(owned, o.owned);
            std::swap(reference, o.reference);
            std::swap(asked, o.asked);
            return *this;
        }
        ~Content() {
            if (owned) object->Release();
        }
        void Own() noexcept {
            if (owned || !object) return;
            object->AddRef();
            owned = true;
        }
    };
    // Values by object id: ids are handed out one after the other, so most live at their own
    // index in pages of slots, made on first use and never moved (the table grows without moving
    // what it holds); an id far beyond those (set by a caller) goes to a hash table instead.
    template <class T>
    class IdTable {
    public:
        size_t Size() const { return count_; }
        T* Find(LONG id) {
            if (Slot* s = DenseSlot(id); s && s->used) return &s->value;
            if (sparse_.empty()) return nullptr;
            auto it = sparse_.find(id);
            return it == sparse_.end() ? nullptr : &it->second;
        }
        const T* Find(LONG id) const { return const_cast<IdTable*>(this)->Find(id); }
        // The id must not be present.
        void Add(LONG id, T value) {
            const size_t page = size_t(id) / kPageSize;
            if (id > 0 && page < pages_.size() + kDenseReach / kPageSize) {
                if (page >= pages_.size()) pages_.resize(page + 1);
                if (!pages_[page]) pages_[page] = std::make_unique<Page>();
                (*pages_[page])[size_t(id) % kPageSize] = Slot{std::move(value), true};
            } else {
                sparse_.emplace(id, std::move(value));
            }
            ++count_;
        }
        bool Remove(LONG id, T* removed) {
            if (Slot* s = DenseSlot(id); s && s->used) {
                *removed = std::exchange(*s, Slot{}).value;
            } else {
                if (sparse_.empty()) return false;
                auto it = sparse_.find(id);
                if (it == sparse_.end()) return false;
                *removed = std::move(it->second);
                sparse_.erase(it);
            }
            --count_;
            return true;
        }
        void clear() {
            pages_.clear();
            sparse_.clear();
            count_ = 0;
        }
        void swap(IdTable& o) noexcept {
            pages_.swap(o.pages_);
            sparse_.swap(o.sparse_);
            std::swap(count_, o.count_);
        }

    private:
        static constexpr size_t kPageSize = 64;
        static constexpr size_t kDenseReach = 4096;
        // The flag may stand in the value's padding: a load keeps a slot for every object.
        struct Slot {
            [[no_unique_address]] T value{};
            bool used = false;
        };
        using Page = std::array<Slot, kPageSize>;

        Slot* DenseSlot(LONG id) {
            if (id <= 0) return nullptr;
            const size_t page = size_t(id) / kPageSize;
            if (page >= pages_.size() || !pages_[page]) return nullptr;
            return &(*pages_[page])[size_t(id) % kPageSize];
        }

        std::vector<std::unique_ptr<Page>> pages_;
        std::unordered_map<LONG, T> sparse_;
        size_t count_ = 0;
    };

    // The numbered and recorded objects, found by id and by identity alike: a save or load asks
    // for each of its objects, so a search through all of them would grow with the square.
    class Objects {
    public:
        size_t Size() const { return byId_.Size(); }
        const Entry* Find(LONG id) const { return byId_.Find(id); }
        LONG IdOf(IUnknown* identity) const {
            const LONG* id = idOf_.find(identity);
            return id ? *id : 0;
        }
        // The id and the identity are not recorded yet.
        void Add(Entry entry) {
            IUnknown* identity = entry.identity;
            const LONG id = entry.id;
            idOf_.insert(identity, id);
            try {
                byId_.Add(id, std::move(entry));
            } catch (...) {
                idOf_.erase(identity);
                throw;
            }
        }
        bool Remove(LONG id, Entry* removed) {
            if (!byId_.Remove(id, removed)) return false;
            idOf_.erase(removed->identity);
            return true;
        }
        void swap(Objects& o) noexcept {
            byId_.swap(o.byId_);
            idOf_.swap(o.idOf_);
        }

    private:
        IdTable<Entry> byId_;
        platform::internal::PointerTable<IUnknown*, LONG> idOf_;
    };

    // One id per object and one object per id: the newest record wins both ways.
    void SetLocked(Entry entry, Entry* replacedId, Entry* replacedObject) {
        const LONG id = entry.id;
        if (id < next_ || id == INT32_MAX) {  // every other id recorded is below next_
            HandOver(id);
            objects_.Remove(id, replacedId);
        }
        if (LONG other = objects_.IdOf(entry.identity)) {
            HandOver(other);
            objects_.Remove(other, replacedObject);
        }
        objects_.Add(std::move(entry));
        if (id >= next_) __atomic_store_n(&next_, id == INT32_MAX ? INT32_MAX : id + 1, __ATOMIC_RELAXED);
    }

    // Before the entry of id goes: a content record sharing its reference takes one of its own.
    void HandOver(LONG id) {
        if (uint32_t* at = contentIndex_.Find(id)) contents_[*at].Own();
    }

    void RegisterLocked(Content content, Content* replaced) {
        const LONG id = content.id;
        if (uint32_t* found = contentIndex_.Find(id)) {
            *replaced = std::exchange(contents_[*found], std::move(content));
            return;
        }
        if (contents_.capacity() == contents_.size()) contents_.reserve(std::max<size_t>(256, contents_.size() * 2));
        if (contents_.size() >= UINT32_MAX) throw std::bad_alloc();  // positions are kept in 32 bits
        contentIndex_.Add(id, uint32_t(contents_.size()));
        try {
            contents_.push_back(std::move(content));
        } catch (...) {
            uint32_t ignored;
            contentIndex_.Remove(id, &ignored);
            throw;
        }
    }

    ~Context() {
        SysFreeString(version_);
        SysFreeString(baseUri_);
        SysFreeString(encoding_);
    }

    // A copy of a short version held, read without the lock as a sequence lock reads: changed
    // under the lock, between two steps of versionSeq_ (odd while it changes).
    static constexpr uint32_t kShortVersion = 16, kNoShortVersion = ~0u;
    bool holds_version(const wchar_t* v, UINT n) const {
        if (n > kShortVersion) return false;
        const uint32_t seq = versionSeq_.load(std::memory_order_acquire);
        if ((seq & 1) || versionSize_.load(std::memory_order_relaxed) != n) return false;
        for (UINT i = 0; i < n; ++i)
            if (versionShort_[i].load(std::memory_order_relaxed) != v[i]) return false;
        std::atomic_thread_fence(std::memory_order_acquire);
        return versionSeq_.load(std::memory_order_relaxed) == seq;
    }
    // Under the lock, after version_ changed to v.
    void note_version(BSTR v) {
        const uint32_t seq = versionSeq_.load(std::memory_order_relaxed);
        versionSeq_.store(seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        const UINT n = v ? SysStringLen(v) : 0;
        const bool fits = v && n <= kShortVersion;
        versionSize_.store(fits ? n : kNoShortVersion, std::memory_order_relaxed);
        for (UINT i = 0; fits && i < n; ++i) versionShort_[i].store(v[i], std::memory_order_relaxed);
        versionSeq_.store(seq + 2, std::memory_order_release);
    }

    HRESULT get_value(const ULONG& held, ULONG* out) {
        if (!out) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        *out = held;
        return S_OK;
    }
    HRESULT set_value(ULONG& held, ULONG value) {
        std::lock_guard<ShortLock> lock(mutex_);
        held = value;
        return S_OK;
    }
    HRESULT get_text(BSTR& held, BSTR* out) {
        if (!out) return E_POINTER;
        std::lock_guard<ShortLock> lock(mutex_);
        HRESULT hr = copy_string(held, out);
        if (FAILED(hr)) return hr;
        return *out ? S_OK : S_FALSE;
    }
    HRESULT set_text(BSTR& held, BSTR text) {
        BSTR fresh = nullptr;
        HRESULT hr = copy_string(text, &fresh);
        if (FAILED(hr)) return hr;
        std::lock_guard<ShortLock> lock(mutex_);
        std::swap(held, fresh);
        SysFreeString(fresh);
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    ShortLock mutex_;
    std::atomic<ULONG> flags_;
    Ref<PersistObjectFactory> factory_;
    Objects objects_;
    std::vector<Content> contents_;
    IdTable<uint32_t> contentIndex_;  // the position of each id's content
    LONG next_ = 1;  // above every id recorded (but INT32_MAX)
    BSTR version_ = nullptr;
    std::atomic<uint32_t> versionSeq_{0};
    std::atomic<uint32_t> versionSize_{kNoShortVersion};
    std::atomic<wchar_t> versionShort_[kShortVersion] = {};
    BSTR baseUri_ = nullptr;
    BSTR encoding_ = nullptr;
    ULONG lcid_ = 0;
    Ref<IUnknown> document_;
};

}  // namespace

STDAPI CreatePersistenceContext(ULONG flags, PersistObjectFactory* factory, PersistenceContext** context) {
    if (!context) return E_POINTER;
    *context = new (std::nothrow) Context(flags, factory);
    return *context ? S_OK : E_OUTOFMEMORY;
}
