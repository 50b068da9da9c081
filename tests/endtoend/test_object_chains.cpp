// Chains of documents held in each other's timestamps, built from the texts of chain_texts.h.
#include <algorithm>
#include <string>

#include "chain_texts.h"
#include "endtoend_support.h"

namespace endtoend {
namespace {

// The number of documents reached from document through timestamps that hold one.
int ChainLength(ITVOReportDocument* document) {
    int length = 0;
    CComPtr<ITVOReportDocument> at(document);
    while (at) {
        CComVariant timestamp;
        EXPECT_EQ(at->get_Timestamp(&timestamp), S_OK);
        CComPtr<ITVOReportDocument> next;
        if ((timestamp.vt == VT_UNKNOWN || timestamp.vt == VT_DISPATCH) && timestamp.punkVal)
            timestamp.punkVal->QueryInterface(IID_ITVOReportDocument, reinterpret_cast<void**>(&next));
        if (next) ++length;
        at = next;
    }
    return length;
}

std::wstring ChainText(Path path, int links) { return path == Path::Dom ? DomChainText(links) : SaxChainText(links); }

TEST_F(EndToEndTest, ChainTextsLoadChainsOfTheirLength) {
    for (Path path : {Path::Dom, Path::Sax}) {
        for (int links : {1, 2, 7}) {
            SCOPED_TRACE(PathName(path) + (" " + std::to_string(links)));
            CComPtr<ITVOReportDocument> document = Loaded(path, ChainText(path, links));
            ASSERT_TRUE(document);
            EXPECT_EQ(ChainLength(document), links);
        }
    }
}

// The objects reached through references and VARIANTs count toward the depth limit of the
// elements: a chain longer than the limit is refused with the depth error and nothing read, or
// loads to a document that both paths save, read back equal and release.
class LongChain : public EndToEndTest {
protected:
    void Check(Path path) {
        for (int links : {300, 100000}) {
            SCOPED_TRACE(PathName(path) + (" " + std::to_string(links)));
            CComPtr<ITVOReportDocument> document = NewDocument();
            ASSERT_TRUE(document);
            const HRESULT hr = Load(path, ChainText(path, links), document);
            if (FAILED(hr)) {
                EXPECT_EQ(hr, XML_E_TOO_DEEP) << LastErrorText();
                EXPECT_EQ(ChainLength(document), 0);
                continue;
            }
            for (Path leg : {Path::Dom, Path::Sax}) {
                CComPtr<ITVOReportDocument> reloaded = NewDocument();
                ASSERT_EQ(Load(leg, Save(leg, document), reloaded), S_OK) << PathName(leg) << ": " << LastErrorText();
                EXPECT_TRUE(Equal(reloaded, document));
            }
        }
    }
};

TEST_F(LongChain, IsRefusedOrCarriedAlongDom) { Check(Path::Dom); }

TEST_F(LongChain, IsRefusedOrCarriedAlongSax) { Check(Path::Sax); }

// The limit stands where the element nesting would stand if each referred object were written
// out in place: the longest chain that loads saves to texts that both paths read back, a chain
// one link longer is refused with the words of the parser's own refusal, and the saved text grows
// with the chain, not with its square.
TEST_F(EndToEndTest, TheLongestChainThatLoadsSavesAndReloadsOnBothPaths) {
    // The root, one level per link, then the last one's identifier bag and its members below.
    constexpr int kLongest = 253;
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        const int longest = kLongest;
        CComPtr<ITVOReportDocument> document = Loaded(path, ChainText(path, longest));
        ASSERT_TRUE(document);
        EXPECT_EQ(ChainLength(document), longest);
        // Compared first, as a comparison gives each link the identifier bag that a save then writes.
        CComPtr<ITVOReportDocument> copy = CloneOf(document, VARIANT_TRUE);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(Equal(copy, document));
        const std::wstring texts[] = {Save(Path::Dom, document), Save(Path::Sax, document)};
        for (Path leg : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(PathName(leg));
            const std::wstring& saved = texts[leg == Path::Dom ? 0 : 1];
            // Linear in the links: each holds one document's text, indented at most to the limit.
            const std::wstring one = Save(leg, Loaded(leg, Save(leg, NewDocument())));
            const size_t lines = size_t(std::count(one.begin(), one.end(), L'\n')) + 1;
            EXPECT_LE(saved.size(), size_t(longest + 1) * (one.size() + lines * 2 * 256));
            CComPtr<ITVOReportDocument> reloaded = NewDocument();
            ASSERT_EQ(Load(leg, saved, reloaded), S_OK) << LastErrorText();
            EXPECT_EQ(ChainLength(reloaded), longest);
            EXPECT_TRUE(Equal(reloaded, document));
        }
        CComPtr<ITVOReportDocument> refused = NewDocument();
        ASSERT_TRUE(refused);
        EXPECT_EQ(Load(path, ChainText(path, longest + 1), refused), XML_E_TOO_DEEP);
        // The DOM path's loads set no error information but for a text that does not parse.
        if (path == Path::Sax) {
            EXPECT_NE(LastErrorText().find("Elements are nested deeper than the allowed 256 levels."), std::string::npos)
                << LastErrorText();
        }
        EXPECT_EQ(ChainLength(refused), 0);
    }
}

// Along DOM an object found by id counts likewise: a chain of 200 documents read (and dropped) as
// the root's identifier bag, then referred to by id from the end of a nested chain.
TEST_F(EndToEndTest, AnObjectFoundByIdCountsTheLevelsOfWhatItHolds) {
    const std::wstring cls = kChainClass;
    std::wstring held;
    for (int id = 2; id <= 201; ++id)
        held = L"<Timestamp VariantType=\"Object\" xsi:type=\"" + cls + L"\" id=\"" + std::to_wstring(id) + L"\">" + held +
               L"</Timestamp>";
    held = L"<UID" + held.substr(10, held.find(L'>') - 10 + 1) + held.substr(held.find(L'>') + 1);
    held.replace(held.size() - 12, 12, L"</UID>");
    auto text = [&](int levels) {
        std::wstring chain = L"<Timestamp VariantType=\"Object\" id=\"201\"/>";
        for (int i = 0; i < levels; ++i)
            chain = L"<Timestamp VariantType=\"Object\" xsi:type=\"" + cls + L"\">" + chain + L"</Timestamp>";
        return L"<ReportDocument>" + held + chain + L"</ReportDocument>";
    };
    CComPtr<ITVOReportDocument> refused = NewDocument();
    ASSERT_TRUE(refused);
    EXPECT_EQ(Load(Path::Dom, text(60), refused), XML_E_TOO_DEEP);
    EXPECT_EQ(ChainLength(refused), 0);
    CComPtr<ITVOReportDocument> document = Loaded(Path::Dom, text(20));
    ASSERT_TRUE(document);
    EXPECT_EQ(ChainLength(document), 220);
    for (Path leg : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(leg));
        EXPECT_TRUE(Equal(Loaded(leg, Save(leg, document)), document));
    }
}

// Along SAX the depth of a referred object is what it holds, wherever the reference stands: a
// chain held at the root counts from the root, one referred to from inside a link from there.
TEST_F(EndToEndTest, AReferenceCountsTheLevelsOfWhatItRefersTo) {
    const std::wstring cls = kChainClass;
    auto doc = [&](int id, const std::wstring& inner) {
        return L"<Timestamp vt=\"13\" type=\"" + cls + L"\" version=\"2\" id=\"" + std::to_wstring(id) + L"\">" + inner +
               L"</Timestamp>";
    };
    // A nested chain of 200 documents (ids 2..201), then a document that refers to its head
    // from 60 levels down: 60 + 200 levels in all, over the limit.
    std::wstring nested;
    for (int id = 2; id <= 201; ++id) nested = doc(id, nested);
    std::wstring deep = L"<Timestamp vt=\"13\" ref=\"201\"/>";
    for (int id = 261; id >= 202; --id) deep = doc(id, deep);
    const std::wstring root = L"<Root type=\"" + cls + L"\" version=\"2\" id=\"1\">";
    CComPtr<ITVOReportDocument> refused = NewDocument();
    ASSERT_TRUE(refused);
    EXPECT_EQ(Load(Path::Sax, root + nested + deep + L"</Root>", refused), XML_E_TOO_DEEP) << LastErrorText();
    EXPECT_EQ(ChainLength(refused), 0);
    // Referred to from 20 levels down it fits.
    std::wstring shallow = L"<Timestamp vt=\"13\" ref=\"201\"/>";
    for (int id = 221; id >= 202; --id) shallow = doc(id, shallow);
    CComPtr<ITVOReportDocument> document = Loaded(Path::Sax, root + nested + shallow + L"</Root>");
    ASSERT_TRUE(document);
    EXPECT_EQ(ChainLength(document), 220);
    EXPECT_TRUE(Equal(Loaded(Path::Dom, Save(Path::Dom, document)), document));
}

}  // namespace
}  // namespace endtoend
