// A private helper of the platform and the code around it: values by pointer, open addressing
// with linear probing, for tables that a walk or a load asks once or more per object, where a
// node allocation per entry would cost more than the rest of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::internal {

// K is a pointer type; a null key is never stored.
template <class K, class V>
class PointerTable {
public:
    // The value of key, or NULL.
    const V* find(K key) const {
        if (!count_) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.key == key) return &s.value;
            if (!s.key) return nullptr;
        }
    }
    V* find(K key) { return const_cast<V*>(static_cast<const PointerTable*>(this)->find(key)); }
    bool contains(K key) const { return find(key) != nullptr; }
    // The key must not be present; throws std::bad_alloc when the table cannot grow.
    void insert(K key, V value) {
        if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        size_t i = home(key);
        while (slots_[i].key) i = (i + 1) & mask();
        slots_[i] = Slot{key, std::move(value)};
        ++count_;
    }
    // Sets the value of key, present or not.
    void set(K key, V value) {
        if (V* known = find(key)) *known = std::move(value);
        else insert(key, std::move(value));
    }
    void erase(K key) {
        if (!count_) return;
        size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return;
            i = (i + 1) & mask();
        }
        // Close the gap: move up every later entry of the run whose home is not between the gap and it.
        for (size_t j = (i + 1) & mask(); slots_[j].key; j = (j + 1) & mask()) {
            const size_t h = home(slots_[j].key);
            if (((j - h) & mask()) >= ((j - i) & mask())) {
                slots_[i] = std::move(slots_[j]);
                i = j;
            }
        }
        slots_[i] = Slot{};
        if (--count_ == 0) release_if_big();
    }
    void clear() {
        if (!count_) return;
        count_ = 0;
        if (release_if_big()) return;
        for (Slot& s : slots_) s = Slot{};
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    template <class F>
    void for_each_key(F f) const {
        for (const Slot& s : slots_)
            if (s.key) f(s.key);
    }
    void swap(PointerTable& o) noexcept {
        slots_.swap(o.slots_);
        std::swap(count_, o.count_);
        std::swap(shift_, o.shift_);
    }

private:
    struct Slot {
        K key{};
        V value{};
    };
    size_t mask() const { return slots_.size() - 1; }
    size_t home(K key) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        unsigned bits = 0;
        while ((size_t(1) << bits) < capacity) ++bits;
        shift_ = 64 - bits;
        for (Slot& s : old) {
            if (!s.key) continue;
            size_t i = home(s.key);
            while (slots_[i].key) i = (i + 1) & mask();
            slots_[i] = std::move(s);
        }
    }
    // A long walk or a big load is over: its memory goes back.
    bool release_if_big() {
        if (slots_.size() <= 1024) return false;
        std::vector<Slot>().swap(slots_);
        shift_ = 64;
        return true;
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    unsigned shift_ = 64;
};

}  // namespace platform::internal
