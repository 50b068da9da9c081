// The member rows: what the options change on each path, and where a hook and the SAX-only and
// DOM-only rows stand.
#include <string>
#include <vector>

#include "enum_tag_maps.h"
#include "member_table.h"
#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

// Has a row for each option: a name that takes NULL as empty, a value kept when missing, a SAX
// name of its own, and rows confined to one path. m_kept and m_count start above 0, so a reset can
// be told from a kept value.
struct RowsRecord {
    CComBSTR m_name;
    LONG m_kept = 7;
    LONG m_count = 5;
    bool m_domOnly = true;
    double m_saxOnly = 1.5;
    LONG m_style = 0;
    int m_hookCalls = 0;

    // Writes and reads "Hooked" at its place.
    void ExchangeHooked(IXMLDOMElement* element, bool load, PersistenceContext*) {
        // Counts both directions, so one save or one load adds 1. The save writes a fixed 42,
        // while the load reads into m_count, the member that the Count row fills after it.
        ++m_hookCalls;
        if (load)
            _xml_util::ReadChild(element, L"Hooked", &m_count);
        else
            _xml_util::WriteChild(element, L"Hooked", LONG(42));
    }

    // The row order is the order of the saved elements. A NULL in KOSaxName takes the row off the
    // SAX path, and a NULL element name takes it off the DOM path.
    BEGIN_KO_MEMBERS(RowsRecord, IUnknown)
        KO_FIELD_ROW(m_name, ::ko_kinds::String, L"Name", KONullAsEmpty)
        KO_FIELD_ROW(m_kept, ::ko_kinds::Long, L"Kept", KOKeepIfMissing)
        KO_XML_HOOK(ExchangeHooked)
        KO_FIELD_ROW(m_count, ::ko_kinds::Long, L"Count", KOSaxName{L"N"})
        KO_FIELD_ROW(m_domOnly, ::ko_kinds::Flag, L"DomOnly", KOSaxName{nullptr})
        KO_FIELD_ROW(m_saxOnly, ::ko_kinds::Double, nullptr, KOSaxName{L"SaxOnly"})
        KO_FIELD_ROW(m_style, ::ko_kinds::Enum<::_xml_util::CLineStyleEnumTagMap>, L"Style")
    END_KO_MEMBERS()
};

std::vector<std::wstring> ChildNames(IXMLDOMNode* parent) {
    std::vector<std::wstring> names;
    CComPtr<IXMLDOMNode> child;
    parent->get_firstChild(&child);
    while (child) {
        CComBSTR name;
        child->get_nodeName(&name);
        // A NULL name becomes an empty string, since a std::wstring must not be built from NULL.
        names.emplace_back(name.m_str ? name.m_str : L"");
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return names;
}

TEST(MemberTable, SaveWritesTheDomRowsInOrderWithTheHookInItsPlace) {
    RowsRecord record;
    CComPtr<IXMLDOMElement> root = NewRoot();
    KOExchangeMembers(record, root, false, nullptr);
    EXPECT_EQ(AttributeOf(root, L"version"), L"2");
    // SaxOnly is absent because its row has no DOM name, and Hooked stands between Kept and Count,
    // where its row is.
    const std::vector<std::wstring> expected = {L"Name", L"Kept", L"Hooked", L"Count", L"DomOnly", L"Style"};
    EXPECT_EQ(ChildNames(root), expected);
    EXPECT_EQ(record.m_hookCalls, 1);
    // A NULL string under KONullAsEmpty is an empty element, not a nil one.
    EXPECT_EQ(ChildText(root, L"Name"), L"");
    EXPECT_EQ(AttributeOf(_xml_util::FindChildElement(root, L"Name"), L"xsi:nil"), L"(none)");
}

TEST(MemberTable, NullAsEmptyWritesNothingWhenTheContextOmitsEmptyValues) {
    RowsRecord record;
    CComPtr<IXMLDOMElement> root = NewRoot();
    KOExchangeMembers(record, root, false, NewContext(PersistFlagOmitEmpty));
    EXPECT_EQ(CountChildren(root, L"Name"), 0);
    // The flag drops the empty Name but not Kept, which holds 7.
    EXPECT_EQ(CountChildren(root, L"Kept"), 1);
}

TEST(MemberTable, LoadResetsOrKeepsWhatIsMissingAsTheRowSays) {
    RowsRecord record;
    record.m_name = L"old";
    KOExchangeMembers(record, Parse(L"<Root><DomOnly>false</DomOnly></Root>"), true, nullptr);
    EXPECT_EQ(record.m_kept, 7);  // KOKeepIfMissing
    // The text has no Count and the row has no keep option, so the value ends at 0, not at its
    // default 5.
    EXPECT_EQ(record.m_count, 0);
    EXPECT_EQ(record.m_name.Length(), 0u);
    EXPECT_FALSE(record.m_domOnly);
    EXPECT_EQ(record.m_saxOnly, 1.5);  // not on the DOM path
    EXPECT_EQ(record.m_hookCalls, 1);

    KOExchangeMembers(record, Parse(L"<Root><Kept>3</Kept><Count>9</Count></Root>"), true, nullptr);
    EXPECT_EQ(record.m_kept, 3);
    EXPECT_EQ(record.m_count, 9);  // read after the hook, which found no "Hooked"
}

TEST(MemberTable, SaxMapTakesTheSaxNamesAndLeavesOutTheDomOnlyRowAndTheHook) {
    RowsRecord record;
    std::vector<std::wstring> names;
    // Walks the entries up to the end mark. Count appears under N, its SAX name, and neither
    // DomOnly nor Hooked has an entry.
    for (const SAXElementMapEntry* e = CSAXElementMapImpl<RowsRecord>::ElementMapOf(&record); !IsEndOfElementMap(e);
         ++e)
        names.emplace_back(e->name);
    const std::vector<std::wstring> expected = {L"Name", L"Kept", L"N", L"SaxOnly", L"Style"};
    EXPECT_EQ(names, expected);
}

}  // namespace
