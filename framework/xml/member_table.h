// One description per persisted member. A class lists its members once, in persistence order,
// inside its body:
//
//     BEGIN_KO_MEMBERS(CTVOSectionFormat, ITVOSectionFormat)
//         KO_STRING(CssClass, L"CssClass")
//         KO_LONG(BackgroundColor, OLE_COLOR, L"BackColor")
//         KO_FLAG(EnableSuppress, L"Suppress")
//         KO_ENUM(PageOrientation, VoPaperOrientationEnum, _xml_util::CPaperOrientationEnumTagMap, L"PageOrientation")
//     END_KO_MEMBERS()
//
// Each row names the property (the field is m_<Name>, m_sp<Name> for objects), its kind and its
// DOM element name, and declares the class's plain get_/put_ pair (accessors.h). The *_ROW forms
// declare no accessors, for a member whose accessors have a rule of their own. From the rows:
// - the DOM exchange (KOExchangeMembers): ISXmlSerializableImpl calls it for a class without an
//   ExchangeXml of its own; a save starts with the version attribute;
// - the SAX element map (_BuildSAXElementMap), under the SAX name (the DOM name unless
//   KOSaxName gives another; KOSaxName{nullptr} leaves the member out of the SAX path);
// - CopyOrCompare (KOCopyOrCompareMembers), in row order, for a class whose copy order is its
//   persistence order; a class with another order writes its own walk (copyorcompare.h).
//
// Options after the DOM name: KOSaxName{...} and the flags below. A NULL DOM name leaves the
// member out of the DOM path. KO_XML_HOOK(fn) runs void fn(IXMLDOMElement*, bool load,
// PersistenceContext*) at its place in the DOM walk, for what no row can say; KO_SAX_AUX puts a
// SAX entry with an auxiliary member; KO_BASE_PART(Base) puts a base part's rows at its place
// (KO_SAX_CHAIN(Base) its SAX map alone).
//
// The rows are static: each is a constexpr function of the class, collected once into a static
// array; a row holds the plain functions that load, save, map and copy its member. The DOM and
// copy walks visit the rows as constants, so they call those functions directly and allocate
// nothing of their own.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "accessors.h"
#include "copyorcompare.h"
#include "own_class.h"
#include "sax_element_map.h"
#include "sax_serializers.h"
#include "xml_dom_containers.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

enum KOMemberFlags : unsigned {
    // A missing DOM element keeps the member (the kind's reader would reset it).
    KOKeepIfMissing = 1u << 0,
    // A NULL string is saved as an empty element (none under PersistFlagOmitEmpty).
    KONullAsEmpty = 1u << 1,
    // Left out of CopyOrCompare.
    KONoCopy = 1u << 2,
    // A copy onto an object of this very class stores the member as held, past the target's
    // setter, whose range check a value that a load stored may fail (the class ends its
    // interface map with COM_INTERFACE_ENTRY_KO_OWN_CLASS); any other target gets it through
    // its setter.
    KOCopyAsHeld = 1u << 3,
    // The accessors are plain: the getter answers the field as it is held (a missing child it
    // may create), the setter stores what it is given. A copy or compare against another
    // object of this very class then reaches that object's field where the kind can. The rows
    // that declare the plain accessors say so themselves; a class that overrides those
    // accessors lower down must not keep the flag.
    KOPlainAccessors = 1u << 4,
};

// The SAX element name of a member where it differs from the DOM name; NULL: not on the SAX path.
struct KOSaxName {
    const wchar_t* name;
};

struct KOMemberOptions {
    unsigned flags = 0;
    bool saxNamed = false;
    const wchar_t* sax = nullptr;
};
constexpr void KOApplyOption(KOMemberOptions& o, unsigned flags) { o.flags |= flags; }
constexpr void KOApplyOption(KOMemberOptions& o, KOMemberFlags flags) { o.flags |= unsigned(flags); }
constexpr void KOApplyOption(KOMemberOptions& o, KOSaxName sax) {
    o.saxNamed = true;
    o.sax = sax.name;
}
template <class... A>
constexpr KOMemberOptions KOOptions(A... options) {
    KOMemberOptions o;
    (KOApplyOption(o, options), ...);
    return o;
}

template <class X>
struct KOMemberRow {
    const wchar_t* dom = nullptr;  // NULL: not on the DOM path
    const wchar_t* sax = nullptr;  // NULL: not on the SAX path
    unsigned flags = 0;
    void (*load)(X& self, IXMLDOMElement* element, const KOMemberRow& row, PersistenceContext* context) = nullptr;
    void (*save)(X& self, IXMLDOMElement* element, const KOMemberRow& row, PersistenceContext* context) = nullptr;
    void (*saxEntry)(SAXElementMapBuilder<X>& builder, const KOMemberRow& row) = nullptr;
    // members is the CopyOrCompareMembers<I> of the walk.
    void (*copyOrCompare)(X& self, void* members) = nullptr;
};

template <int N>
struct KORowIndex {};

// The field of row N of X (declared by the row macro).
template <class X, int N>
struct KOField {
    static auto& Get(X& self) { return X::_koField(KORowIndex<N>{}, self); }
};

// The interface of a getter HRESULT (I::*)(T*).
template <class G>
struct KOGetterClass;
template <class C, class T>
struct KOGetterClass<HRESULT (C::*)(T*)> {
    using type = C;
};

// ---------------------------------------------------------------- value kinds
// A kind says how its member is loaded, saved, mapped and copied; Get and Put are the
// interface's accessors (nullptr for none).

namespace ko_kinds {

using namespace _xml_util;

struct String {
    static void Load(ATL::CComBSTR& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        ReadChild(e, name, &m.m_str);
    }
    static void Save(const ATL::CComBSTR& m, IXMLDOMElement* e, const wchar_t* name, unsigned flags,
                     PersistenceContext* context) {
        if (!m && (flags & KONullAsEmpty) && !ContextOmitsEmptyValues(context)) {
            static const ATL::CComBSTR empty(L"");  // NULL is written as empty text
            WriteChild(e, name, empty.m_str, context);
            return;
        }
        WriteChild(e, name, m.m_str, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXBSTRSerializer, nullptr, nullptr);
    }
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const ATL::CComBSTR& m, Get get, Put put) {
        c.String(m.m_str, get, put);
    }
    using HeldKind = String;
    template <class I, class Get>
    static bool CompareHeld(CopyOrCompareMembers<I>& c, const ATL::CComBSTR& m, const ATL::CComBSTR& theirs, Get) {
        c.StringHeld(m.m_str, theirs.m_str);
        return true;
    }
    template <class I, class Put>
    static void CopyHeld(CopyOrCompareMembers<I>& c, const ATL::CComBSTR& m, ATL::CComBSTR& theirs, Put) {
        c.StringInto(m.m_str, theirs);
    }
};

// The copy and compare steps of a kind K whose value is copied and compared as it is, through
// the accessors or, for a row with KOPlainAccessors, through the peer's field.
template <class K>
struct CopiedAsValue {
    template <class I, class M, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const M& m, Get get, Put put) {
        c.Value(m, get, put);
    }
    using HeldKind = K;
    template <class I, class M, class Get>
    static bool CompareHeld(CopyOrCompareMembers<I>& c, const M& m, const M& theirs, Get get) {
        c.ValueHeld(m, theirs, get);
        return true;
    }
    template <class I, class M, class Put>
    static void CopyHeld(CopyOrCompareMembers<I>& c, const M& m, M& theirs, Put put) {
        c.ValueInto(m, theirs, put);
    }
};

// A number held in any 4-byte integer, saved as a LONG.
struct Long : CopiedAsValue<Long> {
    template <class M>
    static void Load(M& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        LONG v = LONG(m);
        ReadChild(e, name, &v);
        m = M(v);
    }
    template <class M>
    static void Save(const M& m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext*) {
        WriteChild(e, name, LONG(m));
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXIntSerializer, nullptr, nullptr);
    }
};

// A value of type T read and written as it is (Tags: the kind's tag argument, if any), mapped
// with Serializer; copied as a flag (any non-zero value true) or as a value.
template <class T, const auto& Serializer, bool CopiedAsFlag, class... Tags>
struct Plain {
    static void Load(T& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        ReadChild(e, name, &m, Tags{}...);
    }
    static void Save(T m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext*) {
        WriteChild(e, name, m, Tags{}...);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, Serializer, nullptr, nullptr);
    }
    template <class I, class M, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const M& m, Get get, Put put) {
        if constexpr (CopiedAsFlag)
            c.Flag(m, get, put);
        else
            c.Value(m, get, put);
    }
    using HeldKind = Plain;
    template <class I, class M, class Get>
    static bool CompareHeld(CopyOrCompareMembers<I>& c, const M& m, const M& theirs, Get get) {
        if constexpr (CopiedAsFlag)
            c.FlagHeld(m, theirs);
        else
            c.ValueHeld(m, theirs, get);
        return true;
    }
    template <class I, class M, class Put>
    static void CopyHeld(CopyOrCompareMembers<I>& c, const M& m, M& theirs, Put put) {
        if constexpr (CopiedAsFlag)
            c.FlagInto(m, theirs);
        else
            c.ValueInto(m, theirs, put);
    }
};

using Double = Plain<double, ::_sax_util::g_SAXDoubleSerializer, false>;
// A flag held as bool.
using Flag = Plain<bool, ::_sax_util::g_SAXBoolSerializer, true>;
// A flag held as a 4-byte BOOL: loads as 1 or 0, saved "true" for any non-zero value.
struct BoolFlag {
    static void Load(BOOL& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        bool set = false;
        ReadChild(e, name, &set);
        m = set ? 1 : 0;
    }
    static void Save(BOOL m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext*) {
        WriteChild(e, name, m != 0);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXBoolSerializer, nullptr, nullptr);
    }
    template <class I, class M, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const M& m, Get get, Put put) {
        c.Flag(m, get, put);
    }
    using HeldKind = BoolFlag;
    template <class I, class M, class Get>
    static bool CompareHeld(CopyOrCompareMembers<I>& c, const M& m, const M& theirs, Get) {
        c.FlagHeld(m, theirs);
        return true;
    }
    template <class I, class M, class Put>
    static void CopyHeld(CopyOrCompareMembers<I>& c, const M& m, M& theirs, Put) {
        c.FlagInto(m, theirs);
    }
};
// A 16-bit number.
using Short = Plain<SHORT, ::_sax_util::g_SAXShortSerializer, false>;

// One signed 32-bit half of a CY (the upper one when High) as a number of its own, taken from and
// put into the 64-bit value, so that the text does not depend on the byte order. A missing DOM
// element gives 0 for its half. The copy step copies and compares the whole value: the row of
// the other half takes KONoCopy.
template <bool High>
struct CurrencyHalf : CopiedAsValue<CurrencyHalf<High>> {
    static void Load(CY& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        LONG half = 0;
        ReadChild(e, name, &half);
        ::_sax_util::codecs::CurrencyHalf<High>::Put(m, half);
    }
    static void Save(const CY& m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext*) {
        WriteChild(e, name, ::_sax_util::codecs::CurrencyHalf<High>::Get(m));
    }
    template <class B>
    static void Sax(B& b, const wchar_t* name, const CY* m) {
        b.Entry(name, m, ::_sax_util::g_SAXCurrencyHalfSerializer<High>, nullptr, nullptr);
    }
};

// A flag held as VARIANT_BOOL.
using VariantBool = Plain<VARIANT_BOOL, ::_sax_util::g_SAXVBoolSerializer, true, AsVariantBool>;

// An enum written as its tag (Tags: the tag map class) or, Bitwise, as a tag list.
template <class Tags, bool Bitwise = false>
struct Enum : CopiedAsValue<Enum<Tags, Bitwise>> {
    using As = std::conditional_t<Bitwise, AsTagList, AsTag>;
    template <class M>
    static void Load(M& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext*) {
        ReadChild(e, name, &m, As{Tags::Instance()});
    }
    template <class M>
    static void Save(const M& m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext* context) {
        WriteChild(e, name, m, As{Tags::Instance()}, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        const CEnumXmlTag* map = &Tags::Instance();
        if constexpr (Bitwise)
            b.Entry(name, m, ::_sax_util::g_SAXBitwiseEnumSerializer, map, map);
        else
            b.Entry(name, m, ::_sax_util::g_SAXEnumSerializer, map, map);
    }
};

// A child object (CComPtr<I>) saved as an object element, read back asked for I.
template <class I>
struct Object {
    static void Load(ATL::CComPtr<I>& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext* context) {
        ReadObjectMember(e, name, context, m);
    }
    static void Save(const ATL::CComPtr<I>& m, IXMLDOMElement* e, const wchar_t* name, unsigned,
                     PersistenceContext* context) {
        WriteObjectChild(e, name, m.p, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXObjectSerializer<I>, &::uuidof<I>(), nullptr);
    }
    template <class Owner, class Get, class Put>
    static void Copy(CopyOrCompareMembers<Owner>& c, Owner*, const ATL::CComPtr<I>& m, Get get, Put put) {
        c.Object(m.p, get, put);
    }
    using HeldKind = Object;
    template <class Owner, class Get>
    static bool CompareHeld(CopyOrCompareMembers<Owner>& c, const ATL::CComPtr<I>& m, const ATL::CComPtr<I>& theirs,
                            Get) {
        c.ObjectHeld(m.p, theirs.p);
        return true;
    }
    template <class Owner>
    static void CopyHeld(CopyOrCompareMembers<Owner>& c, const ATL::CComPtr<I>& m, ATL::CComPtr<I>& theirs) {
        c.ObjectInto(m.p, theirs);
    }
};

template <class Tags>
using TagList = Enum<Tags, true>;

// A child that the class's own getter creates when missing: a compare reads it through that
// getter, so both sides have it; otherwise as Object.
template <class I>
struct LazyObject : Object<I> {
    template <class Owner, class Get, class Put>
    static void Copy(CopyOrCompareMembers<Owner>& c, Owner* self, const ATL::CComPtr<I>& m, Get get, Put put) {
        c.LazyObject(self, m.p, get, put);
    }
    // Read as held only when both sides hold the child: a getter would create a missing one.
    using HeldKind = LazyObject;
    template <class Owner, class Get>
    static bool CompareHeld(CopyOrCompareMembers<Owner>& c, const ATL::CComPtr<I>& m, const ATL::CComPtr<I>& theirs,
                            Get) {
        if (!m || !theirs) return false;
        c.ObjectHeld(m.p, theirs.p);
        return true;
    }
};

inline constexpr wchar_t kNoContainer[] = L"";

// The items of a collection (std::vector<CComPtr<I>>), each an object element named by the row:
// on the DOM path inside a Container element (directly in the collection's element for an
// empty name), on the SAX path directly in the collection's element.
template <class I, const wchar_t* Container>
struct ItemsIn {
    template <class M>
    static void Load(M& m, IXMLDOMElement* e, const wchar_t* item, PersistenceContext* context) {
        CXmlSerializableVector<I> items(m);
        ReadXmlContainer(e, Container, item, items, context);
    }
    template <class M>
    static void Save(M& m, IXMLDOMElement* e, const wchar_t* item, unsigned, PersistenceContext* context) {
        CXmlSerializableVector<I> items(m);
        WriteXmlContainer(e, Container, item, items, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        b.Entry(name, m, ::_sax_util::g_SAXPtrVectorSerializer<I>, &::uuidof<I>(), nullptr);
    }
};

template <class I>
using Items = ItemsIn<I, kNoContainer>;

}  // namespace ko_kinds

// ---------------------------------------------------------------- rows

template <class X>
void KOExchangeRows(X& self, IXMLDOMElement* element, bool load, PersistenceContext* context);
template <class X, class I>
HRESULT KOCopyOrCompareMembers(X& self, I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode, const char* file,
                               int line);

template <class X, class F, class K>
struct KORowFunctions {
    static void Load(X& self, IXMLDOMElement* element, const KOMemberRow<X>& row, PersistenceContext* context) {
        if ((row.flags & KOKeepIfMissing) && !_xml_util::FindChildElement(element, row.dom)) return;
        K::Load(F::Get(self), element, row.dom, context);
    }
    static void Save(X& self, IXMLDOMElement* element, const KOMemberRow<X>& row, PersistenceContext* context) {
        K::Save(F::Get(self), element, row.dom, row.flags, context);
    }
    static void Sax(SAXElementMapBuilder<X>& builder, const KOMemberRow<X>& row) {
        K::Sax(builder, row.sax, std::addressof(F::Get(const_cast<X&>(*builder.Live()))));
    }
};

// Whether kind K itself says how it compares a peer's field (CompareHeld); a kind built on
// another, with a copy step of its own, does not.
template <class K>
constexpr bool KOComparesHeld() {
    if constexpr (requires { typename K::HeldKind; })
        return std::is_same_v<typename K::HeldKind, K>;
    else
        return false;
}

// Held: the row has KOPlainAccessors, so a copy onto or a compare with a peer (another object
// of X) writes or reads the peer's field where the kind can.
template <class X, class F, class K, auto Get, auto Put, bool Held>
void KORowCopyOrCompare(X& self, void* members) {
    using I = typename KOGetterClass<decltype(Get)>::type;
    auto& c = *static_cast<CopyOrCompareMembers<I>*>(members);
    if constexpr (requires(CopyOrCompareMembers<I>& m, X& x) { K::CopyToPeer(m, F::Get(x), x); }) {
        if (c.Copying() && c.Peer() && K::CopyToPeer(c, F::Get(self), *static_cast<X*>(c.Peer()))) return;
    }
    if constexpr (Held && KOComparesHeld<K>()) {
        if (c.Peer()) {
            X& peer = *static_cast<X*>(c.Peer());
            if (!c.Copying()) {
                if (K::CompareHeld(c, F::Get(self), F::Get(peer), Get)) return;
            } else if constexpr (requires(CopyOrCompareMembers<I>& m, X& x) { K::CopyHeld(m, F::Get(x), F::Get(x)); }) {
                K::CopyHeld(c, F::Get(self), F::Get(peer));
                return;
            } else if constexpr (requires(CopyOrCompareMembers<I>& m, X& x) {
                                     K::CopyHeld(m, F::Get(x), F::Get(x), Put);
                                 }) {
                K::CopyHeld(c, F::Get(self), F::Get(peer), Put);
                return;
            }
        }
    }
    K::Copy(c, static_cast<I*>(&self), F::Get(self), Get, Put);
}

template <class X, class F, class K, auto Get, auto Put, bool Held>
void KORowCopyAsHeld(X& self, void* members) {
    using I = typename KOGetterClass<decltype(Get)>::type;
    auto& c = *static_cast<CopyOrCompareMembers<I>*>(members);
    if (c.Copying()) {
        if (X* target = KOOwnClassObject<X>(c.Other())) {
            F::Get(*target) = F::Get(self);
            return;
        }
    }
    KORowCopyOrCompare<X, F, K, Get, Put, Held>(self, members);
}

// A row of a member of kind K; Get and Put (nullptr for none) take part in CopyOrCompare.
template <class X, class F, class K, auto Get, auto Put>
constexpr KOMemberRow<X> KOMakeRow(const wchar_t* dom, KOMemberOptions o) {
    KOMemberRow<X> row;
    row.dom = dom;
    row.sax = o.saxNamed ? o.sax : dom;
    row.flags = o.flags;
    if (dom) {
        row.load = &KORowFunctions<X, F, K>::Load;
        row.save = &KORowFunctions<X, F, K>::Save;
    }
    if (row.sax) row.saxEntry = &KORowFunctions<X, F, K>::Sax;
    if constexpr (!std::is_same_v<decltype(Get), std::nullptr_t>) {
        const bool held = o.flags & KOPlainAccessors;
        if (o.flags & KOCopyAsHeld) {
            if constexpr (requires { X::GetObjectCLSID(); })
                row.copyOrCompare = held ? &KORowCopyAsHeld<X, F, K, Get, Put, true>
                                         : &KORowCopyAsHeld<X, F, K, Get, Put, false>;
            else
                throw "KOCopyAsHeld: only a COM class knows its own objects";  // no constant row
        } else if (!(o.flags & KONoCopy)) {
            row.copyOrCompare = held ? &KORowCopyOrCompare<X, F, K, Get, Put, true>
                                     : &KORowCopyOrCompare<X, F, K, Get, Put, false>;
        }
    }
    return row;
}

template <class X, auto Fn>
struct KOHookFunctions {
    static void Load(X& self, IXMLDOMElement* element, const KOMemberRow<X>&, PersistenceContext* context) {
        (self.*Fn)(element, true, context);
    }
    static void Save(X& self, IXMLDOMElement* element, const KOMemberRow<X>&, PersistenceContext* context) {
        (self.*Fn)(element, false, context);
    }
};

// A row on the DOM path whose F::Load and F::Save exchange a part of their own.
template <class X, class F>
constexpr KOMemberRow<X> KOMakeDomPartRow() {
    KOMemberRow<X> row;
    row.dom = L"";
    row.load = &F::Load;
    row.save = &F::Save;
    return row;
}

template <class X, auto Fn>
constexpr KOMemberRow<X> KOMakeHookRow() {
    return KOMakeDomPartRow<X, KOHookFunctions<X, Fn>>();
}

// A row on the SAX path alone, whose entry puts what it maps.
template <class X>
constexpr KOMemberRow<X> KOMakeSaxOnlyRow(void (*entry)(SAXElementMapBuilder<X>&, const KOMemberRow<X>&)) {
    KOMemberRow<X> row;
    row.saxEntry = entry;
    return row;
}

template <class X, int N>
void KOSaxRow(SAXElementMapBuilder<X>& builder, const KOMemberRow<X>&) {
    X::_koSaxAux(KORowIndex<N>{}, builder);
}

template <class X, class Base>
void KOSaxChain(SAXElementMapBuilder<X>& builder, const KOMemberRow<X>&) {
    builder.template Chain<Base>();
}

// A base part (a base class with rows of its own, declared with BEGIN_KO_MEMBERS over the part
// and the interface its accessors speak): its rows at this place on the DOM path and in the
// copy walk, its SAX map as a chain entry.
template <class X, class Base>
struct KOBasePartFunctions {
    static void Load(X& self, IXMLDOMElement* element, const KOMemberRow<X>&, PersistenceContext* context) {
        KOExchangeRows(static_cast<Base&>(self), element, true, context);
    }
    static void Save(X& self, IXMLDOMElement* element, const KOMemberRow<X>&, PersistenceContext* context) {
        KOExchangeRows(static_cast<Base&>(self), element, false, context);
    }
    template <class I>
    static void Copy(X& self, void* members);
};

template <class X, class Base>
constexpr KOMemberRow<X> KOMakeBasePartRow();

// ---------------------------------------------------------------- the table

template <class X, int N>
concept KOHasRow = requires { X::_koRow(KORowIndex<N>{}); };

template <class X, int N>
constexpr void KOPutRow(KOMemberRow<X>* rows, size_t& at) {
    if constexpr (KOHasRow<X, N>) rows[at++] = X::_koRow(KORowIndex<N>{});
}

// The rows of X in order: the row functions with indexes below End.
template <class X, int End>
constexpr auto KOCollectRows() {
    return []<int... N>(std::integer_sequence<int, N...>) {
        constexpr size_t count = (size_t(0) + ... + size_t(KOHasRow<X, N> ? 1 : 0));
        std::array<KOMemberRow<X>, count> rows{};
        size_t at = 0;
        (KOPutRow<X, N>(rows.data(), at), ...);
        return rows;
    }(std::make_integer_sequence<int, End>{});
}

// Calls f(row) for each row of X in order. The rows are constants here, so the compiler calls
// their functions directly.
template <class X, int N, class F>
inline void KOVisitRow(F& f) {
    if constexpr (KOHasRow<X, N>) {
        static constexpr KOMemberRow<X> row = X::_koRow(KORowIndex<N>{});
        f(row);
    }
}
template <class X, class F>
inline void KOForEachRow(F&& f) {
    [&]<int... N>(std::integer_sequence<int, N...>) {
        (KOVisitRow<X, N>(f), ...);
    }(std::make_integer_sequence<int, X::_koRowEnd>{});
}

// The DOM exchange of X's rows alone.
template <class X>
void KOExchangeRows(X& self, IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (load) {
        KOForEachRow<X>([&](const KOMemberRow<X>& row) {
            if (row.load) row.load(self, element, row, context);
        });
    } else {
        KOForEachRow<X>([&](const KOMemberRow<X>& row) {
            if (row.save) row.save(self, element, row, context);
        });
    }
}

// The DOM exchange of X: a save writes the version attribute first.
template <class X>
void KOExchangeMembers(X& self, IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (!load) _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
    KOExchangeRows(self, element, load, context);
}

template <class X>
void KOBuildSaxElementMap(SAXElementMapBuilder<X>& builder) {
    for (const KOMemberRow<X>& row : X::_KOMembers())
        if (row.saxEntry) row.saxEntry(builder, row);
}

// CopyOrCompare over X's rows in order, with the bad-mode report naming file and line.
template <class X, class I>
HRESULT KOCopyOrCompareMembers(X& self, I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode, const char* file,
                               int line) {
    CopyOrCompareMembers<I> members(other, deep, equal, mode, file, line);
    if (KOSameClass(static_cast<I*>(&self), other)) members.SetPeer(static_cast<X*>(other));
    KOForEachRow<X>([&](const KOMemberRow<X>& row) {
        if (row.copyOrCompare && !members.Done()) row.copyOrCompare(self, &members);
    });
    return members.Result();
}

// The same where only another object of class interface D takes part: other is asked for D
// first; an object without it compares unequal and is refused as a copy target with
// E_NOINTERFACE, untouched.
template <class D, class X, class I>
HRESULT KOCopyOrCompareMembersAs(X& self, I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode,
                                 const char* file, int line) {
    HRESULT hr = S_OK;
    ::ATL::CComPtr<D> same;  // released on every path
    if (!CopyOrCompareProceedAs(other, equal, mode, file, line, &same, &hr)) return hr;
    return KOCopyOrCompareMembers(self, same.p, deep, equal, mode, file, line);
}

template <class X, class Base>
template <class I>
void KOBasePartFunctions<X, Base>::Copy(X& self, void* members) {
    using BaseI = typename Base::_KOIface;
    auto& m = *static_cast<CopyOrCompareMembers<I>*>(members);
    m.Run([&] {
        return KOCopyOrCompareMembers(static_cast<Base&>(self), static_cast<BaseI*>(m.Other()), m.Deep(), m.Equal(),
                                      m.Copying() ? KOCopyMode : KOCompareMode, KO_HERE);
    });
}

template <class X, class Base>
constexpr KOMemberRow<X> KOMakeBasePartRow() {
    KOMemberRow<X> row = KOMakeDomPartRow<X, KOBasePartFunctions<X, Base>>();
    row.saxEntry = &KOSaxChain<X, Base>;
    row.copyOrCompare = &KOBasePartFunctions<X, Base>::template Copy<typename X::_KOIface>;
    return row;
}

// ---------------------------------------------------------------- macros

#define BEGIN_KO_MEMBERS(x, iface)        \
public:                                    \
    using _KOSelf = x;                     \
    using _KOIface = iface;                \
    enum { _koRowBase = __COUNTER__ };

#define END_KO_MEMBERS()                                                                           \
    enum { _koRowEnd = __COUNTER__ - _koRowBase };                                                 \
    static const auto& _KOMembers() {                                                              \
        static constexpr auto rows = ::KOCollectRows<_KOSelf, _koRowEnd>();                        \
        return rows;                                                                               \
    }                                                                                              \
    static void _BuildSAXElementMap(::SAXElementMapBuilder<_KOSelf>& builder) {                    \
        ::KOBuildSaxElementMap(builder);                                                           \
    }

// A row over the field expression field of kind (a ko_kinds type), with accessors get and put
// (nullptr for none); n is the row's counter.
#define KO_ROW_AT_(n, field, kind, get, put, dom, ...)                                             \
    static auto& _koField(::KORowIndex<n - _koRowBase>, _KOSelf& self) { return self.field; }     \
    static constexpr ::KOMemberRow<_KOSelf> _koRow(::KORowIndex<n - _koRowBase>) {               \
        return ::KOMakeRow<_KOSelf, ::KOField<_KOSelf, n - _koRowBase>, kind, get, put>(          \
            dom, ::KOOptions(__VA_ARGS__));                                                        \
    }
#define KO_ROW_N_(n, field, kind, get, put, dom, ...) KO_ROW_AT_(n, field, kind, get, put, dom, __VA_ARGS__)
// A row over any field expression, without accessors or a CopyOrCompare step.
#define KO_FIELD_ROW(field, kind, dom, ...) KO_ROW_N_(__COUNTER__, field, kind, nullptr, nullptr, dom, __VA_ARGS__)
// A row of property name held in field, whose accessors the class writes itself.
#define KO_PROPERTY_ROW(name, field, kind, dom, ...) \
    KO_ROW_N_(__COUNTER__, field, kind, &_KOIface::get_##name, &_KOIface::put_##name, dom, __VA_ARGS__)

// The options of a row that declares the plain accessors.
#define KO_HELD_(...) ::KOPlainAccessors __VA_OPT__(, ) __VA_ARGS__

#define KO_STRING_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::String, dom, __VA_ARGS__)
#define KO_STRING(name, dom, ...) KO_STRING_PROPERTY(name) KO_STRING_ROW(name, dom, KO_HELD_(__VA_ARGS__))
#define KO_LONG_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::Long, dom, __VA_ARGS__)
#define KO_LONG(name, type, dom, ...) KO_VALUE_PROPERTY(name, type) KO_LONG_ROW(name, dom, KO_HELD_(__VA_ARGS__))
#define KO_DOUBLE_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::Double, dom, __VA_ARGS__)
#define KO_DOUBLE(name, dom, ...) KO_VALUE_PROPERTY(name, double) KO_DOUBLE_ROW(name, dom, KO_HELD_(__VA_ARGS__))
#define KO_FLAG_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::Flag, dom, __VA_ARGS__)
#define KO_FLAG(name, dom, ...) KO_FLAG_PROPERTY(name) KO_FLAG_ROW(name, dom, KO_HELD_(__VA_ARGS__))
// A flag held as a 4-byte BOOL, whose setter stores 1 or 0.
#define KO_BOOL_FLAG_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::BoolFlag, dom, __VA_ARGS__)
#define KO_BOOL_FLAG(name, dom, ...) KO_FLAG_PROPERTY(name) KO_BOOL_FLAG_ROW(name, dom, KO_HELD_(__VA_ARGS__))
// A VARIANT_BOOL field, stored as the setter receives it.
#define KO_VBOOL_ROW(name, dom, ...) KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::VariantBool, dom, __VA_ARGS__)
#define KO_VBOOL(name, dom, ...) KO_VALUE_PROPERTY(name, VARIANT_BOOL) KO_VBOOL_ROW(name, dom, KO_HELD_(__VA_ARGS__))
#define KO_ENUM_ROW(name, tags, dom, ...) \
    KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::Enum<tags>, dom, __VA_ARGS__)
#define KO_ENUM(name, type, tags, dom, ...) KO_VALUE_PROPERTY(name, type) KO_ENUM_ROW(name, tags, dom, KO_HELD_(__VA_ARGS__))
#define KO_FLAGSET_ROW(name, tags, dom, ...) \
    KO_PROPERTY_ROW(name, m_##name, ::ko_kinds::TagList<tags>, dom, __VA_ARGS__)
// The items of a collection held in field (a vector of CComPtr<iface>).
#define KO_ITEMS_ROW(field, iface, dom, ...) KO_FIELD_ROW(field, ::ko_kinds::Items<iface>, dom, __VA_ARGS__)
// The same inside a DOM container element named by the constant container (a wchar_t array).
#define KO_ITEMS_IN_ROW(field, iface, container, dom, ...) \
    KO_ITEMS_IN_ROW_N_(__LINE__, field, iface, container, dom, __VA_ARGS__)
#define KO_ITEMS_IN_ROW_N_(line, field, iface, container, dom, ...) KO_ITEMS_IN_ROW_AT_(line, field, iface, container, dom, __VA_ARGS__)
#define KO_ITEMS_IN_ROW_AT_(line, field, iface, container, dom, ...)       \
    using _koItems##line = ::ko_kinds::ItemsIn<iface, container>;          \
    KO_FIELD_ROW(field, _koItems##line, dom, __VA_ARGS__)
#define KO_OBJECT_ROW(name, iface, dom, ...) \
    KO_PROPERTY_ROW(name, m_sp##name, ::ko_kinds::Object<iface>, dom, __VA_ARGS__)
// A child created by the class's own getter (written by the class), compared through it.
#define KO_LAZY_OBJECT_ROW(name, iface, dom, ...) \
    KO_PROPERTY_ROW(name, m_sp##name, ::ko_kinds::LazyObject<iface>, dom, __VA_ARGS__)
#define KO_OBJECT(name, iface, dom, ...) KO_OBJECT_PROPERTY(name, iface) KO_OBJECT_ROW(name, iface, dom, KO_HELD_(__VA_ARGS__))

// The DOM walk calls fn(element, load, context) at this place.
#define KO_XML_HOOK_AT_(n, fn)                                                                      \
    static constexpr ::KOMemberRow<_KOSelf> _koRow(::KORowIndex<n - _koRowBase>) {               \
        return ::KOMakeHookRow<_KOSelf, &_KOSelf::fn>();                                           \
    }
#define KO_XML_HOOK_N_(n, fn) KO_XML_HOOK_AT_(n, fn)
#define KO_XML_HOOK(fn) KO_XML_HOOK_N_(__COUNTER__, fn)

// A SAX-only element of field with the auxiliary member aux, handled by serializer.
#define KO_SAX_AUX_AT_(n, name, field, aux, serializer)                                              \
    static void _koSaxAux(::KORowIndex<n - _koRowBase>, ::SAXElementMapBuilder<_KOSelf>& builder) { \
        const _KOSelf* live = builder.Live();                                                       \
        builder.EntryWithAux(name, &live->field, &live->aux, serializer, nullptr, nullptr);         \
    }                                                                                               \
    static constexpr ::KOMemberRow<_KOSelf> _koRow(::KORowIndex<n - _koRowBase>) {                \
        return ::KOMakeSaxOnlyRow<_KOSelf>(&::KOSaxRow<_KOSelf, n - _koRowBase>);                                           \
    }
#define KO_SAX_AUX_N_(n, name, field, aux, serializer) KO_SAX_AUX_AT_(n, name, field, aux, serializer)
#define KO_SAX_AUX(name, field, aux, serializer) KO_SAX_AUX_N_(__COUNTER__, name, field, aux, serializer)

// The base part's rows at this place (its SAX map as a chain entry).
#define KO_BASE_PART_AT_(n, base)                                                                  \
    static constexpr ::KOMemberRow<_KOSelf> _koRow(::KORowIndex<n - _koRowBase>) {               \
        return ::KOMakeBasePartRow<_KOSelf, base>();                                               \
    }
#define KO_BASE_PART_N_(n, base) KO_BASE_PART_AT_(n, base)
#define KO_BASE_PART(base) KO_BASE_PART_N_(__COUNTER__, base)

// The base part's SAX map at this place, alone.
#define KO_SAX_CHAIN_AT_(n, base)                                                                   \
    static constexpr ::KOMemberRow<_KOSelf> _koRow(::KORowIndex<n - _koRowBase>) {               \
        return ::KOMakeSaxOnlyRow<_KOSelf>(&::KOSaxChain<_KOSelf, base>);                                               \
    }
#define KO_SAX_CHAIN_N_(n, base) KO_SAX_CHAIN_AT_(n, base)
#define KO_SAX_CHAIN(base) KO_SAX_CHAIN_N_(__COUNTER__, base)

// A member of any kind (a ko_kinds type) held in m_<name>, with the plain get_/put_ pair of type.
#define KO_VALUE(name, type, kind, dom, ...) \
    KO_VALUE_PROPERTY(name, type) KO_PROPERTY_ROW(name, m_##name, kind, dom, KO_HELD_(__VA_ARGS__))
