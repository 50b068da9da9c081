// The end-to-end tests use the model as a client does: the module and its sibling libraries are
// registered into the test program's private registry once, objects are created by CLSID through
// COM, and documents travel as XML text along both persistence paths.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/reportbuilder.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"

namespace endtoend {

using namespace tabulon_client;

enum class Path { Dom, Sax };
inline const char* PathName(Path p) { return p == Path::Dom ? "DOM" : "SAX"; }

// The classes and data of the tests, for the tests' names.
struct DocumentCase {
    const char* name;
    std::function<HRESULT(ITVOReportDocument**)> build;
};

// Roads through the persistence paths: each leg saves along its path and loads into a new
// document.
struct Road {
    const char* name;
    std::vector<Path> legs;
};
inline bool HasDomLeg(const Road& road) {
    for (Path p : road.legs)
        if (p == Path::Dom) return true;
    return false;
}
inline const Road kRoads[] = {
    {"DOM", {Path::Dom}},
    {"SAX", {Path::Sax}},
    {"DOM twice", {Path::Dom, Path::Dom}},
    {"DOM then SAX", {Path::Dom, Path::Sax}},
    {"SAX then DOM", {Path::Sax, Path::Dom}},
    {"DOM, SAX, DOM", {Path::Dom, Path::Sax, Path::Dom}},
};

// The object saved along path; the DOM path saves it into a root element named rootName.
inline std::wstring SavedText(Path path, IUnknown* object, const wchar_t* rootName) {
    std::wstring xml;
    HRESULT hr = path == Path::Dom ? DomSave(object, rootName, &xml) : SaxSave(object, &xml);
    EXPECT_EQ(hr, S_OK) << PathName(path) << " save: " << LastErrorText();
    return xml;
}

class EndToEndTest : public ::testing::Test {
protected:
    // Classes beyond the model's that loads create by their type name.
    virtual std::vector<tabulon_client::NamedClass> MoreClasses() const { return {}; }

    void SetUp() override {
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(CreateClassFactory(&m_factory, MoreClasses()), S_OK);
    }
    void TearDown() override {
        m_factory.Release();
        SetErrorInfo(0, nullptr);
        // Every object of the module is gone once the test has released its references.
        std::wstring path = Widen(ProgramDir() + "tabulon.so");
        HMODULE module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr);
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        EXPECT_TRUE(canUnload && canUnload() == S_OK) << "objects of the module left alive";
        FreeLibrary(module);
    }

    PersistObjectFactory* Factory() const { return m_factory; }

    static CComPtr<ITVOReportDocument> Build(const DocumentCase& c) {
        CComPtr<ITVOReportDocument> document;
        EXPECT_EQ(c.build(&document), S_OK) << c.name << ": " << LastErrorText();
        return document;
    }
    static CComPtr<ITVOReportDocument> NewDocument() {
        CComPtr<ITVOReportDocument> document;
        EXPECT_EQ(NewReportDocument(&document), S_OK);
        return document;
    }

    static std::wstring Save(Path path, IUnknown* object) { return SavedText(path, object, L"ReportDocument"); }
    HRESULT Load(Path path, const std::wstring& xml, IUnknown* object) const {
        return path == Path::Dom ? DomLoad(object, xml, m_factory) : SaxLoad(xml, object, m_factory);
    }
    // A new document loaded from xml.
    CComPtr<ITVOReportDocument> Loaded(Path path, const std::wstring& xml) const {
        CComPtr<ITVOReportDocument> document = NewDocument();
        EXPECT_EQ(Load(path, xml, document), S_OK) << PathName(path) << " load: " << LastErrorText();
        return document;
    }

    // The SAX text that a document gives at the end of the road: a DOM leg reads the strings that
    // some classes save empty when they are NULL (the print options' names) as empty strings,
    // which the SAX path tells apart, so after one the text is that of a document read from DOM.
    std::wstring SaxTextAfter(const Road& road, ITVOReportDocument* original) const {
        if (!HasDomLeg(road)) return Save(Path::Sax, original);
        CComPtr<ITVOReportDocument> fromDom = Loaded(Path::Dom, Save(Path::Dom, original));
        return fromDom ? Save(Path::Sax, fromDom) : std::wstring();
    }

    // A deep or shallow clone of document; NULL when none is made.
    static CComPtr<ITVOReportDocument> CloneOf(ITVOReportDocument* document, VARIANT_BOOL deep) {
        CComPtr<ITVODocument> clone;
        EXPECT_EQ(document->Clone(deep, &clone), S_OK) << LastErrorText();
        return CComQIPtr<ITVOReportDocument>(clone);
    }

    static bool Equal(ITVOReportDocument* a, ITVOReportDocument* b) {
        bool equal = false;
        EXPECT_EQ(DocumentsEqual(a, b, &equal), S_OK) << LastErrorText();
        return equal;
    }

    static CComPtr<ITVOSection> FindSection(ITVOReportDocument* document, const wchar_t* name) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOSection> section;
        if (definition) {
            EXPECT_EQ(definition->FindSectionByName(CComBSTR(name), &section), S_OK) << Narrow(name);
        }
        return section;
    }
    static CComPtr<ITVOSectionFormat> SectionFormat(ITVOReportDocument* document, const wchar_t* name) {
        CComPtr<ITVOSectionFormat> format;
        CComPtr<ITVOSection> section = FindSection(document, name);
        if (section) {
            EXPECT_EQ(section->get_Format(&format), S_OK);
        }
        return format;
    }

private:
    CComPtr<PersistObjectFactory> m_factory;
};

// Where two texts part: their first differing place with a little of what is around it.
inline std::string FirstDifference(const std::wstring& a, const std::wstring& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return {};
    const size_t from = i > 60 ? i - 60 : 0;
    return "at character " + std::to_string(i) + ":\n  " + Narrow(a.substr(from, i - from + 60)) + "\n  " +
           Narrow(b.substr(from, i - from + 60));
}
#define EXPECT_SAME_TEXT(a, b)                               \
    do {                                                     \
        const std::wstring a_ = (a), b_ = (b);               \
        EXPECT_TRUE(a_ == b_) << FirstDifference(a_, b_);    \
    } while (0)

// The text of a file that ships with the project.
inline std::wstring ShippedText(const char* path) {
    std::wstring text;
    EXPECT_TRUE(ReadTextFile(path, &text)) << path;
    return text;
}

// A saved text one element a line, as the shipped samples are.
inline std::wstring Indented(const std::wstring& xml) {
    std::wstring out;
    EXPECT_EQ(IndentXml(xml, &out), S_OK);
    return out;
}

// A new object of clsid, created through COM.
template <class I>
CComPtr<I> NewObject(REFCLSID clsid) {
    CComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
              S_OK);
    return object;
}

// The documents that the tables run over.
inline const DocumentCase kDocuments[] = {
    {"New", [](ITVOReportDocument** d) { return NewReportDocument(d); }},
    {"Sample", [](ITVOReportDocument** d) { return BuildSampleReport(d); }},
    {"OneSection", [](ITVOReportDocument** d) { return BuildGeneratedReport(1, d); }},
    {"SixtySections", [](ITVOReportDocument** d) { return BuildGeneratedReport(60, d); }},
};

inline void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; }

}  // namespace endtoend
