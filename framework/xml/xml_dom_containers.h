// DOM persistence of collections: a container element (or, with an empty container name, the
// owner's element itself) holding one item element per item, all of one item name.
//
// CXmlSerializableVector writes each item as an object element and reads the items back in
// document order (an item element without "xsi:type" gives a NULL item). CXmlSerializableMap
// writes an enum-keyed map of objects as items with a key child (the key's tag) and a value child
// (an object element), in ascending key order; reading keeps the first item of each key.
#pragma once

#include <iterator>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "xml_dom_append.h"
#include "xml_dom_objects.h"

namespace _xml_util {

class CXmlSerializableContainer {
public:
    virtual ~CXmlSerializableContainer() = default;
    virtual LONG GetCount() const = 0;
    // Empties the container before it is read.
    virtual void Clear() = 0;
    // Reads one item element and adds the item.
    virtual void ReadItem(IXMLDOMElement* item, PersistenceContext* context) = 0;
    // Writes item number index into the item element; an index outside the items raises
    // E_UNEXPECTED.
    virtual void WriteItem(IXMLDOMElement* item, PersistenceContext* context, LONG index) = 0;
};

// The item serializer of object items: an object element.
struct CAtlComPointerSerializer {
    static void Write(IXMLDOMElement* element, IUnknown* item, PersistenceContext* context);
    // The object of the element asked for I; NULL for no object or one of another kind.
    template <class I>
    static ATL::CComPtr<I> Read(IXMLDOMElement* element, PersistenceContext* context) {
        ATL::CComPtr<I> item;
        ATL::CComPtr<ISPersistXml> object = ReadObjectElement(element, context);
        if (object && FAILED(object->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&item)))) item.Release();
        return item;
    }
};

// The key serializer of enum keys: the key's tag as the element's text.
class CEnumTypeSerializer {
public:
    explicit CEnumTypeSerializer(const CEnumXmlTag& map) noexcept : map_(map) {}
    // The key as a child element holding its tag; a key without a tag (in a map without a
    // default tag) gives an "xsi:nil" element.
    void WriteChild(IXMLDOMNode* parent, const wchar_t* name, LONG key) const;
    // A text that is no tag gives the map's default value when it has a default tag, else 0.
    LONG Read(IXMLDOMElement* element) const;

private:
    const CEnumXmlTag& map_;
};

// The items of a vector of interface pointers.
template <class I>
class CXmlSerializableVector final : public CXmlSerializableContainer {
public:
    using Items = std::vector<ATL::CComPtr<I>>;
    explicit CXmlSerializableVector(Items& items) noexcept : items_(items) {}

    LONG GetCount() const override { return LONG(items_.size()); }
    void Clear() override { items_.clear(); }
    void ReadItem(IXMLDOMElement* item, PersistenceContext* context) override {
        items_.push_back(CAtlComPointerSerializer::Read<I>(item, context));
    }
    void WriteItem(IXMLDOMElement* item, PersistenceContext* context, LONG index) override {
        if (index < 0 || size_t(index) >= items_.size()) _com_issue_error(E_UNEXPECTED);
        CAtlComPointerSerializer::Write(item, items_[size_t(index)], context);
    }

private:
    Items& items_;
};

// The items of a map from an enum value (K: LONG or an enum type) to an interface pointer.
template <class K, class I>
class CXmlSerializableMap final : public CXmlSerializableContainer {
public:
    using Items = std::map<K, ATL::CComPtr<I>>;
    CXmlSerializableMap(Items& items, const CEnumXmlTag& keyMap, const wchar_t* keyName = L"Key",
                        const wchar_t* valueName = L"Value") noexcept
        : items_(items), keys_(keyMap), keyName_(keyName), valueName_(valueName) {}

    void SetKeyName(const wchar_t* name) noexcept { keyName_ = name; }
    void SetValueName(const wchar_t* name) noexcept { valueName_ = name; }

    LONG GetCount() const override { return LONG(items_.size()); }
    void Clear() override { items_.clear(); }

    void ReadItem(IXMLDOMElement* item, PersistenceContext* context) override {
        ATL::CComPtr<IXMLDOMElement> key = FindChildElement(item, keyName_);
        ATL::CComPtr<IXMLDOMElement> value = FindChildElement(item, valueName_);
        if (!key || !value) _com_issue_error(E_UNEXPECTED);
        K k = K(keys_.Read(key));
        ATL::CComPtr<I> object = CAtlComPointerSerializer::Read<I>(value, context);
        items_.emplace(k, std::move(object));  // the first item of a key stays
    }

    void WriteItem(IXMLDOMElement* item, PersistenceContext* context, LONG index) override {
        if (index < 0 || size_t(index) >= items_.size()) _com_issue_error(E_UNEXPECTED);
        auto it = items_.begin();
        std::advance(it, index);
        keys_.WriteChild(item, keyName_, LONG(it->first));
        WriteChildElement(item, valueName_,
                          [&](IXMLDOMElement* value) { CAtlComPointerSerializer::Write(value, it->second, context); });
    }

private:
    static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "map keys are enum values");
    Items& items_;
    CEnumTypeSerializer keys_;
    const wchar_t* keyName_;
    const wchar_t* valueName_;
};

// The container element name (or, with a NULL or empty name, parent itself) with the items.
void WriteXmlContainer(IXMLDOMNode* parent, const wchar_t* containerName, const wchar_t* itemName,
                       CXmlSerializableContainer& container, PersistenceContext* context);
// Clears the container and reads the items of the container element, if there is one.
void ReadXmlContainer(IXMLDOMNode* parent, const wchar_t* containerName, const wchar_t* itemName,
                      CXmlSerializableContainer& container, PersistenceContext* context);
// The items directly under node; reading skips every child that is no element named itemName.
void WriteContainerItems(IXMLDOMNode* node, const wchar_t* itemName, CXmlSerializableContainer& container,
                         PersistenceContext* context);
void ReadContainerItems(IXMLDOMNode* node, const wchar_t* itemName, CXmlSerializableContainer& container,
                        PersistenceContext* context);

}  // namespace _xml_util
