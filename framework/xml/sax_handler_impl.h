// The SAX faces of a class, over its element map (sax_element_map.h):
//   IVOXmlSerializeImpl<T>     writes the members on the caller's XmlWriter;
//   IVOSAXEventHandlerImpl<T>  takes the caller's reader's events and stores the values.
// T derives from both, declares its map with its member rows (member_table.h) or with
// BEGIN_SAX_ELEMENT_MAP, its class name with DECLARE_KO_CLASS_NAME, and lists
// COM_INTERFACE_ENTRY_KO_XML_SERIALIZE() and IVOSAXEventHandler in its COM map. The classes whose
// kinds are written as "vos:" texts override DeclareNamespaces with DeclareAreaKindNamespace.
//
// Boundaries: a raised _com_error is answered as its HRESULT, a std::exception as
// E_OUTOFMEMORY, with no error information.
#pragma once

#include <cwchar>
#include <type_traits>

#include "classname.h"
#include "ko_error_x.h"
#include "persist.h"
#include "persist/sax_class_texts.h"
#include "persist/sax_known_names.h"
#include "private_face.h"
#include "sax_element_map.h"
#include "sax_serializers.h"

// IVOXmlSerialize, and the private faces of the SAX path: for the writer the one that answers
// the class's texts, for the reader the one of known names (a class with IVOSAXEventHandlerImpl,
// whose map lists IVOSAXEventHandler too). One entry answers both, so that any other IID costs
// one call more here, as before.
#define COM_INTERFACE_ENTRY_KO_XML_SERIALIZE() \
    COM_INTERFACE_ENTRY(IVOXmlSerialize)       \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, nullptr, nullptr, &::KOSaxPrivateFace<_ComMapClass>},

template <class C>
HRESULT KOSaxPrivateFace(void* p, REFIID riid, void** ppv) {
    C* object = static_cast<C*>(p);
    IUnknown* face = nullptr;
    if (riid == IID_SaxSerializeWithTexts) {
        face = static_cast<SaxSerializeWithTexts*>(object);
    } else if constexpr (std::is_base_of_v<SaxKnownNameHandler, C>) {
        // Not for a class below the handler's T that answers a call itself: the face asks T.
        if (riid == IID_SaxKnownNameHandler && C::template SaxCallsAreThoseOf<C>())
            face = static_cast<SaxKnownNameHandler*>(object);
    }
    if (!face) return E_NOINTERFACE;
    face->AddRef();
    *ppv = face;
    return S_OK;
}

template <class T>
class IVOXmlSerializeImpl : public SaxSerializeWithTexts {
    static constexpr const wchar_t* kVersion = L"2";

public:
    STDMETHOD(GetClassName)(BSTR* className) override { return KOGetXmlClassName<T>(className); }

    STDMETHOD(GetVersion)(BSTR* version) override {
        if (!version) return E_POINTER;
        *version = nullptr;
        *version = SysAllocString(kVersion);
        return *version ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHOD(DeclareNamespaces)(NamespaceSink*) override { return S_OK; }

    // The class name and version above, which a class that answers them object by object must
    // not inherit (it answers NULL here); the namespaces only when T keeps DeclareNamespaces.
    const SaxClassTexts* ClassTexts() const noexcept override {
        static constexpr bool kDeclares =
            !std::is_same_v<decltype(&T::DeclareNamespaces), HRESULT (STDMETHODCALLTYPE IVOXmlSerializeImpl::*)(NamespaceSink*)>;
        static const SaxClassTexts texts{T::GetXmlClassName(), kVersion, kDeclares};
        return &texts;
    }

    // The context may be NULL; it is only handed to the writer.
    STDMETHOD(Serialize)(XmlWriter* writer, PersistenceContext* context) override {
        if (!writer) return E_INVALIDARG;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        WriteElementMap(self, CSAXElementMapImpl<T>::ElementMapOf(self), 0, writer, context);
        return S_OK;
        KO_PERSIST_END
    }
};

template <class T>
class IVOSAXEventHandlerImpl : public SaxKnownNameHandler {
    using Index = SAXElementIndex;
    using Known = SAXElementIndex::Known;
    using Self = IVOSAXEventHandlerImpl;

public:
    // The kind is always set: 2 for the object's own element (NULL or empty name), which
    // empties the vectors and maps first; 0 for a name outside the map (S_FALSE) and for an
    // entry without serializer; otherwise the serializer's.
    STDMETHOD(StartElement)(LPCWSTR name, void* attributes, ValueKind* kind) override {
        if (!kind) return E_POINTER;
        *kind = ValueKindNone;
        const Index* index = BuiltIndex();
        if (!index || !name || !*name) return StartOther(name, attributes, kind);
        // Mostly the name that follows the last one in the map, or the last one again.
        const Known* k = &index->KnownAt(m_saxNext);
        if (!Index::Names(*k, name) && !Index::Names(*(k = &index->KnownAt(m_saxLast)), name))
            return StartOther(name, attributes, kind);
        return StartAt(*k, name, attributes, kind);
    }

    STDMETHOD(EndElement)(LPCWSTR name) override {
        if (!name || !*name) return S_OK;
        const Index* index = BuiltIndex();
        if (!index) return EndOther(name);
        // Mostly the element last started, or the one that holds it.
        const Known* k = &index->KnownAt(m_saxLast);
        if (!Index::Names(*k, name)) {
            if (!Index::Names(*(k = &index->KnownAt(k->parent)), name)) return EndOther(name);
        }
        return EndAt(*k, name);
    }

    STDMETHOD(Characters)(LPCWSTR, LONG) override { return E_NOTIMPL; }

    STDMETHOD(ObjectValue)(LPCWSTR name, IUnknown* object) override { return Deliver(name, object, ValueKindObject); }
    STDMETHOD(StringValue)(LPCWSTR name, BSTR value) override { return Deliver(name, value, ValueKindString); }
    STDMETHOD(LongValue)(LPCWSTR name, LONG value) override { return Deliver(name, &value, ValueKindLong); }
    STDMETHOD(ULongValue)(LPCWSTR name, ULONG value) override { return Deliver(name, &value, ValueKindULong); }
    STDMETHOD(DoubleValue)(LPCWSTR name, DOUBLE value) override { return Deliver(name, &value, ValueKindDouble); }
    STDMETHOD(VariantValue)(LPCWSTR name, VARIANT value) override { return Deliver(name, &value, ValueKindVariant); }
    STDMETHOD(BoolValue)(LPCWSTR name, VARIANT_BOOL value) override {
        const BYTE flag = value ? 1 : 0;
        return Deliver(name, &flag, ValueKindBool);
    }

    // Resets the members of map, which must be this class's own map at base offset 0 or a map
    // of its chain at that part's offset; any other map (or offset) answers E_INVALIDARG and
    // nothing is read through the pointer. A NULL map resets nothing.
    STDMETHOD(ResetElements)(void* map, LONG baseOffset) override {
        if (!map) return S_OK;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        const SAXElementMapEntry* own = CSAXElementMapImpl<T>::ElementMapOf(self);
        if (!IsElementMapOfChain(own, 0, map, baseOffset)) return E_INVALIDARG;
        ResetElementMap(this, self, static_cast<const SAXElementMapEntry*>(map), baseOffset);
        return S_OK;
        KO_PERSIST_END
    }

    // Whether the handler calls of class C, T or a class derived from it, are those of T.
    template <class C>
    static constexpr bool SaxCallsAreThoseOf() {
        return std::is_same_v<decltype(&C::StartElement), decltype(&T::StartElement)> &&
               std::is_same_v<decltype(&C::EndElement), decltype(&T::EndElement)> &&
               std::is_same_v<decltype(&C::ObjectValue), decltype(&T::ObjectValue)> &&
               std::is_same_v<decltype(&C::StringValue), decltype(&T::StringValue)> &&
               std::is_same_v<decltype(&C::LongValue), decltype(&T::LongValue)> &&
               std::is_same_v<decltype(&C::ULongValue), decltype(&T::ULongValue)> &&
               std::is_same_v<decltype(&C::DoubleValue), decltype(&T::DoubleValue)> &&
               std::is_same_v<decltype(&C::VariantValue), decltype(&T::VariantValue)> &&
               std::is_same_v<decltype(&C::BoolValue), decltype(&T::BoolValue)>;
    }

    // The reader's calls with the name's length and the known name found at the start. Where T
    // answers a call itself, its answer is the public call's.
    HRESULT StartKnown(LPCWSTR name, size_t length, ValueKind* kind, uint32_t* known) override {
        *known = kSaxNoKnownName;
        if constexpr (OwnStart()) {
            return StartElement(name, nullptr, kind);
        } else {
            *kind = ValueKindNone;
            if (const Index* index = BuiltIndex()) {
                const Known* k = &index->KnownAt(m_saxNext);
                if (Index::Names(*k, name, length) || Index::Names(*(k = &index->KnownAt(m_saxLast)), name, length)) {
                    *known = k->number | (!OwnEnd() && (k->traits & SAXEndsNothing) ? kSaxEndsNothing : 0);
                    return StartAt(*k, name, nullptr, kind);
                }
            }
            return StartOther(name, nullptr, kind, known);
        }
    }

    HRESULT EndKnown(LPCWSTR name, uint32_t known) override {
        if constexpr (OwnEnd()) {
            return EndElement(name);
        } else {
            const Index* index = BuiltIndex();
            known &= ~kSaxEndsNothing;  // kSaxNoKnownName stays beyond every known name
            if (!index || known >= index->NoKnown()) return IVOSAXEventHandlerImpl::EndElement(name);
            return EndAt(index->KnownAt(uint16_t(known)), name);
        }
    }

    HRESULT ValueKnown(LPCWSTR name, uint32_t known, const void* value, ValueKind kind) override {
        if constexpr (OwnValues()) {
            return ValueThroughT(name, value, kind);
        } else {
            const Index* index = BuiltIndex();
            known &= ~kSaxEndsNothing;  // kSaxNoKnownName stays beyond every known name
            if (!index || known >= index->NoKnown()) return Deliver(name, value, kind);
            const Known& k = index->KnownAt(uint16_t(known));
            return DeliverEntry(k.found, k.base, name, value, kind);
        }
    }

private:
    // Whether T answers a call itself (asked where T is complete).
    static constexpr bool OwnStart() {
        return !std::is_same_v<decltype(&T::StartElement), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, void*, ValueKind*)>;
    }
    static constexpr bool OwnEnd() {
        return !std::is_same_v<decltype(&T::EndElement), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR)>;
    }
    static constexpr bool OwnValues() {
        return !std::is_same_v<decltype(&T::ObjectValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, IUnknown*)> ||
               !std::is_same_v<decltype(&T::StringValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, BSTR)> ||
               !std::is_same_v<decltype(&T::LongValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, LONG)> ||
               !std::is_same_v<decltype(&T::ULongValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, ULONG)> ||
               !std::is_same_v<decltype(&T::DoubleValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, DOUBLE)> ||
               !std::is_same_v<decltype(&T::VariantValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, VARIANT)> ||
               !std::is_same_v<decltype(&T::BoolValue), HRESULT (STDMETHODCALLTYPE Self::*)(LPCWSTR, VARIANT_BOOL)>;
    }

    // The class's index once an object has built it; NULL before.
    static const Index* BuiltIndex() noexcept { return CSAXElementMapImpl<T>::BuiltIndex(); }

    // The numbers of the known names (SAXElementIndex) of the element last started or ended and
    // of the one likely to start next, at most the index's NoKnown(): the value and the end of
    // an element, and the next element of a text written in map order, are then found by one
    // comparison. Only hints: a name is always compared with the known name's text, whose
    // answer is the lookup's.
    uint16_t m_saxLast = 0;
    uint16_t m_saxNext = 0;

    // A start whose name is the known name k's.
    HRESULT StartAt(const Known& k, LPCWSTR name, void* attributes, ValueKind* kind) {
        m_saxLast = k.number;
        m_saxNext = uint16_t(k.number + 1);
        if (k.traits & SAXStartByNames) {
            *kind = k.kind;
            return S_OK;
        }
        return StartEntry(k.found, k.base, name, attributes, kind);
    }

    // The object's own element, a name that is no hint's, or a map not built yet; *known, when
    // asked, receives the known name that name is (left as it is for none).
    [[gnu::noinline]] HRESULT StartOther(LPCWSTR name, void* attributes, ValueKind* kind, uint32_t* known = nullptr) {
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        const Index& index = CSAXElementMapImpl<T>::IndexOf(self);
        if (!name || !*name) {
            HRESULT hr = ResetOwnElements(self, index);
            if (FAILED(hr)) return hr;
            m_saxLast = index.NoKnown();
            m_saxNext = 0;
            *kind = ValueKindObject;
            return S_OK;
        }
        LONG base = 0;
        uint16_t at = 0;
        const SAXElementMapEntry* e = index.Find(name, &base, &at);
        m_saxLast = at;
        m_saxNext = at == index.NoKnown() ? 0 : uint16_t(at + 1);
        if (known && at != index.NoKnown()) *known = at;
        if (index.KnownAt(at).traits & SAXStartByNames) {
            *kind = index.KnownAt(at).kind;
            return S_OK;
        }
        return StartEntry(e, base, name, attributes, kind);
        KO_PERSIST_END
    }

    HRESULT StartEntry(const SAXElementMapEntry* e, LONG base, LPCWSTR name, void* attributes, ValueKind* kind) {
        if (!e) return S_FALSE;
        if (!e->serializer) return S_OK;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        ValueKind answered = ValueKindNone;
        e->serializer->StartElement(e->name, name, attributes, ElementMember(self, base, e), e->memberSize,
                                    ElementAux(self, base, e), &answered);
        *kind = answered;
        return S_OK;
        KO_PERSIST_END
    }

    // An end whose name is the known name k's.
    HRESULT EndAt(const Known& k, LPCWSTR name) {
        m_saxLast = k.number;
        if (k.traits & SAXEndsNothing) return S_OK;
        return EndEntry(k.found, k.base, name);
    }

    [[gnu::noinline]] HRESULT EndOther(LPCWSTR name) {
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        const Index& index = CSAXElementMapImpl<T>::IndexOf(self);
        LONG base = 0;
        uint16_t at = 0;
        const SAXElementMapEntry* e = index.Find(name, &base, &at);
        if (at != index.NoKnown()) {
            m_saxLast = at;
            if (index.KnownAt(at).traits & SAXEndsNothing) return S_OK;
        }
        return EndEntry(e, base, name);
        KO_PERSIST_END
    }

    HRESULT EndEntry(const SAXElementMapEntry* e, LONG base, LPCWSTR name) {
        if (!e) return S_FALSE;
        if (!e->serializer) return S_OK;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        e->serializer->EndElement(e->name, name, ElementMember(self, base, e), e->memberSize, ElementAux(self, base, e));
        return S_OK;
        KO_PERSIST_END
    }

    // What ResetElements(own map, 0) does: when T keeps this ResetElements, the entries that
    // the index lists, straight (the chain's maps would come back to it).
    HRESULT ResetOwnElements(T* self, const Index& index) {
        constexpr bool kOwnReset =
            std::is_same_v<decltype(&T::ResetElements), HRESULT (STDMETHODCALLTYPE IVOSAXEventHandlerImpl::*)(void*, LONG)>;
        if constexpr (kOwnReset) {
            if (const std::vector<Index::ResetItem>* resets = index.Resets()) {
                for (const Index::ResetItem& r : *resets)
                    r.entry->serializer->Reset(r.entry->name, ElementMember(self, r.base, r.entry), r.entry->memberSize,
                                               ElementAux(self, r.base, r.entry));
                return S_OK;
            }
        }
        return ResetElements(const_cast<SAXElementMapEntry*>(CSAXElementMapImpl<T>::ElementMapOf(self)), 0);
    }

    HRESULT Deliver(LPCWSTR name, const void* value, ValueKind kind) {
        const Index* index = BuiltIndex();
        if (!index || !name) return DeliverOther(name, value, kind);
        const Known& k = index->KnownAt(m_saxLast);
        if (!Index::Names(k, name)) return DeliverOther(name, value, kind);
        return DeliverEntry(k.found, k.base, name, value, kind);
    }

    [[gnu::noinline]] HRESULT DeliverOther(LPCWSTR name, const void* value, ValueKind kind) {
        KO_PERSIST_BEGIN
        LONG base = 0;
        const SAXElementMapEntry* e = CSAXElementMapImpl<T>::IndexOf(static_cast<T*>(this)).Find(name, &base);
        return DeliverEntry(e, base, name, value, kind);
        KO_PERSIST_END
    }

    HRESULT DeliverEntry(const SAXElementMapEntry* e, LONG base, LPCWSTR name, const void* value, ValueKind kind) {
        if (!e) return E_UNEXPECTED;
        if (!e->serializer) return S_OK;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        e->serializer->SetValue(e->name, name, ElementMember(self, base, e), e->memberSize, ElementAux(self, base, e),
                                value, kind, e->readParam);
        return S_OK;
        KO_PERSIST_END
    }

    // ValueKnown's value handed to the public call of its kind, which T answers itself.
    HRESULT ValueThroughT(LPCWSTR name, const void* value, ValueKind kind) { return SaxPublicValue(this, name, value, kind); }
};
