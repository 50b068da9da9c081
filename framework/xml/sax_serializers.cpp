/*
 * Carries out the non-template side of the codecs behind CSAXSerializer: members go out through an
 * XmlWriter, and values a reader delivers are checked by kind and copied in. Scalars take one call
 * each way. A map write parses its entry name into SAXPathNames, then brackets the pairs between
 * BeginWrite and EndWrite. Map pairs and area kinds are read in two deliveries, the first waiting
 * in the auxiliary string until the second completes it. Parsed entry names are cached per thread,
 * while the area kind strings sit in one table shared by the threads. Codec failures are raised
 * through RaiseError as _com_error; DeclareAreaKindNamespace returns its code instead.
 */
#include "sax_serializers.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <new>
#include <string>

#include "area_kind.h"
#include "xml_names.h"

namespace _sax_util {

// Throws _com_error and does not come back, which the [[noreturn]] declaration relies on. Callers
// therefore need no return after it, as in EnumTags::ValueToTag.
void RaiseError(HRESULT hr) { _com_issue_error(hr); }

XmlWriter* RequireWriter(XmlWriter* writer) {
    if (!writer) RaiseError(E_INVALIDARG);
    return writer;
}

namespace {

// A copy of a delivered string with its full length; NULL stays NULL.
// A deep copy for a vector or map; E_FAIL when it cannot be made.
::ATL::CComVariant CopyVariantForStore(const void* value) {
    ::ATL::CComVariant copy;
    // The VARIANT's own failure code is dropped for E_FAIL here, whereas Variant::Set passes on
    // the code it gets.
    if (FAILED(VariantCopy(&copy, static_cast<const VARIANT*>(value)))) RaiseError(E_FAIL);
    return copy;
}

// Throws std::bad_alloc instead of raising, because the callers want different codes:
// String::SetString turns it into E_OUTOFMEMORY, SetPendingKey and the vector and map stores into
// E_FAIL.
BSTR CopyDelivered(const void* value) {
    BSTR text = static_cast<BSTR>(const_cast<void*>(value));
    if (!text) return nullptr;
    // SysStringLen reads the length stored in front of the text, so value must be a real BSTR and
    // not a plain wide string. Embedded NULs survive the copy for the same reason.
    BSTR copy = SysAllocStringLen(text, SysStringLen(text));
    if (!copy) throw std::bad_alloc();
    return copy;
}

}  // namespace

void CSAXElementSerializer::Reset(const wchar_t*, void*, ULONG, void*) const {}
void CSAXElementSerializer::Reserved() const {}
// The serializer template does not override this, and its kTraits announces SAXEndsNothing on that
// ground. A body with an effect here would contradict what element maps are told.
void CSAXElementSerializer::EndElement(const wchar_t*, const wchar_t*, void*, ULONG, void*) const {}

// ---------------------------------------------------------------- scalars

namespace codecs {

void Double::Write(const wchar_t* entryName, const double& m, XmlWriter* writer, PersistenceContext* context,
                   const void*) {
    Check(RequireWriter(writer)->WriteDouble(entryName, m, context, 0));
}

void Double::Set(double& m, const void* value, ValueKind kind, const void*) {
    Require(kind == ValueKindDouble && value);
    std::memcpy(&m, value, sizeof(double));
}

void Bool::Write(const wchar_t* entryName, const void* member, ULONG size, XmlWriter* writer,
                 PersistenceContext* context, const void*) {
    bool set;
    // SizeOk has let through only sizes 1 and 4, so the other branch may copy four bytes without a
    // further test.
    if (size == 1) {
        BYTE b;
        std::memcpy(&b, member, 1);
        set = b != 0;
    } else {
        int32_t i;
        std::memcpy(&i, member, 4);
        set = i != 0;
    }
    Check(RequireWriter(writer)->WriteBool(entryName, set ? VARIANT_TRUE : VARIANT_FALSE, context, 0));
}

void Bool::Set(void* member, ULONG size, const void* value, ValueKind kind, const void*) {
    Require(kind == ValueKindBool && value);
    BYTE b;
    std::memcpy(&b, value, 1);
    if (size == 1) {
        std::memcpy(member, &b, 1);
    } else {
        // All four bytes are replaced, not just the lowest: a member holding 0x100 that receives 0
        // becomes 0, where a one-byte store would leave 0x100, which Write takes as true.
        const int32_t widened = b;
        std::memcpy(member, &widened, 4);
    }
}

void VariantBool::Write(const wchar_t* entryName, const VARIANT_BOOL& m, XmlWriter* writer,
                        PersistenceContext* context, const void*) {
    Check(RequireWriter(writer)->WriteBool(entryName, m ? VARIANT_TRUE : VARIANT_FALSE, context, 0));
}

void VariantBool::Set(VARIANT_BOOL& m, const void* value, ValueKind kind, const void*) {
    Require(kind == ValueKindBool && value);
    BYTE b;
    std::memcpy(&b, value, 1);
    // VARIANT_TRUE is -1, so the delivered byte 1 must be translated and cannot simply be widened.
    m = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void Variant::Write(const wchar_t* entryName, const VARIANT& m, XmlWriter* writer, PersistenceContext* context,
                    const void*) {
    Check(RequireWriter(writer)->WriteVariant(entryName, m, context, 0));
}

void Variant::Set(VARIANT& target, const void* value, ValueKind kind, const void*) {
    // An object is accepted although StartElement answers ValueKindVariant for the element. The
    // two kinds treat NULL differently: a NULL VARIANT address raises, while a NULL object empties
    // the member.
    Require(kind == ValueKindVariant || kind == ValueKindObject);
    if (kind == ValueKindVariant) {
        Require(value != nullptr);
        const VARIANT* source = static_cast<const VARIANT*>(value);
        if (source == &target) return;
        HRESULT hr = VariantCopy(&target, source);
        if (FAILED(hr)) RaiseError(hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : hr);
        return;
    }
    // The old content has to be released before vt and punkVal are overwritten by hand, or its
    // string or reference would leak. With a NULL object the member stays at the VT_EMPTY this
    // leaves behind.
    Check(VariantClear(&target));
    if (IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value))) {
        // This is the reference the VARIANT itself owns; clearing the VARIANT later releases it.
        object->AddRef();
        target.vt = VT_UNKNOWN;
        target.punkVal = object;
    }
}

template <bool Encrypted>
void String<Encrypted>::SetString(::ATL::CComBSTR& target, const void* value, ValueKind kind) {
    // Holds for the encrypted variant too: its elements are announced as ValueKindEncryptedString,
    // yet the text must be delivered as ValueKindString.
    Require(kind == ValueKindString);
    if (value == target.m_str) return;
    BSTR copy = nullptr;
    try {
        copy = CopyDelivered(value);
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
    // Attach frees the old string and takes over the copy. It comes after the allocation so that a
    // failed copy leaves the member with its previous text.
    target.Attach(copy);
}
// SetString is defined here and not in the header, so both variants must be instantiated here for
// other translation units to link.
template struct String<false>;
template struct String<true>;

// ---------------------------------------------------------------- enums

BSTR EnumTags::ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value) {
    try {
        return map->ValueToTag(value);
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
}

LONG EnumTags::TagToValue(const _xml_util::CEnumXmlTag* map, const wchar_t* text, LONG fallback) {
    return map->TagToValue(text, fallback);
}

BSTR FlagTags::ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value) {
    try {
        return map->FlagsToTagList(value);
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
}

LONG FlagTags::TagToValue(const _xml_util::CEnumXmlTag* map, const wchar_t* text, LONG fallback) {
    try {
        return map->TagListToFlags(text, fallback);
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
}

}  // namespace codecs

// ---------------------------------------------------------------- vectors

namespace codecs {

void BstrItems::WriteItem(XmlWriter* writer, const wchar_t* itemName, const Item& item, PersistenceContext* context) {
    Check(writer->WriteStringEx(itemName, item.m_str, VARIANT_TRUE, context, 0));
}

void BstrItems::Append(std::vector<Item>& vector, const void* value, ValueKind, const void*) {
    Item item;
    // The item owns the copy before the vector grows, so the string is freed if push_back throws.
    // A NULL string still appends an item.
    item.Attach(CopyDelivered(value));
    vector.push_back(std::move(item));
}

void VariantItems::WriteItem(XmlWriter* writer, const wchar_t* itemName, const Item& item,
                             PersistenceContext* context) {
    Check(writer->WriteVariant(itemName, item, context, 0));
}

void VariantItems::Append(std::vector<Item>& vector, const void* value, ValueKind kind, const void*) {
    if (kind == ValueKindVariant) {
        Require(value != nullptr);
        vector.push_back(CopyVariantForStore(value));
        return;
    }
    IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
    if (!object) return;
    Item item;
    // The added reference belongs to item once vt is set. If push_back throws, item's destructor
    // gives it back.
    object->AddRef();
    item.vt = VT_UNKNOWN;
    item.punkVal = object;
    vector.push_back(std::move(item));
}

}  // namespace codecs

// ---------------------------------------------------------------- string-keyed maps

bool SAXBstrLess::operator()(const ::ATL::CComBSTR& a, const ::ATL::CComBSTR& b) const noexcept {
    // VarBstrCmp answers with a code, not a sign: VARCMP_LT is 0, VARCMP_EQ 1 and VARCMP_GT 2.
    // Using the result as a truth value would turn the order round, so it is compared explicitly;
    // a failure code counts as not less.
    return VarBstrCmp(a.m_str, b.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}

namespace {

// A keyed entry's key and value element paths, kept for the entry names last asked about on
// this thread: a map's items ask for the same entry name element after element. The copies are
// fixed buffers (longer names are parsed each time), so that the thread's cache is trivially
// destructible and holds no module in memory.
struct KeyedPaths {
    bool valid;
    wchar_t entry[64];  // the entry name they were parsed from
    wchar_t key[96];    // empty when there is none
    wchar_t value[96];
};

template <size_t N>
bool CopyInto(wchar_t (&to)[N], const std::wstring& from) {
    // One place is kept for the NUL, which the copy below includes: a buffer of 96 takes at most
    // 95 characters.
    if (from.size() >= N) return false;
    std::copy(from.c_str(), from.c_str() + from.size() + 1, to);
    return true;
}

bool SameText(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) ++a, ++b;
    // The loop ends at the first difference or at the end of a, so equality here means that both
    // texts ended together. "Item" against "Items" stops at NUL and 's' and gives false.
    return *a == *b;
}

ValueKind KindOfPath(const wchar_t* key, const wchar_t* value, const wchar_t* elementName, ValueKind keyKind,
                     ValueKind valueKind) {
    // An empty text stands for a missing part and must not match, not even an empty element name.
    // The key is tested first, so it wins if both paths are the same.
    if (*key && SameText(key, elementName)) return keyKind;
    if (*value && SameText(value, elementName)) return valueKind;
    return ValueKindNone;
}

}  // namespace

namespace {

// The names of entry paths parsed on this thread, for writes: each vector and map writes under
// the same few entry names again and again. Fixed buffers as KeyedPaths.
struct ParsedPath {
    bool valid;
    bool keyed;  // parsed as a keyed item path, else split as a container path
    wchar_t entry[64];
    wchar_t names[4][64];  // container, item, key, value
};

// Checks no bounds: the caller must know that the text and its NUL fit. Load establishes this with
// its fits test before it copies anything.
template <size_t N>
void CopyText(wchar_t (&to)[N], const wchar_t* from) {
    size_t i = 0;
    while ((to[i] = from[i]) != 0) ++i;
}

}  // namespace

// The result can be ignored, since Load returns false only when a keyed path does not parse.
void SAXPathNames::SplitContainerPath(const wchar_t* entryName) { Load(entryName, false); }

bool SAXPathNames::ParseKeyedPath(const wchar_t* entryName) { return Load(entryName, true); }

// Looks the name up in this thread's cache, and otherwise parses it. Short results are copied both
// into this object and into a cache slot; longer ones stay in long_ and are parsed anew next time.
// A keyed name that fails to parse leaves the accessors as they were and is not cached.
bool SAXPathNames::Load(const wchar_t* entryName, bool keyed) {
    static thread_local ParsedPath cache[8]{};
    // next picks the slot to overwrite, in rotation, so a ninth distinct path replaces the first.
    // last is where the search begins; it moves on a hit, not when a slot is filled.
    static thread_local unsigned next = 0, last = 0;
    if (entryName) {
        // From the path found last: a vector's items and a map's pairs ask for it again.
        for (unsigned k = 0; k < std::size(cache); ++k) {
            // Visits the eight slots once each, wrapping round: with last at 6 the order is 6, 7,
            // 0 and on to 5.
            const unsigned at = (last + k) % std::size(cache);
            const ParsedPath& c = cache[at];
            // The way of parsing is part of the lookup, because the same entry name gives
            // different parts as a container path and as a keyed path.
            if (!c.valid || c.keyed != keyed || !SameText(c.entry, entryName)) continue;
            last = at;
            for (size_t i = 0; i < 4; ++i) {
                CopyText(names_[i], c.names[i]);
                at_[i] = names_[i];
            }
            return true;
        }
    }
    SAXElementPath path;
    if (keyed) {
        if (!ParseElementPath(entryName, &path)) return false;
    } else {
        ::SplitContainerPath(entryName, &path.container, &path.item);
    }
    const std::wstring* parts[4] = {&path.container, &path.item, &path.key, &path.value};
    bool fits = entryName && std::wcslen(entryName) < std::size(cache[0].entry);
    // kRoom guards two sets of buffers, names_ here and names in ParsedPath. Both hold 64
    // characters, and changing one size alone would let CopyText overrun the smaller.
    for (size_t i = 0; i < 4; ++i) fits = fits && parts[i]->size() < kRoom;
    if (!fits) {
        // The move must come before the pointers are taken: a short string keeps its characters
        // inside the object, so pointers into path would not be valid for long_. One oversized
        // part, or an oversized entry name, sends all four parts this way.
        long_ = std::move(path);
        const std::wstring* kept[4] = {&long_.container, &long_.item, &long_.key, &long_.value};
        for (size_t i = 0; i < 4; ++i) at_[i] = kept[i]->c_str();
        return true;
    }
    ParsedPath& slot = cache[next++ % std::size(cache)];
    slot.valid = false;
    for (size_t i = 0; i < 4; ++i) {
        CopyText(names_[i], parts[i]->c_str());
        CopyText(slot.names[i], parts[i]->c_str());
        at_[i] = names_[i];
    }
    CopyText(slot.entry, entryName);
    slot.keyed = keyed;
    slot.valid = true;
    return true;
}

// Compares the element name with the full key and value paths built from the entry name. The
// joined paths are cached per thread, so the entry name is normally parsed once for a run of
// elements.
ValueKind CSAXMapSerializerBase::KindOf(const wchar_t* entryName, const wchar_t* elementName, ValueKind keyKind,
                                        ValueKind valueKind) {
    Require(entryName && elementName);
    static thread_local KeyedPaths cache[4]{};
    static thread_local unsigned next = 0;
    for (const KeyedPaths& c : cache)
        if (c.valid && SameText(c.entry, entryName)) return KindOfPath(c.key, c.value, elementName, keyKind, valueKind);
    SAXElementPath path;
    // A name that is no keyed path yields no kind here, while BeginWrite raises for the same name.
    if (!ParseElementPath(entryName, &path)) return ValueKindNone;
    const std::wstring key = path.key.empty() ? std::wstring() : JoinElementPath(path, path.key);
    const std::wstring value = path.value.empty() ? std::wstring() : JoinElementPath(path, path.value);
    KeyedPaths& slot = cache[next++ % std::size(cache)];
    // Filling may stop halfway when a text is too long, so the slot counts as unused until all
    // three texts are in. A name that does not fit still uses up its turn and evicts what the slot
    // held.
    slot.valid = false;
    if (std::wcslen(entryName) < std::size(slot.entry) && CopyInto(slot.key, key) && CopyInto(slot.value, value)) {
        std::copy(entryName, entryName + std::wcslen(entryName) + 1, slot.entry);
        slot.valid = true;
    }
    // Answers from the freshly built strings and not from the slot, so paths too long for the
    // cache get the right kind as well.
    return KindOfPath(key.c_str(), value.c_str(), elementName, keyKind, valueKind);
}

// The writer must already have passed RequireWriter, since it is used unchecked from here to
// EndWrite. The path filled here is the one to pass to BeginItem, EndItem and EndWrite.
void CSAXMapSerializerBase::BeginWrite(const wchar_t* entryName, XmlWriter* writer, PersistenceContext* context,
                                       SAXPathNames* path) {
    Require(entryName != nullptr && path->ParseKeyedPath(entryName));
    if (*path->Container()) Check(writer->StartElement(path->Container(), context, 0));
}

void CSAXMapSerializerBase::EndWrite(const SAXPathNames& path, XmlWriter* writer, PersistenceContext* context) {
    if (*path.Container()) Check(writer->EndElement(path.Container(), context));
}

void CSAXMapSerializerBase::BeginItem(const SAXPathNames& path, BSTR key, XmlWriter* writer,
                                      PersistenceContext* context) {
    Check(writer->StartElement(path.Item(), context, 0));
    // The key goes out ahead of the value because reading depends on that order: the value is
    // stored under whatever key is pending when it arrives.
    Check(writer->WriteString(path.Key(), key, context, 0));
}

void CSAXMapSerializerBase::EndItem(const SAXPathNames& path, XmlWriter* writer, PersistenceContext* context) {
    Check(writer->EndElement(path.Item(), context));
}

void CSAXMapSerializerBase::SetPendingKey(void* aux, const void* text) {
    try {
        // The copy is complete before Attach frees the old key, so a failure keeps the earlier
        // pending key. A NULL text leaves a NULL key pending.
        static_cast<::ATL::CComBSTR*>(aux)->Attach(CopyDelivered(text));
    } catch (const std::bad_alloc&) {
        RaiseError(E_FAIL);
    }
}

namespace {

// Runs a store and turns every failure but a raised one into E_FAIL.
template <class Store>
void Storing(Store&& store) {
    try {
        store();
    } catch (const _com_error&) {
        // This handler must stand before the general one, or an error already raised with its own
        // code would be flattened to E_FAIL. Allocation failures inside the map take the general
        // route.
        throw;
    } catch (...) {
        RaiseError(E_FAIL);
    }
}

}  // namespace

namespace codecs {

void BstrObjectMap::WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                               PersistenceContext* context, const void*) {
    XmlWriter* w = RequireWriter(writer);
    SAXPathNames path;
    BeginWrite(entryName, w, context, &path);
    for (const auto& [key, object] : m) {
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (object) object->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        // Decided before BeginItem, so that no item element with a key but no value is written.
        if (!serialize) continue;
        BeginItem(path, key.m_str, w, context);
        Check(w->WriteObject(path.Value(), serialize, context, 0));
        EndItem(path, w, context);
    }
    EndWrite(path, w, context);
}

void BstrObjectMap::SetEntry(const wchar_t* entryName, const wchar_t*, Member& m, ULONG, void* aux,
                             const void* value, ValueKind kind, const void*) {
    Require(entryName && aux && (kind == ValueKindString || kind == ValueKindObject));
    if (kind == ValueKindString) {
        SetPendingKey(aux, value);
        return;
    }
    IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
    if (!object) return;
    ::ATL::CComPtr<IUnknown> identity;
    // Asking for IUnknown gives the object's COM identity, the same pointer whichever interface
    // was delivered. An object that refuses is left out without an error.
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity) return;
    // The key is copied into the map, so the pending key stays in place until the next key text
    // replaces it. try_emplace leaves an existing entry alone.
    Storing([&] { m.try_emplace(*static_cast<const ::ATL::CComBSTR*>(aux), identity); });
}

void BstrVariantMap::WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                                PersistenceContext* context, const void*) {
    XmlWriter* w = RequireWriter(writer);
    SAXPathNames path;
    BeginWrite(entryName, w, context, &path);
    for (const auto& [key, value] : m) {
        BeginItem(path, key.m_str, w, context);
        Check(w->WriteVariant(path.Value(), value, context, 0));
        EndItem(path, w, context);
    }
    EndWrite(path, w, context);
}

void BstrVariantMap::SetEntry(const wchar_t* entryName, const wchar_t*, Member& map, ULONG, void* aux,
                              const void* value, ValueKind kind, const void*) {
    Require(entryName && aux && (kind == ValueKindString || kind == ValueKindVariant || kind == ValueKindObject));
    if (kind == ValueKindString) {
        SetPendingKey(aux, value);
        return;
    }
    const ::ATL::CComBSTR& key = *static_cast<const ::ATL::CComBSTR*>(aux);
    if (kind == ValueKindVariant) {
        Require(value != nullptr);
        // The value is copied before the map is touched, so a failed copy leaves an existing entry
        // of that key unchanged.
        Storing([&] { map.insert_or_assign(key, CopyVariantForStore(value)); });
        return;
    }
    IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
    if (!object) return;
    Storing([&] {
        ::ATL::CComVariant held;
        // The reference is taken for held, which is then moved into the map. If the insertion
        // throws, held releases it.
        object->AddRef();
        held.vt = VT_UNKNOWN;
        held.punkVal = object;
        map.insert_or_assign(key, std::move(held));
    });
}

void BstrBstrMap::WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                             PersistenceContext* context, const void*) {
    XmlWriter* w = RequireWriter(writer);
    SAXPathNames path;
    BeginWrite(entryName, w, context, &path);
    for (const auto& [key, value] : m) {
        BeginItem(path, key.m_str, w, context);
        Check(w->WriteString(path.Value(), value.m_str, context, 0));
        EndItem(path, w, context);
    }
    EndWrite(path, w, context);
}

ValueKind BstrBstrMap::StartEntry(const wchar_t* entryName, const wchar_t* elementName, void* aux) {
    Require(entryName && elementName && aux);
    // Passing ValueKindNone for the value means that only the key element matches. The clearing
    // matters after a key without a value: with "a" still pending, a following key "b" would
    // otherwise be stored as the value of "a".
    if (KindOf(entryName, elementName, ValueKindString, ValueKindNone) == ValueKindString)
        static_cast<::ATL::CComBSTR*>(aux)->Empty();
    return ValueKindString;
}

void BstrBstrMap::SetEntry(const wchar_t* entryName, const wchar_t*, Member& m, ULONG, void* aux,
                           const void* value, ValueKind kind, const void*) {
    Require(entryName && aux && kind == ValueKindString);
    ::ATL::CComBSTR& pending = *static_cast<::ATL::CComBSTR*>(aux);
    // Both texts arrive with the same kind, so the pending key's length tells them apart. For the
    // texts "a", "1", "b", the first becomes the key, the second is stored under "a" and empties
    // the key, and the third is a key again.
    if (pending.Length() == 0) {
        SetPendingKey(aux, value);
        return;
    }
    Storing([&] {
        ::ATL::CComBSTR text;
        text.Attach(CopyDelivered(value));
        m.insert_or_assign(pending, std::move(text));
    });
    // Reached only after a successful store; if the store raises, the key remains pending.
    pending.Empty();
}

}  // namespace codecs

}  // namespace _sax_util

using namespace _sax_util;

// ---------------------------------------------------------------- report style and area kind

BSTR SAXReportStyleTags::ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value) {
    const wchar_t* low = map->FindTag(value & 0xFF);
    if (!low) low = map->DefaultTag();
    // For 259 (0x103) the low byte 3 selects the tag and bit 0x100 adds the chart part. Bits above
    // 0x1FF do not reach the text.
    const bool withChart = (value & 0x100) != 0;
    if (!low && !withChart) return nullptr;
    try {
        std::wstring text = low ? low : L"";
        if (withChart) {
            // The comma is needed only after a tag. A value without tag or default but with the
            // chart bit gives "WithChart" alone.
            if (!text.empty()) text += L',';
            text += L"WithChart";
        }
        BSTR out = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!out) throw std::bad_alloc();
        return out;
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
}

namespace {

// The texts of the kinds with a number below kKindBstrs as strings made once, which the writer
// is handed area after area; NULL where a kind has none or its string could not be made (it is
// then made for the call). Freed when the module is unloaded.
constexpr LONG kKindBstrs = 16;
struct AreaKindBstrs {
    AreaKindBstrs() noexcept {
        for (LONG kind = 0; kind < kKindBstrs; ++kind) {
            const _xml_util::AreaKindTexts texts = _xml_util::AreaKindToTexts(kind);
            // An empty text is kept as NULL, not as an empty string, so that WriteEntry can use
            // the pointer itself as the test. A failed allocation looks the same and needs no
            // error here.
            pairType[kind] = *texts.pairType ? SysAllocString(texts.pairType) : nullptr;
            areaType[kind] = *texts.areaType ? SysAllocString(texts.areaType) : nullptr;
        }
    }
    ~AreaKindBstrs() {
        for (LONG kind = 0; kind < kKindBstrs; ++kind) {
            // SysFreeString accepts NULL, so unfilled entries need no check.
            SysFreeString(pairType[kind]);
            SysFreeString(areaType[kind]);
        }
    }
    // A copy would hold the same strings and free them a second time.
    AreaKindBstrs(const AreaKindBstrs&) = delete;
    AreaKindBstrs& operator=(const AreaKindBstrs&) = delete;
    BSTR pairType[kKindBstrs];
    BSTR areaType[kKindBstrs];
};
const AreaKindBstrs& KindBstrs() noexcept {
    // Built on the first call and only once, even when several threads arrive together; afterwards
    // the table is only read.
    static const AreaKindBstrs bstrs;
    return bstrs;
}

}  // namespace

// Each of the two entries calls this for the same member, and the entry name decides which half of
// the kind's text is written. The writer is demanded only once there is a text, so a kind without
// one returns before the writer is looked at.
void SAXAreaKindCodec::WriteEntry(const wchar_t* entryName, const void* member, ULONG, const void*,
                                  XmlWriter* writer, PersistenceContext* context, const void*) {
    if (!entryName) return;
    LONG kind;
    std::memcpy(&kind, member, 4);
    const _xml_util::AreaKindTexts texts = _xml_util::AreaKindToTexts(kind);
    const wchar_t* text = nullptr;
    BSTR made = nullptr;
    // Keeps negative kinds and kinds of 16 or more away from the table's arrays; those have their
    // string made for this call.
    const bool inTable = kind >= 0 && kind < kKindBstrs;
    if (SameText(entryName, _xml_util::kAreaPairTypeElement)) {
        text = texts.pairType;
        if (inTable) made = KindBstrs().pairType[kind];
    } else if (SameText(entryName, _xml_util::kAreaTypeElement)) {
        text = texts.areaType;
        if (inTable) made = KindBstrs().areaType[kind];
    }
    if (!text || !*text) return;
    if (made) {
        // The string remains the table's property and must not be freed here.
        Check(RequireWriter(writer)->WriteString(entryName, made, context, 0));
        return;
    }
    ::ATL::CComBSTR value;
    try {
        value = text;
    } catch (const std::bad_alloc&) {
        RaiseError(E_OUTOFMEMORY);
    }
    Check(RequireWriter(writer)->WriteString(entryName, value, context, 0));
}

void SAXAreaKindCodec::SetEntry(const wchar_t* entryName, const wchar_t* elementName, void* member, ULONG, void* aux,
                                const void* value, ValueKind kind, const void*) {
    Require(entryName && elementName && aux && kind == ValueKindString);
    if (std::wcscmp(entryName, _xml_util::kAreaPairTypeElement) == 0) {
        try {
            // Only the pair text is kept at this point; the member does not change until the type
            // text arrives.
            static_cast<::ATL::CComBSTR*>(aux)->Attach(CopyDelivered(value));
        } catch (const std::bad_alloc&) {
            RaiseError(E_FAIL);
        }
    } else if (std::wcscmp(entryName, _xml_util::kAreaTypeElement) == 0) {
        // Combines the waiting pair text with the type text just delivered. The pair text is not
        // cleared afterwards, so it stays in the auxiliary string until another one replaces it.
        const LONG parsed = _xml_util::ParseAreaKind(static_cast<const ::ATL::CComBSTR*>(aux)->m_str,
                                                     static_cast<const wchar_t*>(value));
        std::memcpy(member, &parsed, 4);
    }
}

HRESULT DeclareAreaKindNamespace(NamespaceSink* sink) {
    if (!sink) return E_FAIL;
    // Fetching the names may run out of memory, and that is turned into a return code, since this
    // function reports by HRESULT and does not raise.
    try {
        const _xml_util::XmlNames& names = _xml_util::Names();
        sink->AddNamespaceDeclaration(names.namespaceDeclarationName, names.namespaceDeclarationValue, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
