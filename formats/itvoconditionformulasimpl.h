// The condition-formula collections: one map from a condition kind to a condition formula per
// kind of owner. Every collection class is this template over its typed interface, that
// interface's IID and its condition-kind enum; the class adds its coclass, its class name, its
// source file (for assertions) and the tag map of its kinds:
//
//     class CBorderConditionFormulas
//         : public ITVOConditionFormulasImpl<CBorderConditionFormulas, ITVOBorderConditionFormulas,
//                                            &IID_ITVOBorderConditionFormulas, VoBorderConditionFormulaTypeEnum>,
//           public ATL::CComCoClass<CBorderConditionFormulas, &CLSID_BorderConditionFormulas> {
//     public:
//         DECLARE_KO_CONDITION_FORMULAS(BorderConditionFormulas, CBorderFormulaTypeEnumTagMap)
//     };
//
// A class that refuses some kinds in its Formula put declares
// static bool AcceptsFormulaKind(LONG id).
//
// Keys are plain 32-bit numbers: any value can be stored through InternalItem, copies pass keys
// as numbers, so a collection can be copied into one of another class.
#pragma once

#include <map>
#include <new>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "int_cast.h"
#include "isxmlserializableimpl.h"
#include "ko_error_x.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "tabulon.h"
#include "xml_dom_containers.h"
#include "xml_names.h"

// The state of a collection: the formulas by kind, in ascending kind order, and the kind of the
// last "ID" read on the SAX path until its "Value" arrives (none known at first, kind 0).
struct ConditionFormulasData {
    using FormulaMap = ConditionFormulaMap;
    FormulaMap m_Formulas;
    SAXPendingConditionId m_PendingFormulaKey;

    // The state as one row's field.
    ConditionFormulasData& FormulaState() noexcept { return *this; }
};

// The DOM view of the formulas: one "Formula" item per entry with the kind's tag in "ID" and the
// formula in "Value". Reading keeps the first item of a kind, and drops an item whose "ID" is no
// tag of the kinds (with its formula) rather than file it under kind 0, where it would displace
// the formula that kind really has.
class CConditionFormulaXmlMap final : public _xml_util::CXmlSerializableContainer {
public:
    CConditionFormulaXmlMap(ConditionFormulasData::FormulaMap& formulas, const _xml_util::CEnumXmlTag& kinds) noexcept
        : m_formulas(formulas), m_kinds(kinds), m_writer(formulas, kinds, L"ID", L"Value") {}

    LONG GetCount() const override { return m_writer.GetCount(); }
    void Clear() override { m_formulas.clear(); }
    void WriteItem(IXMLDOMElement* item, PersistenceContext* context, LONG index) override {
        m_writer.WriteItem(item, context, index);
    }
    void ReadItem(IXMLDOMElement* item, PersistenceContext* context) override {
        ATL::CComPtr<IXMLDOMElement> key = _xml_util::FindChildElement(item, L"ID");
        ATL::CComPtr<IXMLDOMElement> value = _xml_util::FindChildElement(item, L"Value");
        if (!key || !value) _com_issue_error(E_UNEXPECTED);
        ATL::CComBSTR tag;
        _xml_util::GetElementText(key, &tag);
        // Read even when dropped, so that the ids it carries are known to the context.
        ATL::CComPtr<ITVOConditionFormula> formula =
            _xml_util::CAtlComPointerSerializer::Read<ITVOConditionFormula>(value, context);
        LONG kind = 0;
        if (!m_kinds.FindValue(tag, &kind)) return;
        m_formulas.emplace(kind, std::move(formula));
    }

private:
    ConditionFormulasData::FormulaMap& m_formulas;
    const _xml_util::CEnumXmlTag& m_kinds;
    _xml_util::CXmlSerializableMap<LONG, ITVOConditionFormula> m_writer;
};

namespace ko_kinds {

// The formulas of a collection whose kinds Tags names: on the DOM path the items named by the
// row straight under the collection's element, in ascending kind order; on the SAX path the
// keyed entry named by the row ("Formula/[ID,Value]"), the pending key as its auxiliary member.
template <class Tags>
struct ConditionFormulaMap {
    static void Load(ConditionFormulasData& d, IXMLDOMElement* e, const wchar_t* item, PersistenceContext* context) {
        CConditionFormulaXmlMap view(d.m_Formulas, Tags::Instance());
        _xml_util::ReadXmlContainer(e, nullptr, item, view, context);
    }
    static void Save(ConditionFormulasData& d, IXMLDOMElement* e, const wchar_t* item, unsigned,
                     PersistenceContext* context) {
        CConditionFormulaXmlMap view(d.m_Formulas, Tags::Instance());
        _xml_util::WriteXmlContainer(e, nullptr, item, view, context);
    }
    template <class B>
    static void Sax(B& b, const wchar_t* name, const ConditionFormulasData* d) {
        const _xml_util::CEnumXmlTag* tags = &Tags::Instance();
        b.EntryWithAux(name, &d->m_Formulas, &d->m_PendingFormulaKey, ::g_SAXEnum2ConditionFormulaMapSerializer, tags,
                       tags);
    }
};

}  // namespace ko_kinds

template <class T, class I, const IID* piid, class KindEnum>
class ITVOConditionFormulasImpl
    : public Cloneable<T, ATL::IDispatchImpl<I, piid, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOConditionFormulas>,
      public IVOSAXEventHandlerImpl<T>,
      public IVOXmlSerializeImpl<T>,
      public _xml_util::ISXmlSerializableImpl<T>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ConditionFormulasData {
public:
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(ITVOConditionFormulasImpl)
        COM_INTERFACE_ENTRY_IID(*piid, I)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOConditionFormulas)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~ITVOConditionFormulasImpl() = default;

    // Every kind is accepted unless the class says otherwise.
    static bool AcceptsFormulaKind(LONG) noexcept { return true; }

    // ---------------------------------------------------------------- ITVOConditionFormulas
    STDMETHOD(get_Count)(LONG* out) override {
        if (!out) return E_POINTER;
        try {
            *out = int_cast<LONG>(m_Formulas.size());
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    // S_FALSE and NULL for a kind without entry; an entry may hold NULL.
    STDMETHOD(get_InternalItem)(LONG id, ITVOConditionFormula** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto it = m_Formulas.find(id);
        if (it == m_Formulas.end()) return S_FALSE;
        return KOGetChild(it->second.p, out);
    }

    // Stored as given, NULL included; the map is unchanged when a new entry cannot be made.
    STDMETHOD(put_InternalItem)(LONG id, ITVOConditionFormula* formula) override {
        try {
            const auto it = m_Formulas.find(id);
            if (it != m_Formulas.end())
                it->second = formula;
            else
                m_Formulas.emplace(id, formula);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    STDMETHOD(RemoveAll)() override {
        // Released after the map is empty, so a formula that calls back finds a sound map.
        FormulaMap released;
        released.swap(m_Formulas);
        return S_OK;
    }

    STDMETHOD(RemoveInternalItem)(LONG id) override {
        const auto it = m_Formulas.find(id);
        if (it == m_Formulas.end()) return S_OK;
        ATL::CComPtr<ITVOConditionFormula> released;
        released.Attach(it->second.Detach());
        m_Formulas.erase(it);
        return S_OK;
    }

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

    // ---------------------------------------------------------------- typed interface
    // A kind without formula (no entry or a NULL one) gets a new default formula, created by
    // CLSID, which stays in the collection.
    STDMETHOD(get_Formula)(KindEnum id, ITVOConditionFormula** out) override {
        if (!out) return E_POINTER;
        ITVOConditionFormulas* self = this;
        HRESULT hr = self->get_InternalItem(LONG(id), out);
        if (FAILED(hr)) return hr;
        if (*out) return S_OK;
        ATL::CComPtr<ITVOConditionFormula> created;
        hr = CoCreateInstance(CLSID_ConditionFormula, nullptr, KO_CHILD_CLSCTX, IID_ITVOConditionFormula,
                              reinterpret_cast<void**>(&created));
        if (FAILED(hr)) return hr;
        hr = self->put_InternalItem(LONG(id), created);
        if (FAILED(hr)) return hr;
        *out = created.Detach();
        return S_OK;
    }

    // The class may refuse kinds here; InternalItem takes any.
    STDMETHOD(put_Formula)(KindEnum id, ITVOConditionFormula* formula) override {
        if (!T::AcceptsFormulaKind(LONG(id))) return E_INVALIDARG;
        return static_cast<ITVOConditionFormulas*>(this)->put_InternalItem(LONG(id), formula);
    }

    STDMETHOD(RemoveFormula)(KindEnum id) override {
        return static_cast<ITVOConditionFormulas*>(this)->RemoveInternalItem(LONG(id));
    }

    // ---------------------------------------------------------------- copy and compare
    // Only other's ITVOConditionFormulas members are used, so other may be of any collection
    // class. A deep copy clones the formulas, a shallow one shares them.
    HRESULT CopyOrCompare(ITVOConditionFormulas* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, T::SourceFile(), T::SourceLine(), &hr)) return hr;
        try {
            if (KOSameClass(static_cast<ITVOConditionFormulas*>(this), other))
                return CopyOrComparePeer(*static_cast<T*>(other), deep, equal, mode);
            if (mode == KOCopyMode) {
                ThrowIfFailedWithErrorInfo(KO_HERE, other->RemoveAll());
                for (const auto& [key, formula] : m_Formulas)
                    ThrowIfFailedWithErrorInfo(KO_HERE,
                                               other->put_InternalItem(key, FormulaToHand(formula, deep, KO_HERE)));
                return S_OK;
            }
            LONG count = 0;
            if (FAILED(other->get_Count(&count))) count = 0;
            if (static_cast<size_t>(count) != m_Formulas.size() || count < 0) {
                *equal = VARIANT_FALSE;
                return S_OK;
            }
            for (const auto& [key, formula] : m_Formulas) {
                ATL::CComPtr<ITVOConditionFormula> theirs;
                if (FAILED(other->get_InternalItem(key, &theirs)) ||
                    !AreEqual<ITVOConditionFormula>(theirs, formula)) {
                    *equal = VARIANT_FALSE;
                    return S_OK;
                }
            }
            return S_OK;
        } catch (const _com_error& e) {
            return SetErrorInfoAndReturn(e);
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
    }

protected:
    ITVOConditionFormulasImpl() = default;

private:
    // A copy's formula: its clone when deep, else the formula itself; a failed clone raises,
    // naming the copy's file and line.
    static ATL::CComPtr<ITVOConditionFormula> FormulaToHand(ITVOConditionFormula* formula, VARIANT_BOOL deep,
                                                            const char* file, LONG line) {
        ATL::CComPtr<ITVOConditionFormula> handed;
        if (formula && deep)
            ThrowIfFailedWithErrorInfo(file, line, formula->Clone(deep, &handed));
        else
            handed = formula;
        return handed;
    }

    // The same against another collection of this class, whose methods are this one's: its map
    // is read and filled directly (emptied first, then given the entries in ascending order).
    HRESULT CopyOrComparePeer(T& peer, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
        FormulaMap& theirs = peer.m_Formulas;
        if (mode == KOCopyMode) {
            FormulaMap().swap(theirs);
            for (const auto& [key, formula] : m_Formulas)
                theirs.emplace_hint(theirs.end(), key, FormulaToHand(formula, deep, KO_HERE));
            return S_OK;
        }
        if (theirs.size() != m_Formulas.size()) {
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        for (const auto& [key, formula] : m_Formulas) {
            const auto it = theirs.find(key);
            if (!AreEqual<ITVOConditionFormula>(it == theirs.end() ? nullptr : it->second.p, formula.p)) {
                *equal = VARIANT_FALSE;
                return S_OK;
            }
        }
        return S_OK;
    }
};

// The members that each collection class adds: registration, class name, the source file that
// its assertions name, and its one row: every formula as a "Formula" element with the kind's
// tag in "ID" and the formula in "Value".
#define DECLARE_KO_CONDITION_FORMULAS(coclass, tagMap)                                        \
    DECLARE_TABULON_REGISTRY()                                                                 \
    DECLARE_KO_CLASS_NAME(coclass)                                                             \
    BEGIN_KO_MEMBERS(C##coclass, ITVOConditionFormulas)                                        \
        KO_FIELD_ROW(FormulaState(), ::ko_kinds::ConditionFormulaMap<::_xml_util::tagMap>, L"Formula", \
                     KOSaxName{L"Formula/[ID,Value]"})                                         \
    END_KO_MEMBERS()                                                                           \
    static const char* SourceFile() noexcept { return __FILE__; }                              \
    static int SourceLine() noexcept { return __LINE__; }
