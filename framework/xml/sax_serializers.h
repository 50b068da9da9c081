// The serializers of the SAX path: one stateless object per member type, which writes a member
// on the caller's XmlWriter and stores what the caller's reader delivers for it. Element maps
// (sax_element_map.h) point at these objects; whatever a serializer must remember between two
// callbacks (a pending key, the first half of an area kind) lives in the entry's auxiliary
// member inside the object being read, so the serializers themselves hold nothing and serve
// every thread at once.
//
// Member types: signed and unsigned integers of 1, 2 and 4 bytes (or 4-byte enums), double,
// bool held as a byte or a 4-byte integer, VARIANT_BOOL, either half of a CY, VARIANT (or
// CComVariant), CComBSTR, CComPtr<I>, std::vector of int, CComBSTR, CComVariant or CComPtr<I>,
// and the ordered maps below. Every serializer checks the member size it is handed and that the
// member exists before it touches anything, and every SetValue checks the value kind: a
// mismatch raises E_UNEXPECTED and changes nothing. Failures travel as _com_error; a failing
// writer call is raised with the writer's own code and ends the walk. Nothing is rolled back.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "atl/combstr.h"
#include "atl/comptr.h"
#include "atl/comvariant.h"
#include "enum_xml_tag.h"
#include "persist.h"
#include "platform/comdef.h"
#include "sax_element_map.h"

namespace _sax_util {

[[noreturn]] void RaiseError(HRESULT hr);
// E_UNEXPECTED unless ok.
inline void Require(bool ok) {
    if (!ok) RaiseError(E_UNEXPECTED);
}
// Raises a failing code.
inline void Check(HRESULT hr) {
    if (FAILED(hr)) RaiseError(hr);
}
// The writer, E_INVALIDARG when there is none.
XmlWriter* RequireWriter(XmlWriter* writer);

template <class M, size_t... Sizes>
inline constexpr bool kIsIntegerMember =
    (std::is_integral_v<M> || std::is_enum_v<M>) && !std::is_same_v<M, bool> && ((sizeof(M) == Sizes) || ...);

class CSAXElementSerializer {
public:
    // entryName is the entry's name; member, size and aux the entry's member, its size and the
    // auxiliary member (NULL for none).
    virtual void Write(const wchar_t* entryName, const void* member, ULONG size, const void* aux, XmlWriter* writer,
                       PersistenceContext* context, const void* writeParam) const = 0;
    // Does nothing unless the member type has something to empty.
    virtual void Reset(const wchar_t* entryName, void* member, ULONG size, void* aux) const;
    // Sets *kind to the kind of value the element carries; a NULL kind is left alone.
    virtual void StartElement(const wchar_t* entryName, const wchar_t* elementName, void* attributes, void* member,
                              ULONG size, void* aux, ValueKind* kind) const = 0;
    virtual void Reserved() const;
    virtual void EndElement(const wchar_t* entryName, const wchar_t* elementName, void* member, ULONG size,
                            void* aux) const;
    // value: the object (kind 2) or string (kind 3) itself, else the address of the value (a
    // LONG, ULONG, double, VARIANT, or a byte 1 or 0 for kind 8).
    virtual void SetValue(const wchar_t* entryName, const wchar_t* elementName, void* member, ULONG size, void* aux,
                          const void* value, ValueKind kind, const void* readParam) const = 0;

    // Compile-time checks of the entry macros.
    template <class M>
    static constexpr bool kAccepts = false;
    template <class A>
    static constexpr bool kAcceptsAux = false;

protected:
    constexpr CSAXElementSerializer() = default;
    ~CSAXElementSerializer() = default;
};

// ---------------------------------------------------------------- one template, one codec per type
// CSAXSerializer<C> is the serializer of codec C, which says once, in static functions over its
// member, what the member type does:
//
//     struct C {
//         using Member = T;                  // void: any member for which SizeOk(size) holds,
//         static bool SizeOk(ULONG size);    //   handed over as void* with its size
//         template <class M> static constexpr bool kAccepts = ...;   // the entry macros' check
//         static constexpr ValueKind kKind = ...;                    // what StartElement answers
//         static void Write(const wchar_t* entryName, const Member& m, XmlWriter* writer,
//                           PersistenceContext* context, const void* writeParam);
//         static void Set(Member& m, const void* value, ValueKind kind, const void* readParam);
//     };
//
// and optionally Interface (object members), kAcceptsAux, Reset(Member&) (a member with
// something to empty), KindOfElement(entryName, elementName) (a kind that depends on the
// element's name and on nothing else), StartEntry(entryName, elementName, aux) (a start that
// also does something) and, for a codec that needs the entry and the auxiliary member,
// WriteEntry/SetEntry in place of Write/Set. The template checks that the member exists and has
// the codec's size before the codec writes, resets or stores.
template <class C>
struct CSAXCodecInterface {};
template <class C>
    requires requires { typename C::Interface; }
struct CSAXCodecInterface<C> {
    using Interface = typename C::Interface;
};

// A codec that has something to empty in a member of type M (never for a raw codec, whose M is void).
template <class C, class M>
concept CSAXCodecResets = !std::is_void_v<M> && requires(M& m) { C::Reset(m); };

template <class C>
class CSAXSerializer : public CSAXElementSerializer, public CSAXCodecInterface<C> {
    using Member = typename C::Member;
    static constexpr bool kRaw = std::is_void_v<Member>;
    using Slot = std::conditional_t<kRaw, void, Member>;

    static bool SizeOk(ULONG size) {
        if constexpr (kRaw)
            return C::SizeOk(size);
        else
            return size == sizeof(Member);
    }
    template <class P>
    static decltype(auto) Typed(P* member) {
        if constexpr (kRaw)
            return member;
        else
            return *static_cast<std::conditional_t<std::is_const_v<P>, const Slot, Slot>*>(member);
    }

public:
    template <class M>
    static constexpr bool kAccepts = C::template kAccepts<M>;
    template <class A>
    static constexpr bool kAcceptsAux = [] {
        if constexpr (requires { C::template kAcceptsAux<A>; })
            return C::template kAcceptsAux<A>;
        else
            return false;
    }();

    constexpr CSAXSerializer() = default;

    void Write(const wchar_t* entryName, const void* member, ULONG size, const void* aux, XmlWriter* writer,
               PersistenceContext* context, const void* writeParam) const override {
        Require(member && SizeOk(size));
        if constexpr (requires { &C::WriteEntry; }) {
            C::WriteEntry(entryName, Typed(member), size, aux, writer, context, writeParam);
        } else if constexpr (kRaw) {
            C::Write(entryName, member, size, writer, context, writeParam);
        } else {
            C::Write(entryName, Typed(member), writer, context, writeParam);
        }
    }
    void Reset(const wchar_t*, void* member, ULONG size, void*) const override {
        if constexpr (CSAXCodecResets<C, Slot>) {
            Require(member && SizeOk(size));
            C::Reset(Typed(member));
        }
    }
    void StartElement(const wchar_t* entryName, const wchar_t* elementName, void*, void*, ULONG, void* aux,
                      ValueKind* kind) const override {
        if constexpr (requires { C::StartEntry(entryName, elementName, aux); }) {
            const ValueKind k = C::StartEntry(entryName, elementName, aux);
            if (kind) *kind = k;
        } else if constexpr (requires { C::KindOfElement(entryName, elementName); }) {
            const ValueKind k = C::KindOfElement(entryName, elementName);
            if (kind) *kind = k;
        } else if (kind) {
            *kind = C::kKind;
        }
    }

    // What an element map may take for granted (SAXSerializerTraits): a codec without Reset
    // empties nothing, one without StartEntry answers a kind given by the names alone, and
    // EndElement is the base's.
    static constexpr uint8_t kTraits = uint8_t((CSAXCodecResets<C, Slot> ? 0 : SAXResetsNothing) |
                                               (requires { &C::StartEntry; } ? 0 : SAXStartByNames) | SAXEndsNothing);
    void SetValue(const wchar_t* entryName, const wchar_t* elementName, void* member, ULONG size, void* aux,
                  const void* value, ValueKind kind, const void* readParam) const override {
        Require(member && SizeOk(size));
        if constexpr (requires { &C::SetEntry; }) {
            C::SetEntry(entryName, elementName, Typed(member), size, aux, value, kind, readParam);
        } else if constexpr (kRaw) {
            C::Set(member, size, value, kind, readParam);
        } else {
            C::Set(Typed(member), value, kind, readParam);
        }
    }
};

}  // namespace _sax_util

// Only the template itself: a class derived from it may do more.
template <class C>
inline constexpr uint8_t kSAXSerializerTraits<_sax_util::CSAXSerializer<C>> = _sax_util::CSAXSerializer<C>::kTraits;

namespace _sax_util {

namespace codecs {

// A signed (Unsigned false) or unsigned integer of T's size, written as a long, stored as the
// low bytes of what arrives, without a range check.
template <class T, bool Unsigned>
struct Integer {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T> != Unsigned && sizeof(T) <= 4);
    using Member = void;
    using Wide = std::conditional_t<Unsigned, ULONG, LONG>;
    static bool SizeOk(ULONG size) { return size == sizeof(T); }
    template <class M>
    static constexpr bool kAccepts = kIsIntegerMember<M, sizeof(T)>;
    static constexpr ValueKind kKind = Unsigned ? ValueKindULong : ValueKindLong;
    static void Write(const wchar_t* entryName, const void* member, ULONG, XmlWriter* writer,
                      PersistenceContext* context, const void*) {
        T v;
        std::memcpy(&v, member, sizeof v);
        if constexpr (Unsigned)
            Check(RequireWriter(writer)->WriteULong(entryName, ULONG(v), context, 0));
        else
            Check(RequireWriter(writer)->WriteLong(entryName, LONG(v), context, 0));
    }
    static void Set(void* member, ULONG, const void* value, ValueKind kind, const void*) {
        Require(kind == kKind && value);
        Wide v;
        std::memcpy(&v, value, sizeof v);
        const T stored = static_cast<T>(v);
        std::memcpy(member, &stored, sizeof stored);
    }
};

struct Double {
    using Member = double;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, double>;
    static constexpr ValueKind kKind = ValueKindDouble;
    static void Write(const wchar_t* entryName, const double& m, XmlWriter* writer, PersistenceContext* context,
                      const void*);
    static void Set(double& m, const void* value, ValueKind kind, const void*);
};

// A flag held as one byte or as a 4-byte integer: written VARIANT_TRUE when non-zero; reading
// stores the delivered byte (1 or 0), widened in a 4-byte member.
struct Bool {
    using Member = void;
    static bool SizeOk(ULONG size) { return size == 1 || size == 4; }
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, bool> || kIsIntegerMember<M, 1, 4>;
    static constexpr ValueKind kKind = ValueKindBool;
    static void Write(const wchar_t* entryName, const void* member, ULONG size, XmlWriter* writer,
                      PersistenceContext* context, const void*);
    static void Set(void* member, ULONG size, const void* value, ValueKind kind, const void*);
};

// A VARIANT_BOOL: written VARIANT_TRUE when non-zero; reading stores VARIANT_TRUE or VARIANT_FALSE.
struct VariantBool {
    using Member = VARIANT_BOOL;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, VARIANT_BOOL>;
    static constexpr ValueKind kKind = ValueKindBool;
    static void Write(const wchar_t* entryName, const VARIANT_BOOL& m, XmlWriter* writer,
                      PersistenceContext* context, const void*);
    static void Set(VARIANT_BOOL& m, const void* value, ValueKind kind, const void*);
};

// One signed 32-bit half of a CY (the upper one when High), written as a long and stored into its
// half of the 64-bit value. Both halves are computed from the value, never read from its memory,
// so the text does not depend on the byte order.
template <bool High>
struct CurrencyHalf {
    using Member = CY;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, CY>;
    static constexpr ValueKind kKind = ValueKindLong;
    static LONG Get(const CY& m) {
        const uint64_t bits = uint64_t(m.int64);
        return LONG(int32_t(uint32_t(High ? bits >> 32 : bits)));
    }
    static void Put(CY& m, LONG half) {
        const uint64_t bits = uint64_t(m.int64), h = uint32_t(half);
        m.int64 = int64_t(High ? (bits & 0xFFFFFFFFull) | (h << 32) : (bits & ~0xFFFFFFFFull) | h);
    }
    static void Write(const wchar_t* entryName, const CY& m, XmlWriter* writer, PersistenceContext* context,
                      const void*) {
        Check(RequireWriter(writer)->WriteLong(entryName, Get(m), context, 0));
    }
    static void Set(CY& m, const void* value, ValueKind kind, const void*) {
        Require(kind == ValueKindLong && value);
        LONG half;
        std::memcpy(&half, value, sizeof half);
        Put(m, half);
    }
};

// Reads a VARIANT (kind 7, deep copy) or an object (kind 2, held as VT_UNKNOWN).
struct Variant {
    using Member = VARIANT;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, VARIANT> || std::is_same_v<M, ::ATL::CComVariant>;
    static constexpr ValueKind kKind = ValueKindVariant;
    static void Write(const wchar_t* entryName, const VARIANT& m, XmlWriter* writer, PersistenceContext* context,
                      const void*);
    static void Set(VARIANT& m, const void* value, ValueKind kind, const void*);
};

// Kind 3: a copy of the delivered string (NULL stays NULL); the member's own pointer changes
// nothing. Encrypted: kept as plain text and written scrambled (the writer scrambles it); the
// reader unscrambles it and delivers the plain text as a string.
template <bool Encrypted>
struct String {
    using Member = ::ATL::CComBSTR;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, ::ATL::CComBSTR>;
    static constexpr ValueKind kKind = Encrypted ? ValueKindEncryptedString : ValueKindString;
    static void Write(const wchar_t* entryName, const ::ATL::CComBSTR& m, XmlWriter* writer,
                      PersistenceContext* context, const void*) {
        if constexpr (Encrypted)
            Check(RequireWriter(writer)->WriteEncryptedString(entryName, m.m_str, context, 0));
        else
            Check(RequireWriter(writer)->WriteString(entryName, m.m_str, context, 0));
    }
    static void Set(::ATL::CComBSTR& m, const void* value, ValueKind kind, const void*) { SetString(m, value, kind); }
    static void SetString(::ATL::CComBSTR& m, const void* value, ValueKind kind);
};

// Writes the object's IVOXmlSerialize face (NULL when there is no object or it has none). The
// read parameter is the IID the delivered object is asked for: I's own IID, or any IID when I
// is IUnknown. A NULL object empties the member; a failing request is raised and leaves it empty.
template <class I>
struct Object {
    using Interface = I;
    using Member = ::ATL::CComPtr<I>;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, Member>;
    static constexpr ValueKind kKind = ValueKindObject;
    static void Write(const wchar_t* entryName, const Member& m, XmlWriter* writer, PersistenceContext* context,
                      const void*) {
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (I* object = m.p) object->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        Check(RequireWriter(writer)->WriteObject(entryName, serialize, context, 0));
    }
    static void Set(Member& slot, const void* value, ValueKind kind, const void* readParam) {
        Require(kind == ValueKindObject && readParam);
        const IID& iid = *static_cast<const IID*>(readParam);
        if constexpr (!std::is_same_v<I, IUnknown>) Require(iid == ::uuidof<I>());
        slot.Release();
        IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value));
        if (!object) return;
        void* asked = nullptr;
        HRESULT hr = object->QueryInterface(iid, &asked);
        if (FAILED(hr)) {
            if (asked) static_cast<IUnknown*>(asked)->Release();
            RaiseError(hr);
        }
        slot.Attach(static_cast<I*>(asked));
    }
};

// A 4-byte enum written as its tag (Tags::ValueToTag; a NULL string for a value without one) and
// read back from its tag (Tags::TagToValue), the member's current value standing for a text that
// matches no tag. The read and write parameters are the enum's tag map. Only a string is taken:
// any other kind would hand a number where the text is expected.
template <class Tags>
struct Enum {
    using Member = void;
    static bool SizeOk(ULONG size) { return size == 4; }
    template <class M>
    static constexpr bool kAccepts = kIsIntegerMember<M, 4>;
    static constexpr ValueKind kKind = ValueKindString;
    static void Write(const wchar_t* entryName, const void* member, ULONG, XmlWriter* writer,
                      PersistenceContext* context, const void* writeParam) {
        Require(writeParam != nullptr);
        LONG v;
        std::memcpy(&v, member, 4);
        const auto* map = static_cast<const _xml_util::CEnumXmlTag*>(writeParam);
        if constexpr (requires { Tags::HeldTag(map, v); }) {
            if (BSTR held = Tags::HeldTag(map, v)) {
                Check(RequireWriter(writer)->WriteString(entryName, held, context, 0));
                return;
            }
        }
        ::ATL::CComBSTR tag;
        tag.Attach(Tags::ValueToTag(map, v));
        Check(RequireWriter(writer)->WriteString(entryName, tag, context, 0));
    }
    static void Set(void* member, ULONG, const void* value, ValueKind kind, const void* readParam) {
        Require(readParam && kind == ValueKindString);
        LONG current;
        std::memcpy(&current, member, 4);
        const LONG v = Tags::TagToValue(static_cast<const _xml_util::CEnumXmlTag*>(readParam),
                                        static_cast<const wchar_t*>(value), current);
        std::memcpy(member, &v, 4);
    }
};

// The tag texts of an enum (new strings; E_OUTOFMEMORY raised when one cannot be made), or
// the map's own (HeldTag, NULL when the map has none to hand).
struct EnumTags {
    static BSTR HeldTag(const _xml_util::CEnumXmlTag* map, LONG value) noexcept { return map->HeldTag(value); }
    static BSTR ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value);
    static LONG TagToValue(const _xml_util::CEnumXmlTag* map, const wchar_t* text, LONG fallback);
};
// A flag set written as the list of its tags ("A, B") and read from a comma-separated list.
struct FlagTags {
    static BSTR ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value);
    static LONG TagToValue(const _xml_util::CEnumXmlTag* map, const wchar_t* text, LONG fallback);
};

}  // namespace codecs

template <class T>
using CSAXIntegerSerializer = CSAXSerializer<codecs::Integer<T, false>>;
template <class T>
using CSAXUIntegerSerializer = CSAXSerializer<codecs::Integer<T, true>>;
template <class I>
using CSAXObjectSerializerT = CSAXSerializer<codecs::Object<I>>;
using CSAXEnumSerializer = CSAXSerializer<codecs::Enum<codecs::EnumTags>>;
using CSAXBitwiseEnumSerializer = CSAXSerializer<codecs::Enum<codecs::FlagTags>>;

// ---------------------------------------------------------------- vectors

// The element names that the path of a vector's or a map's entry writes: kept for the paths last
// parsed on this thread (a few entry names serve every write) and copied in here, where they stay
// while the items are written (which parses other paths). May throw std::bad_alloc.
class SAXPathNames {
public:
    SAXPathNames() = default;
    SAXPathNames(const SAXPathNames&) = delete;
    SAXPathNames& operator=(const SAXPathNames&) = delete;

    // The container (empty when there is none) and the item, as SplitContainerPath gives them.
    void SplitContainerPath(const wchar_t* entryName);
    // The parts of a keyed item path, as ParseElementPath gives them; false for any other name.
    bool ParseKeyedPath(const wchar_t* entryName);

    const wchar_t* Container() const noexcept { return at_[0]; }
    const wchar_t* Item() const noexcept { return at_[1]; }
    const wchar_t* Key() const noexcept { return at_[2]; }
    const wchar_t* Value() const noexcept { return at_[3]; }

private:
    bool Load(const wchar_t* entryName, bool keyed);

    static constexpr size_t kRoom = 64;  // a name with its NUL; a longer one is kept in long_
    const wchar_t* at_[4] = {L"", L"", L"", L""};
    wchar_t names_[4][kRoom];
    SAXElementPath long_;
};

namespace codecs {

// A vector member named by a container path: "Container/Item" writes the items inside one
// "Container" element (an empty one for an empty vector), "Item" writes them bare. Items is the
// item codec: Item, kItemKind, AcceptsKind, WriteItem and Append.
template <class Items>
struct Vector {
    using Member = std::vector<typename Items::Item>;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, Member>;
    static constexpr ValueKind kKind = Items::kItemKind;

    static void WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                           PersistenceContext* context, const void*) {
        Require(entryName != nullptr);
        XmlWriter* w = RequireWriter(writer);
        SAXPathNames names;
        names.SplitContainerPath(entryName);
        const wchar_t* container = names.Container();
        if (*container) Check(w->StartElement(container, context, 0));
        for (const auto& i : m) Items::WriteItem(w, names.Item(), i, context);
        if (*container) Check(w->EndElement(container, context));
    }
    static void Reset(Member& m) { m.clear(); }
    // The container element carries no value; items carry the item kind.
    static ValueKind KindOfElement(const wchar_t* entryName, const wchar_t* elementName) {
        Require(entryName && elementName);
        const bool container = std::wcschr(entryName, L'/') && !std::wcschr(elementName, L'/');
        return container ? ValueKindNone : Items::kItemKind;
    }
    static void Set(Member& m, const void* value, ValueKind kind, const void* readParam) {
        Require(Items::AcceptsKind(kind));
        try {
            Items::Append(m, value, kind, readParam);
        } catch (const _com_error&) {
            throw;
        } catch (...) {
            RaiseError(E_FAIL);
        }
    }
};

struct IntItems {
    using Item = int;
    static constexpr ValueKind kItemKind = ValueKindLong;
    static bool AcceptsKind(ValueKind kind) { return kind == kItemKind; }
    static void WriteItem(XmlWriter* writer, const wchar_t* itemName, int item, PersistenceContext* context) {
        Check(writer->WriteLong(itemName, LONG(item), context, 0));
    }
    static void Append(std::vector<int>& vector, const void* value, ValueKind, const void*) {
        Require(value != nullptr);
        LONG v;
        std::memcpy(&v, value, sizeof v);
        vector.push_back(int(v));
    }
};

struct BstrItems {
    using Item = ::ATL::CComBSTR;
    static constexpr ValueKind kItemKind = ValueKindString;
    static bool AcceptsKind(ValueKind kind) { return kind == kItemKind; }
    static void WriteItem(XmlWriter* writer, const wchar_t* itemName, const Item& item, PersistenceContext* context);
    static void Append(std::vector<Item>& vector, const void* value, ValueKind kind, const void* readParam);
};

// Items are VARIANTs (kind 7, deep copies) or objects (kind 2, held as VT_UNKNOWN; a NULL
// object appends nothing).
struct VariantItems {
    using Item = ::ATL::CComVariant;
    static constexpr ValueKind kItemKind = ValueKindVariant;
    static bool AcceptsKind(ValueKind kind) { return kind == ValueKindVariant || kind == ValueKindObject; }
    static void WriteItem(XmlWriter* writer, const wchar_t* itemName, const Item& item, PersistenceContext* context);
    static void Append(std::vector<Item>& vector, const void* value, ValueKind kind, const void* readParam);
};

// The item store of a collection. Each arriving object is asked for the read parameter (IItem's
// own IID, or any IID when IItem is IUnknown); a NULL object or a failed request appends an
// empty slot, so the items keep their places.
template <class IItem>
struct PtrItems {
    using Item = ::ATL::CComPtr<IItem>;
    static constexpr ValueKind kItemKind = ValueKindObject;
    static bool AcceptsKind(ValueKind kind) { return kind == kItemKind; }
    static void WriteItem(XmlWriter* writer, const wchar_t* itemName, const Item& item, PersistenceContext* context) {
        ::ATL::CComPtr<IVOXmlSerialize> serialize;
        if (item) item->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize));
        Check(writer->WriteObjectEx(itemName, serialize, VARIANT_TRUE, context, 0));
    }
    static void Append(std::vector<Item>& vector, const void* value, ValueKind, const void* readParam) {
        Require(readParam != nullptr);
        const IID& iid = *static_cast<const IID*>(readParam);
        if constexpr (!std::is_same_v<IItem, IUnknown>) Require(iid == ::uuidof<IItem>());
        Item slot;
        if (IUnknown* object = static_cast<IUnknown*>(const_cast<void*>(value))) {
            void* asked = nullptr;
            if (SUCCEEDED(object->QueryInterface(iid, &asked)))
                slot.Attach(static_cast<IItem*>(asked));
            else if (asked)
                static_cast<IUnknown*>(asked)->Release();
        }
        vector.push_back(std::move(slot));
    }
};

template <class IItem>
struct PtrVector : Vector<PtrItems<IItem>> {
    using Interface = IItem;
};

}  // namespace codecs

template <class T>
using CSAXIntegerVectorSerializer = CSAXSerializer<codecs::Vector<codecs::IntItems>>;
using CSAXAtlBSTRVectorSerializer = CSAXSerializer<codecs::Vector<codecs::BstrItems>>;
using CSAXAtlVariantVectorSerializer = CSAXSerializer<codecs::Vector<codecs::VariantItems>>;
template <class IItem>
using CSAXAtlPtrVectorSerializerT = CSAXSerializer<codecs::PtrVector<IItem>>;
using CSAXAtlPtrVectorSerializer = CSAXAtlPtrVectorSerializerT<IUnknown>;

// ---------------------------------------------------------------- string-keyed maps

// The string order of the user's default locale, case-sensitive; NULL equals the empty string.
struct SAXBstrLess {
    bool operator()(const ::ATL::CComBSTR& a, const ::ATL::CComBSTR& b) const noexcept;
};
using SAXBstrObjectMap = std::map<::ATL::CComBSTR, ::ATL::CComPtr<IUnknown>, SAXBstrLess>;
using SAXBstrVariantMap = std::map<::ATL::CComBSTR, ::ATL::CComVariant, SAXBstrLess>;
using SAXBstrBstrMap = std::map<::ATL::CComBSTR, ::ATL::CComBSTR, SAXBstrLess>;

// What the codecs of map members share. A map member is named by a keyed item path
// ("[Container/]Item/[Key,Value]"). Each pair is written as an "Item" element holding the key
// element and the value element; reading, the key arrives first and waits in the auxiliary
// member (the pending key) for its value.
struct CSAXMapSerializerBase {
    template <class A>
    static constexpr bool kAcceptsAux = std::is_same_v<A, ::ATL::CComBSTR>;

    // keyKind for the key path, valueKind for the value path, 0 for any other element.
    static ValueKind KindOf(const wchar_t* entryName, const wchar_t* elementName, ValueKind keyKind,
                            ValueKind valueKind);
    // Parses the entry name into path (E_UNEXPECTED for a name that is no keyed item path) and
    // opens the container when there is one.
    static void BeginWrite(const wchar_t* entryName, XmlWriter* writer, PersistenceContext* context, SAXPathNames* path);
    static void EndWrite(const SAXPathNames& path, XmlWriter* writer, PersistenceContext* context);
    // StartElement(item), WriteString(key), then the caller writes the value and calls EndItem.
    static void BeginItem(const SAXPathNames& path, BSTR key, XmlWriter* writer, PersistenceContext* context);
    static void EndItem(const SAXPathNames& path, XmlWriter* writer, PersistenceContext* context);
    // Replaces the pending key with a copy of text (E_FAIL when that fails).
    static void SetPendingKey(void* aux, const void* text);
};

namespace codecs {

// What the codecs of string-keyed maps share: the member, its reset, and the kinds of the key
// (a string) and of the value (ValueKindOfValue) elements.
template <class Map, ValueKind ValueKindOfValue>
struct BstrKeyedMap : CSAXMapSerializerBase {
    using Member = Map;
    template <class M>
    static constexpr bool kAccepts = std::is_same_v<M, Member>;
    static constexpr ValueKind kKind = ValueKindNone;
    static void Reset(Member& m) { m.clear(); }
    static ValueKind KindOfElement(const wchar_t* entryName, const wchar_t* elementName) {
        return KindOf(entryName, elementName, ValueKindString, ValueKindOfValue);
    }
};

// Values are objects, asked for IUnknown; an existing key keeps its first object. Items whose
// value has no IVOXmlSerialize are not written.
struct BstrObjectMap : BstrKeyedMap<SAXBstrObjectMap, ValueKindObject> {
    static void WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                           PersistenceContext* context, const void*);
    static void SetEntry(const wchar_t* entryName, const wchar_t* elementName, Member& m, ULONG, void* aux,
                         const void* value, ValueKind kind, const void* readParam);
};

// Values are VARIANTs (kind 7) or objects (kind 2, as VT_UNKNOWN); a later value replaces an
// earlier one of the same key.
struct BstrVariantMap : BstrKeyedMap<SAXBstrVariantMap, ValueKindVariant> {
    static void WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                           PersistenceContext* context, const void*);
    static void SetEntry(const wchar_t* entryName, const wchar_t* elementName, Member& m, ULONG, void* aux,
                         const void* value, ValueKind kind, const void* readParam);
};

// Keys and values are strings. Every element answers kind 3; the key element's start clears
// the pending key, the first text then becomes the key and the next one its value.
struct BstrBstrMap : BstrKeyedMap<SAXBstrBstrMap, ValueKindString> {
    static void WriteEntry(const wchar_t* entryName, const Member& m, ULONG, const void*, XmlWriter* writer,
                           PersistenceContext* context, const void*);
    static ValueKind StartEntry(const wchar_t* entryName, const wchar_t* elementName, void* aux);
    static void SetEntry(const wchar_t* entryName, const wchar_t* elementName, Member& m, ULONG, void* aux,
                         const void* value, ValueKind kind, const void* readParam);
};

}  // namespace codecs

using CSAXAtlBSTR2ObjectMapSerializer = CSAXSerializer<codecs::BstrObjectMap>;
using CSAXAtlBSTR2VariantMapSerializer = CSAXSerializer<codecs::BstrVariantMap>;
using CSAXAtlBSTR2BSTRMapSerializer = CSAXSerializer<codecs::BstrBstrMap>;

// ---------------------------------------------------------------- the instances

inline constexpr CSAXUIntegerSerializer<unsigned char> g_SAXUCharSerializer{};
inline constexpr CSAXUIntegerSerializer<unsigned short> g_SAXUShortSerializer{};
inline constexpr CSAXUIntegerSerializer<unsigned int> g_SAXUIntSerializer{};
inline constexpr CSAXIntegerSerializer<signed char> g_SAXCharSerializer{};
inline constexpr CSAXIntegerSerializer<short> g_SAXShortSerializer{};
inline constexpr CSAXIntegerSerializer<int> g_SAXIntSerializer{};
inline constexpr CSAXSerializer<codecs::Double> g_SAXDoubleSerializer{};
inline constexpr CSAXSerializer<codecs::Bool> g_SAXBoolSerializer{};
inline constexpr CSAXSerializer<codecs::VariantBool> g_SAXVBoolSerializer{};
// The lower (false) or upper (true) half of a CY.
template <bool High>
inline constexpr CSAXSerializer<codecs::CurrencyHalf<High>> g_SAXCurrencyHalfSerializer{};
inline constexpr CSAXSerializer<codecs::Variant> g_SAXVariantSerializer{};
inline constexpr CSAXSerializer<codecs::String<false>> g_SAXBSTRSerializer{};
inline constexpr CSAXSerializer<codecs::String<true>> g_SAXEncryptedBSTRSerializer{};
// One per interface of the member (CComPtr<I>).
template <class I>
inline constexpr CSAXObjectSerializerT<I> g_SAXObjectSerializer{};
inline constexpr CSAXEnumSerializer g_SAXEnumSerializer{};
inline constexpr CSAXBitwiseEnumSerializer g_SAXBitwiseEnumSerializer{};
inline constexpr CSAXIntegerVectorSerializer<int> g_SAXIntVectorSerializer{};
inline constexpr CSAXAtlBSTRVectorSerializer g_SAXBSTRVectorSerializer{};
inline constexpr CSAXAtlVariantVectorSerializer g_SAXVariantVectorSerializer{};
// One per item interface of the store (std::vector<CComPtr<IItem>>).
template <class IItem>
inline constexpr CSAXAtlPtrVectorSerializerT<IItem> g_SAXPtrVectorSerializer{};
inline constexpr CSAXAtlBSTR2ObjectMapSerializer g_SAXBSTR2ObjectMapSerializer{};
inline constexpr CSAXAtlBSTR2VariantMapSerializer g_SAXBSTR2VariantMapSerializer{};
inline constexpr CSAXAtlBSTR2BSTRMapSerializer g_SAXBSTR2BSTRMapSerializer{};

}  // namespace _sax_util

// ---------------------------------------------------------------- report style and area kind

// The report style: the tag of the low byte (the map's default tag for a byte without one),
// then ",WithChart" when bit 0x100 is set; read as a flag list ("Table,WithChart" is 259).
struct SAXReportStyleTags : _sax_util::codecs::FlagTags {
    static BSTR ValueToTag(const _xml_util::CEnumXmlTag* map, LONG value);
};
using CSAXRuvozoVtyleEnumSerializer = _sax_util::CSAXSerializer<_sax_util::codecs::Enum<SAXReportStyleTags>>;

// The kind of an area or section, written as two elements of one map, "AreaPairType" and
// "AreaType", which point at the same member and the same auxiliary string: the pair text read
// last, which waits for the type text. "AreaPairType" must therefore arrive first; an
// "AreaType" without a pair text before it gives kind 0. A kind without texts is not written.
struct SAXAreaKindCodec {
    using Member = void;
    static bool SizeOk(ULONG size) { return size == 4; }
    template <class M>
    static constexpr bool kAccepts = _sax_util::kIsIntegerMember<M, 4>;
    template <class A>
    static constexpr bool kAcceptsAux = std::is_same_v<A, ::ATL::CComBSTR>;
    static constexpr ValueKind kKind = ValueKindString;
    static void WriteEntry(const wchar_t* entryName, const void* member, ULONG size, const void* aux,
                           XmlWriter* writer, PersistenceContext* context, const void* writeParam);
    static void SetEntry(const wchar_t* entryName, const wchar_t* elementName, void* member, ULONG size, void* aux,
                         const void* value, ValueKind kind, const void* readParam);
};
using CSAXAreaKindEnumSerializer = _sax_util::CSAXSerializer<SAXAreaKindCodec>;

inline constexpr CSAXRuvozoVtyleEnumSerializer g_SAXRuvozoVtyleEnumSerializer{};
inline constexpr CSAXAreaKindEnumSerializer g_SAXAreaKindEnumSerializer{};

// IVOXmlSerialize::DeclareNamespaces of the classes whose kinds are written as "vos:" texts:
// declares "xmlns:vos" on the sink (its answer is not examined). E_FAIL without a sink.
HRESULT DeclareAreaKindNamespace(NamespaceSink* sink);
