// What every report object shares: where it stands (section, position and size in twips), its
// name and kind, its border and object format (made on first get), a linked repository URI and
// the report-part bookmark it may hold (only ever set, copied or loaded). The template
// implements ITVOReportObject for the class interface I, with the member rows that give both
// XML paths and the copy-or-compare of this part; each class puts them first with
// KO_BASE_PART(ITVOReportObjectImpl<Kind, I>) (or through a template part built on this one).
//
// A report-object class X with class interface I is written as
//
//     class X : public KOReportObject<X, ITVOReportObjectImpl<voReportObjectKindMap, ITVOMapObject>, &CLSID_MapObject>,
//               public KOSupportErrorInfoImpl<&IID_ITVOMapObject> { ... };
//
// with its interface map ending in KO_REPORT_OBJECT_COM_MAP_TAIL(), its rows
// (KO_BASE_PART first) and DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(I, KO_AT(kBadModeLine)).
#pragma once

#include <cstdint>
#include <cstring>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "held_value_member.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_element_map.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct ITVOReportObjectImplData {
    LONG m_SectionCode = 0;
    ATL::CComBSTR m_SectionName;
    VoReportObjectKindEnum m_Kind = voReportObjectKindInvalid;
    ATL::CComBSTR m_Name;  // "ObjectName"
    LONG m_Left = 0;
    LONG m_Top = 0;
    LONG m_Width = 0;
    LONG m_Height = 0;
    ATL::CComPtr<ITVOBorder> m_spBorder;
    ATL::CComPtr<ITVOObjectFormat> m_spFormat;
    ATL::CComBSTR m_LinkedURI;
    ATL::CComPtr<ITVOReportPartBookmark> m_spReportPartBookmark;
    // Members go in reverse: the bookmark first, the section name last.
};

// The face through which a copy reaches the data of any report object of this module.
inline constexpr GUID kReportObjectDataFace = make_guid("9000E466-8742-4641-B853-168F039C23CF");
using IKOReportObjectData = IKOHeldData<ITVOReportObjectImplData>;

#define COM_INTERFACE_ENTRY_KO_REPORT_OBJECT_DATA() COM_INTERFACE_ENTRY_KO_PRIVATE_FACE(IKOReportObjectData, kReportObjectDataFace)

// The entries that end every report-object class's interface map, after its own interfaces.
#define KO_REPORT_OBJECT_COM_MAP_TAIL()                                  \
    COM_INTERFACE_ENTRY(IVOSAXEventHandler)                              \
    COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()                               \
    COM_INTERFACE_ENTRY(ISPersistXml)                                    \
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)         \
    COM_INTERFACE_ENTRY(ITVOObject)                                      \
    COM_INTERFACE_ENTRY_KO_REPORT_OBJECT_DATA()

namespace ko_kinds {

// The section code: a number whose setter shifts a negative value, copied as held.
using ReportObjectSectionCode =
    HeldLong<ITVOReportObjectImplData, &ITVOReportObjectImplData::m_SectionCode, kReportObjectDataFace>;

// The kind, written as its tag. A class whose put_Kind ignores its value (Stored false) reads a
// loaded tag on both paths, as it reads any, and drops it, so that it never answers another
// class's kind; the plain report object stores what it reads. An unknown or missing tag keeps
// the kind either way.
template <bool Stored>
struct ReportObjectKind : Enum<::_xml_util::CReportObjectKindEnumTagMap> {
    struct SaxCodec : ::_sax_util::codecs::Enum<::_sax_util::codecs::EnumTags> {
        static void Set(void* member, ULONG size, const void* value, ValueKind kind, const void* readParam) {
            if constexpr (Stored) {
                ::_sax_util::codecs::Enum<::_sax_util::codecs::EnumTags>::Set(member, size, value, kind, readParam);
            } else {
                ::_sax_util::Require(readParam && kind == ValueKindString);
            }
        }
    };
    static constexpr ::_sax_util::CSAXSerializer<SaxCodec> kSerializer{};

    template <class M>
    static void Load(M& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext* context) {
        M read = m;
        Enum<::_xml_util::CReportObjectKindEnumTagMap>::Load(read, e, name, context);
        if constexpr (Stored) m = read;
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        const ::_xml_util::CEnumXmlTag* map = &::_xml_util::CReportObjectKindEnumTagMap::Instance();
        b.Entry(name, m, kSerializer, map, map);
    }
};

}  // namespace ko_kinds

// Border and object format: made through COM on the first get, the out pointer tested first; a
// failed creation is answered as its code alone and leaves the out pointer as it was.
template <class C>
HRESULT KOGetOrCreateReportObjectChild(ATL::CComPtr<C>& member, REFCLSID clsid, C** out) {
    if (!out) return E_POINTER;
    if (!member) {
        HRESULT hr = CoCreateInstance(clsid, nullptr, KO_CHILD_CLSCTX, ::uuidof<C>(), reinterpret_cast<void**>(&member));
        if (FAILED(hr)) return hr;
    }
    return KOGetChild(member.p, out);
}

// The reserved methods 19 to 10 of the interfaces built on ITVOReportObject (drawing and text
// objects): they do nothing and succeed.
#define KO_REPORT_OBJECT_RESERVED_19_TO_10()                \
    STDMETHOD(reserved19)() override { return S_OK; }       \
    STDMETHOD(reserved18)() override { return S_OK; }       \
    STDMETHOD(reserved17)() override { return S_OK; }       \
    STDMETHOD(reserved16)() override { return S_OK; }       \
    STDMETHOD(reserved15)() override { return S_OK; }       \
    STDMETHOD(reserved14)() override { return S_OK; }       \
    STDMETHOD(reserved13)() override { return S_OK; }       \
    STDMETHOD(reserved12)() override { return S_OK; }       \
    STDMETHOD(reserved11)() override { return S_OK; }       \
    STDMETHOD(reserved10)() override { return S_OK; }

// Kind: the kind a new object starts with; KindStored: whether put_Kind (and a load) store a
// kind, which only the plain report object does.
template <VoReportObjectKindEnum Kind, class I, bool KindStored = false>
class ITVOReportObjectImpl : public ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                             public IKOReportObjectData,
                             public ITVOReportObjectImplData,
                             public CSAXElementMapImpl<ITVOReportObjectImpl<Kind, I, KindStored>> {
public:
    ITVOReportObjectImpl() { m_Kind = Kind; }

    // Both paths and the copy walk in this order; a compare reads border and object format
    // through the getters of both sides (making them where missing) and the bookmark as held.
    // A DOM load sets every member (0, an empty string or no child for a missing element; the
    // kind keeps its value); the SAX path keeps what does not arrive.
    BEGIN_KO_MEMBERS(ITVOReportObjectImpl, ITVOReportObject)
        KO_PROPERTY_ROW(SectionCode, m_SectionCode, ::ko_kinds::ReportObjectSectionCode, L"SectionCode")
        KO_STRING(SectionName, L"SectionName")
        KO_LONG(Top, LONG, L"Top")
        KO_LONG(Left, LONG, L"Left")
        KO_LONG(Width, LONG, L"Width")
        KO_LONG(Height, LONG, L"Height")
        KO_PROPERTY_ROW(Kind, m_Kind, ::ko_kinds::ReportObjectKind<KindStored>, L"Kind")
        KO_STRING(Name, L"ObjectName")
        KO_LAZY_OBJECT_ROW(Border, ITVOBorder, L"Border")
        KO_LAZY_OBJECT_ROW(Format, ITVOObjectFormat, L"ObjectFormat")
        KO_STRING(LinkedURI, L"LinkedURI")
        KO_OBJECT(ReportPartBookmark, ITVOReportPartBookmark, L"ReportPartBookmark")
    END_KO_MEMBERS()

    STDMETHOD(get_SectionCode)(LONG* out) override { return KOGetValue(m_SectionCode, out); }
    // Codes below zero are taken as unsigned 16-bit codes, once: -1 is kept as 65535, -70000 as
    // -4464. Loading and copying store the code as it is.
    STDMETHOD(put_SectionCode)(LONG value) override {
        m_SectionCode = value < 0 ? LONG(int64_t(value) + 65536) : value;
        return S_OK;
    }
    STDMETHOD(get_Kind)(VoReportObjectKindEnum* out) override { return KOGetValue(m_Kind, out); }
    STDMETHOD(put_Kind)(VoReportObjectKindEnum value) override {
        if constexpr (KindStored) m_Kind = value;
        return S_OK;
    }
    STDMETHOD(get_Border)(ITVOBorder** out) override {
        return KOGetOrCreateReportObjectChild(m_spBorder, CLSID_Border, out);
    }
    STDMETHOD(put_Border)(ITVOBorder* value) override { return KOPutChild(m_spBorder, value); }
    STDMETHOD(get_Format)(ITVOObjectFormat** out) override {
        return KOGetOrCreateReportObjectChild(m_spFormat, CLSID_ObjectFormat, out);
    }
    STDMETHOD(put_Format)(ITVOObjectFormat* value) override { return KOPutChild(m_spFormat, value); }

    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

    ITVOReportObjectImplData* STDMETHODCALLTYPE HeldData() override { return this; }

protected:
    ~ITVOReportObjectImpl() = default;
};

// The bases of a report-object class X over its template part Part (ITVOReportObjectImpl or a
// part built on it): Clone, CopyTo and Equals speak ITVOReportObject, so report objects of every
// class meet through it.
template <class X, class Part, const CLSID* Clsid>
class KOReportObject : public Cloneable<X, Part, ITVOReportObject>,
                       public IVOSAXEventHandlerImpl<X>,
                       public IVOXmlSerializeImpl<X>,
                       public _xml_util::ISXmlSerializableImpl<X>,
                       public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                       public ATL::CComCoClass<X, Clsid> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ::UpdateClassRegistry(*Clsid, bRegister); }
    // The outer object while aggregated, otherwise the identity (the first entry of X's map).
    IUnknown* GetControllingUnknown() override {
        return this->m_pOuterUnknown ? this->m_pOuterUnknown : static_cast<X*>(this)->GetUnknown();
    }
    DECLARE_KO_FREE_THREADED_MARSHALER()

    virtual ~KOReportObject() = default;
};

// The copy-or-compare of a typed report object with class interface I: only another object of
// I takes part (any other compares unequal and is refused as a copy target with E_NOINTERFACE,
// untouched); then X's rows in order, its template part first.
template <class I, class X>
HRESULT KOReportObjectCopyOrCompare(X& self, ITVOReportObject* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                    int mode, const char* file, int line) {
    return KOCopyOrCompareMembersAs<I>(self, other, deep, equal, mode, file, line);
}

// The class's CopyOrCompare over KOReportObjectCopyOrCompare; the file and line that follow the
// interface (KO_AT(kBadModeLine), KO_HERE) are what a bad mode reports.
#define DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(iface, ...)                                             \
    HRESULT CopyOrCompare(ITVOReportObject* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override { \
        return KOReportObjectCopyOrCompare<iface>(*this, other, deep, equal, mode, __VA_ARGS__);         \
    }
