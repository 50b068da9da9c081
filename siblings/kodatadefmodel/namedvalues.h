// The property bag (values under names) and the group path (the names of nested groups, the
// outermost first): content that the request contexts hold, copy and compare.
#pragma once

#include <iterator>
#include <utility>
#include <vector>

#include "ddbase.h"
#include "xml_dom_typed_variant.h"

namespace ko_kinds {

// Elements of one name, each holding one string of the vector, in order; none for an empty
// vector (on both paths).
struct StringItems {
    using Member = std::vector<::ATL::CComBSTR>;
    // Adapter that lets the generic DOM container code read and write a string vector. It holds
    // only a reference, so the vector must outlive it. Load and Save keep to this by creating it
    // on the stack for one call.
    class Container final : public ::_xml_util::CXmlSerializableContainer {
    public:
        explicit Container(Member& items) noexcept : items_(items) {}
        LONG GetCount() const override { return LONG(items_.size()); }
        void Clear() override { items_.clear(); }
        void ReadItem(IXMLDOMElement* item, PersistenceContext*) override {
            ::ATL::CComBSTR text;
            ::_xml_util::GetElementText(item, &text.m_str);
            // Items are appended in the order they are read, and repeated strings are kept, so the
            // position in the document becomes the index in the vector.
            items_.push_back(std::move(text));
        }
        void WriteItem(IXMLDOMElement* item, PersistenceContext*, LONG index) override {
            // The sign is tested before the cast to size_t. With two items the valid indexes are 0
            // and 1, and index 2 raises E_UNEXPECTED instead of reading past the end.
            if (index < 0 || size_t(index) >= items_.size()) _com_issue_error(E_UNEXPECTED);
            ::_xml_util::SetElementText(item, items_[size_t(index)].m_str);
        }

    private:
        Member& items_;
    };
    static void Load(Member& m, IXMLDOMElement* e, const wchar_t* name, PersistenceContext* context) {
        Container items(m);
        ::_xml_util::ReadXmlContainer(e, nullptr, name, items, context);
    }
    static void Save(Member& m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext* context) {
        Container items(m);
        ::_xml_util::WriteXmlContainer(e, nullptr, name, items, context);
    }
    template <class B>
    static void Sax(B& b, const wchar_t* name, const Member* m) {
        // The SAX path hands the vector itself to a serializer, so Container plays no part here.
        b.Entry(name, m, ::_sax_util::g_SAXBSTRVectorSerializer, nullptr, nullptr);
    }
};

// Named values: a "Property" element per value with its "Name" and its typed "Value", in name
// order; none for an empty bag.
struct NamedValues {
    using Member = ::_sax_util::SAXBstrVariantMap;
    // Adapter over the name-to-value map for the DOM path. Like the string one it only refers to
    // its member, which must live longer than the adapter.
    class Container final : public ::_xml_util::CXmlSerializableContainer {
    public:
        explicit Container(Member& values) noexcept : values_(values) {}
        LONG GetCount() const override { return LONG(values_.size()); }
        void Clear() override { values_.clear(); }
        void ReadItem(IXMLDOMElement* item, PersistenceContext* context) override {
            ::ATL::CComBSTR name;
            ::_xml_util::ReadChild(item, L"Name", &name.m_str);
            ::ATL::CComVariant value;
            ::_xml_util::ReadTypedVariantChild(item, L"Value", &value, context);
            // A repeated name replaces the earlier value. Two elements named "A" with values 1 and
            // 2 leave one entry, "A" = 2, and GetCount then answers 1.
            values_.insert_or_assign(std::move(name), std::move(value));
        }
        void WriteItem(IXMLDOMElement* item, PersistenceContext* context, LONG index) override {
            if (index < 0 || size_t(index) >= values_.size()) _com_issue_error(E_UNEXPECTED);
            // The map has no access by position, so the entry is reached by stepping from the
            // beginning. Index 0 is the first name in map order.
            auto it = std::next(values_.begin(), index);
            ::_xml_util::WriteChild(item, L"Name", it->first.m_str, context);
            ::_xml_util::WriteTypedVariantChild(item, L"Value", it->second, context);
        }

    private:
        Member& values_;
    };
};

}  // namespace ko_kinds

// Values are stored under their names in one map, which the item methods, both persistence paths
// and the copy and compare share. The names serve as keys and the map order as positions, so an
// index from get_Name holds only until names are added or removed.
class CPropertyBag : public CDDObject<CPropertyBag, ITVOPropertyBag, &CLSID_PropertyBag> {
public:
    DECLARE_SIBLING_CLASS(PropertyBag)
    SIBLING_COM_MAP(CPropertyBag, ITVOPropertyBag)

    BEGIN_KO_MEMBERS(CPropertyBag, ITVOPropertyBag)
        KO_XML_HOOK(ExchangeValuesXml)
        KO_SAX_AUX(L"Property/[Name,Value]", m_values, m_pendingName, ::_sax_util::g_SAXBSTR2VariantMapSerializer)
    END_KO_MEMBERS()

    // An absent name answers VT_EMPTY and S_FALSE.
    STDMETHOD(get_Item)(BSTR name, VARIANT* out) override {
        if (!out) return E_POINTER;
        // Done before anything can fail, so the caller gets a valid empty variant on every later
        // exit. Whatever the variant held before is overwritten without being released.
        VariantInit(out);
        KO_METHOD_BEGIN
        auto it = m_values.find(Key(name));
        if (it == m_values.end()) return S_FALSE;
        // The caller receives its own copy and must clear it. The stored value stays in the bag.
        return VariantCopy(out, &it->second);
        KO_METHOD_END
    }
    // Only values that both paths can write are taken: no objects, arrays or references.
    STDMETHOD(put_Item)(BSTR name, VARIANT value) override {
        // VT_DATE is accepted without asking VariantTypeName. Any other type needs a name there,
        // and the two interface types are refused even if they have one. A refused value leaves
        // the bag unchanged.
        const bool persistable = value.vt == VT_DATE || (::_xml_util::VariantTypeName(value) && value.vt != VT_UNKNOWN &&
                                                         value.vt != VT_DISPATCH);
        if (!persistable) return DISP_E_TYPEMISMATCH;
        KO_METHOD_BEGIN
        ::ATL::CComVariant copy;
        // Copying first means that a failure returns before the map is touched, so an existing
        // value under the name survives.
        HRESULT hr = copy.Copy(&value);
        if (FAILED(hr)) return hr;
        m_values.insert_or_assign(Key(name), std::move(copy));
        return S_OK;
        KO_METHOD_END
    }
    STDMETHOD(get_Count)(LONG* out) override { return KOGetValue(LONG(m_values.size()), out); }
    STDMETHOD(get_Name)(LONG index, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // With three names the valid indexes are 0 to 2. An index of -1 or 3 gives DISP_E_BADINDEX
        // with *out already NULL.
        if (index < 0 || size_t(index) >= m_values.size()) return DISP_E_BADINDEX;
        return KOGetString(std::next(m_values.begin(), index)->first, out);
    }
    STDMETHOD(Remove)(BSTR name) override {
        // Removing a name that is not in the bag is no failure: it answers S_FALSE.
        KO_METHOD_BEGIN
        return m_values.erase(Key(name)) ? S_OK : S_FALSE;
        KO_METHOD_END
    }
    STDMETHOD(RemoveAll)() override {
        m_values.clear();
        return S_OK;
    }

    // The same names (case-sensitive) with equal values.
    HRESULT CopyOrCompare(ITVOPropertyBag* other, VARIANT_BOOL, VARIANT_BOOL* equal, int mode) override {
        // The unnamed deep argument has no effect, since put_Item lets no objects into the bag and
        // there is nothing that could be shared or cloned.
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
        if (mode == KOCopyMode) {
            // The target is emptied first, otherwise names that exist only there would survive the
            // copy. If a later put_Item fails, the target keeps the values stored up to that
            // point.
            if (FAILED(hr = other->RemoveAll())) return hr;
            for (const auto& [name, value] : m_values)
                if (FAILED(hr = other->put_Item(name.m_str, value))) return hr;
            return S_OK;
        }
        LONG count = 0;
        if (FAILED(hr = other->get_Count(&count))) return hr;
        // Equal counts are required before the walk below. Without this test, a bag holding just
        // the first names of a larger one would pass as equal to it.
        if (size_t(count) != m_values.size()) {
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        // Both bags are walked in step by position, which relies on both listing their names in
        // the same order. For {a=1, b=2} against {a=1, c=2} the counts match and index 0 agrees,
        // then index 1 compares "b" with "c" and the result is false.
        LONG index = 0;
        for (const auto& [name, value] : m_values) {
            ::ATL::CComBSTR theirName;
            if (FAILED(hr = other->get_Name(index++, &theirName))) return hr;
            ::ATL::CComVariant theirValue;
            if (FAILED(hr = other->get_Item(theirName, &theirValue))) return hr;
            if (!CompareBstr(name.m_str, theirName, caseSensitive) || !VariantEquals(value, theirValue)) {
                *equal = VARIANT_FALSE;
                return S_OK;
            }
        }
        // The walk writes only VARIANT_FALSE, so a full match leaves *equal as it stood after
        // CopyOrCompareProceed.
        return S_OK;
    }

private:
    // Makes an owned copy of the name for the map. A failed copy is raised as an exception, so
    // callers use it between KO_METHOD_BEGIN and KO_METHOD_END.
    static ::ATL::CComBSTR Key(BSTR name) {
        ::ATL::CComBSTR key(name);
        // A NULL name gives a NULL key and is allowed. Only a NULL result for a name that was
        // given counts as a failure.
        if (name && !key) _com_issue_error(E_OUTOFMEMORY);
        return key;
    }
    void ExchangeValuesXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        // The adapter works directly on m_values, so loading changes the bag in place.
        ko_kinds::NamedValues::Container values(m_values);
        if (load)
            ::_xml_util::ReadXmlContainer(element, nullptr, L"Property", values, context);
        else
            ::_xml_util::WriteXmlContainer(element, nullptr, L"Property", values, context);
    }

    ::_sax_util::SAXBstrVariantMap m_values;
    ::ATL::CComBSTR m_pendingName;
};

// An ordered list of names in which duplicates are allowed and position matters: Add appends at
// the inner end. There is no way to insert or remove a single name, so a change in the middle
// means RemoveAll and adding the names again.
class CGroupPath : public CDDObject<CGroupPath, ITVOGroupPath, &CLSID_GroupPath> {
public:
    DECLARE_SIBLING_CLASS(GroupPath)
    SIBLING_COM_MAP(CGroupPath, ITVOGroupPath)

    BEGIN_KO_MEMBERS(CGroupPath, ITVOGroupPath)
        KO_FIELD_ROW(m_names, ::ko_kinds::StringItems, L"GroupName")
    END_KO_MEMBERS()

    STDMETHOD(get_Count)(LONG* out) override { return KOGetValue(LONG(m_names.size()), out); }
    STDMETHOD(get_GroupName)(LONG index, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index < 0 || size_t(index) >= m_names.size()) return DISP_E_BADINDEX;
        return KOGetString(m_names[size_t(index)], out);
    }
    STDMETHOD(Add)(BSTR name) override {
        KO_METHOD_BEGIN
        ::ATL::CComBSTR copy;
        // The string is copied before the vector is touched, so a failed copy leaves the path as
        // it was. Any failure of the copy is reported as E_OUTOFMEMORY.
        if (FAILED(KOPutString(copy, name))) return E_OUTOFMEMORY;
        m_names.push_back(std::move(copy));
        return S_OK;
        KO_METHOD_END
    }
    STDMETHOD(RemoveAll)() override {
        m_names.clear();
        return S_OK;
    }

    // The same names in the same order, case-sensitive.
    HRESULT CopyOrCompare(ITVOGroupPath* other, VARIANT_BOOL, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
        if (mode == KOCopyMode) {
            // Add only appends, so without this step the copied names would follow the ones the
            // target already has.
            if (FAILED(hr = other->RemoveAll())) return hr;
            for (const ::ATL::CComBSTR& name : m_names)
                if (FAILED(hr = other->Add(name.m_str))) return hr;
            return S_OK;
        }
        LONG count = 0;
        if (FAILED(hr = other->get_Count(&count))) return hr;
        // Paths of different length are never equal. This also keeps the index in the loop below
        // within the other path's range, so "A", "B" against "A" ends here and never asks for
        // index 1.
        if (size_t(count) != m_names.size()) {
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        for (size_t i = 0; i < m_names.size(); ++i) {
            ::ATL::CComBSTR theirs;
            if (FAILED(hr = other->get_GroupName(LONG(i), &theirs))) return hr;
            // Position counts: "A", "B" against "B", "A" already differs at index 0.
            if (!CompareBstr(m_names[i].m_str, theirs, caseSensitive)) {
                *equal = VARIANT_FALSE;
                return S_OK;
            }
        }
        return S_OK;
    }

private:
    // Index 0 is the outermost group, and each following name lies one level deeper.
    std::vector<::ATL::CComBSTR> m_names;
};
