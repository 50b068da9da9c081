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
public:
    // The kind is always set: 2 for the object's own element (NULL or empty name), which
    // empties the vectors and maps first; 0 for a name outside the map (S_FALSE) and for an
    // entry without serializer; otherwise the serializer's.
    STDMETHOD(StartElement)(LPCWSTR name, void* attributes, ValueKind* kind) override {
        if (!kind) return E_POINTER;
        *kind = ValueKindNone;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        const SAXElementMapEntry* map = CSAXElementMapImpl<T>::ElementMapOf(self);
        if (!name || !*name) {
            HRESULT hr = ResetElements(const_cast<SAXElementMapEntry*>(map), 0);
            if (FAILED(hr)) return hr;
            *kind = ValueKindObject;
            return S_OK;
        }
        LONG base = 0;
        bool own = false;
        const SAXElementMapEntry* e = CSAXElementMapImpl<T>::FindElementEntry(self, name, &base, &own);
        if (!e) return S_FALSE;
        Remember(own, e, base);
        if (!e->serializer) return S_OK;
        ValueKind answered = ValueKindNone;
        e->serializer->StartElement(e->name, name, attributes, ElementMember(self, base, e), e->memberSize,
                                    ElementAux(self, base, e), &answered);
        *kind = answered;
        return S_OK;
        KO_PERSIST_END
    }

    STDMETHOD(EndElement)(LPCWSTR name) override {
        if (!name || !*name) return S_OK;
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        LONG base = 0;
        const SAXElementMapEntry* e = Lookup(self, name, &base);
        if (!e) return S_FALSE;
        if (!e->serializer) return S_OK;
        e->serializer->EndElement(e->name, name, ElementMember(self, base, e), e->memberSize, ElementAux(self, base, e));
        return S_OK;
        KO_PERSIST_END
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
    // The entry that the last start of an element found, when the element's name is the
    // entry's own name: the value and the end of that element are then its entry without a
    // lookup. The lookup answers the same for the same name, and the map never changes.
    void Remember(bool own, const SAXElementMapEntry* e, LONG base) noexcept {
        m_saxLastEntry = own ? e : nullptr;
        m_saxLastBase = base;
    }
    const SAXElementMapEntry* Lookup(T* self, LPCWSTR name, LONG* base) {
        if (name && m_saxLastEntry && std::wcscmp(name, m_saxLastEntry->name) == 0) {
            *base = m_saxLastBase;
            return m_saxLastEntry;
        }
        return CSAXElementMapImpl<T>::FindElementEntry(self, name, base);
    }

    const SAXElementMapEntry* m_saxLastEntry = nullptr;
    LONG m_saxLastBase = 0;

    HRESULT Deliver(LPCWSTR name, const void* value, ValueKind kind) {
        KO_PERSIST_BEGIN
        T* self = static_cast<T*>(this);
        LONG base = 0;
        const SAXElementMapEntry* e = Lookup(self, name, &base);
        if (!e) return E_UNEXPECTED;
        if (!e->serializer) return S_OK;
        e->serializer->SetValue(e->name, name, ElementMember(self, base, e), e->memberSize, ElementAux(self, base, e),
                                value, kind, e->readParam);
        return S_OK;
        KO_PERSIST_END
    }
};
