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
#include "private_face.h"
#include "sax_element_map.h"
#include "sax_serializers.h"

// IVOXmlSerialize and, for the SAX writer, the face that answers the class's texts.
#define COM_INTERFACE_ENTRY_KO_XML_SERIALIZE() \
    COM_INTERFACE_ENTRY(IVOXmlSerialize)       \
    COM_INTERFACE_ENTRY_KO_PRIVATE_FACE(SaxSerializeWithTexts, IID_SaxSerializeWithTexts)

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
class IVOSAXEventHandlerImpl : public IVOSAXEventHandler {
    using Index = SAXElementIndex;
    using Known = SAXElementIndex::Known;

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
        m_saxLast = k->number;
        m_saxNext = uint16_t(k->number + 1);
        if (k->traits & SAXStartByNames) {
            *kind = k->kind;
            return S_OK;
        }
        return StartEntry(k->found, k->base, name, attributes, kind);
    }

    STDMETHOD(EndElement)(LPCWSTR name) override {
        if (!name || !*name) return S_OK;
        const Index* index = BuiltIndex();
        if (!index) return EndOther(name);
        // Mostly the element last started, or the one that holds it.
        const Known* k = &index->KnownAt(m_saxLast);
        if (!Index::Names(*k, name)) {
            if (!Index::Names(*(k = &index->KnownAt(k->parent)), name)) return EndOther(name);
            m_saxLast = k->number;
        }
        if (k->traits & SAXEndsNothing) return S_OK;
        return EndEntry(k->found, k->base, name);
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

private:
    // The class's index once an object has built it; NULL before.
    static const Index* BuiltIndex() noexcept { return CSAXElementMapImpl<T>::BuiltIndex(); }

    // The numbers of the known names (SAXElementIndex) of the element last started or ended and
    // of the one likely to start next, at most the index's NoKnown(): the value and the end of
    // an element, and the next element of a text written in map order, are then found by one
    // comparison. Only hints: a name is always compared with the known name's text, whose
    // answer is the lookup's.
    uint16_t m_saxLast = 0;
    uint16_t m_saxNext = 0;

    // The object's own element, a name that is no hint's, or a map not built yet.
    [[gnu::noinline]] HRESULT StartOther(LPCWSTR name, void* attributes, ValueKind* kind) {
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
};
