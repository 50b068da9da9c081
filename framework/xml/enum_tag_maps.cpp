/*
 * Builds the whole set of tag maps as one heap object behind an atomic pointer, on the first call
 * that needs a map. Instance() and ForEachXmlTagMap() reach it through Maps(), and so does
 * InitializeXmlTagMaps(), which merely forces the build early. Each map's constructor sets its
 * defaults and then fills itself from a constant table. TerminateXmlTagMaps() takes the same lock
 * as the build and resets the pointer, so the next access starts over.
 */
#include "enum_tag_maps.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <new>

namespace _xml_util {

namespace {

// All maps as members, so that their build and teardown order is the order of the list.
struct XmlTagMapSet {
#define TABULON_XML_TAG_MAP_MEMBER(Name, defaultValue, defaultTag) Name Name##_{defaultValue, defaultTag};
    TABULON_XML_TAG_MAPS(TABULON_XML_TAG_MAP_MEMBER)
#undef TABULON_XML_TAG_MAP_MEMBER
};

std::atomic<XmlTagMapSet*> g_maps{nullptr};

// A function-local static is constructed on the first call, so the lock is ready even when a
// static object of another translation unit asks for a map.
std::mutex& BuildLock() {
    static std::mutex lock;
    return lock;
}

XmlTagMapSet& Maps() {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees fully built maps, without taking the lock.
    if (XmlTagMapSet* maps = g_maps.load(std::memory_order_acquire)) return *maps;
    std::lock_guard<std::mutex> guard(BuildLock());
    // Looked at again because another thread may have built the set while this one waited; relaxed
    // is enough, as the mutex already orders the two.
    XmlTagMapSet* maps = g_maps.load(std::memory_order_relaxed);
    if (!maps) {
        // If this throws, the pointer is still null and the guard unlocks, so a later call can try
        // again. The map constructors must not call Instance(), since the mutex is not recursive.
        maps = new XmlTagMapSet;
        g_maps.store(maps, std::memory_order_release);
    }
    return *maps;
}

}  // namespace

bool InitializeXmlTagMaps() noexcept {
    try {
        Maps();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TerminateXmlTagMaps() noexcept {
    std::lock_guard<std::mutex> guard(BuildLock());
    // The pointer is cleared before the destructors run, and deleting null does nothing, so a
    // repeated call is harmless.
    delete g_maps.exchange(nullptr, std::memory_order_acq_rel);
}

void ForEachXmlTagMap(void (*visit)(const char* name, const CEnumXmlTag& map, void* context),
                      void* context) {
    XmlTagMapSet& maps = Maps();
#define TABULON_VISIT_XML_TAG_MAP(Name, defaultValue, defaultTag) visit(#Name, maps.Name##_, context);
    TABULON_XML_TAG_MAPS(TABULON_VISIT_XML_TAG_MAP)
#undef TABULON_VISIT_XML_TAG_MAP
}

// Each map adds the pairs that its enum's constants give (none for a map whose enum is not
// described yet).
#define TABULON_XML_TAG_PAIR(value, tag) {value, tag},
#define TABULON_DEFINE_XML_TAG_MAP(Name, defaultValue, defaultTag)                                  \
    Name::Name(LONG defaultValueOfMap, const wchar_t* defaultTagOfMap) {                            \
        SetDefaults(defaultValueOfMap, defaultTagOfMap);                                            \
        Fill();                                                                                     \
    }                                                                                               \
    const Name& Name::Instance() { return Maps().Name##_; }                                         \
    void Name::Fill() {                                                                             \
        static constexpr std::initializer_list<Pair> kPairs = {                                     \
            TABULON_XML_TAG_PAIRS_##Name(TABULON_XML_TAG_PAIR)};                                    \
        AddPairs(kPairs.begin(), kPairs.size());                                                    \
    }
TABULON_XML_TAG_MAPS(TABULON_DEFINE_XML_TAG_MAP)
#undef TABULON_DEFINE_XML_TAG_MAP
#undef TABULON_XML_TAG_PAIR

}  // namespace _xml_util
