// Texts that load a chain of report documents, each holding the next in its timestamp, in each
// path's form. Along SAX the chain comes from flat text: the root has one sibling "Timestamp" per
// link, each a document whose own timestamp refers to the document of the sibling before, so the
// text stays three elements deep however long the chain. The DOM reader keeps no object that a
// later element could refer to that way, so its chain is nested, one level per link, as the DOM
// save writes a chain.
#pragma once

#include <string>

namespace endtoend {

inline constexpr const wchar_t* kChainClass = L"VireoRuvozov.ReportDocument";

// SAX: <Root id="1"> with links documents 2 .. links + 1; the last Timestamp is the head of the
// chain, links documents long.
inline std::wstring SaxChainText(int links) {
    const std::wstring cls = kChainClass;
    std::wstring xml = L"<Root type=\"" + cls + L"\" version=\"2\" id=\"1\">";
    xml.reserve(xml.size() + size_t(links) * 120);
    for (int id = 2; id < links + 2; ++id) {
        xml += L"<Timestamp vt=\"13\" type=\"" + cls + L"\" version=\"2\" id=\"" + std::to_wstring(id) + L"\">";
        if (id > 2) xml += L"<Timestamp vt=\"13\" ref=\"" + std::to_wstring(id - 1) + L"\"/>";
        xml += L"</Timestamp>";
    }
    return xml + L"</Root>";
}

// DOM: a root document whose timestamp holds a document, links levels down.
inline std::wstring DomChainText(int links) {
    const std::wstring open = L"<Timestamp VariantType=\"Object\" xsi:type=\"" + std::wstring(kChainClass) + L"\">";
    const std::wstring close = L"</Timestamp>";
    std::wstring xml = L"<ReportDocument>";
    xml.reserve(xml.size() + size_t(links) * (open.size() + close.size()) + 20);
    for (int i = 0; i < links; ++i) xml += open;
    for (int i = 0; i < links; ++i) xml += close;
    return xml + L"</ReportDocument>";
}

}  // namespace endtoend
