// The tests of the object format, border, font, font colour and picture format load the module,
// put the class objects of these classes and of their condition formulas in place for COM, and
// give both persistence paths a factory that creates them by class name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace object_formats_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using com_test::Equal;
using com_test::SameObject;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::SaxDocument;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

class ObjectFormatsTest : public PersistingModuleTest {
public:
    // A DOM load from text.
    HRESULT LoadFromText(IUnknown* object, const std::wstring& xml) { return LoadFrom(object, Parse(xml)); }

protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_ObjectFormat,       &CLSID_Border,
                &CLSID_Font,               &CLSID_FontColor,
                &CLSID_PictureFormat,      &CLSID_ObjectFormatConditionFormulas,
                &CLSID_BorderConditionFormulas, &CLSID_FontColorConditionFormulas,
                &CLSID_ConditionFormula};
    }
    std::vector<NamedClass> NamedClasses() const override {
        return {{L"VireoRuvozov.ObjectFormat", &CLSID_ObjectFormat},
                {L"VireoRuvozov.Border", &CLSID_Border},
                {L"VireoRuvozov.Font", &CLSID_Font},
                {L"VireoRuvozov.FontColor", &CLSID_FontColor},
                {L"VireoRuvozov.PictureFormat", &CLSID_PictureFormat},
                {L"VireoRuvozov.ObjectFormatConditionFormulas", &CLSID_ObjectFormatConditionFormulas},
                {L"VireoRuvozov.BorderConditionFormulas", &CLSID_BorderConditionFormulas},
                {L"VireoRuvozov.FontColorConditionFormulas", &CLSID_FontColorConditionFormulas},
                {L"VireoRuvozov.ConditionFormula", &CLSID_ConditionFormula}};
    }

    // The SAX text of the object, loaded into target.
    HRESULT SaxRoundTrip(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }

    // Registers the module, creates the class by its ProgID and unregisters again.
    template <class I>
    CComPtr<I> CreatedByProgId(const wchar_t* progId, REFCLSID expected) {
        CComPtr<I> object;
        auto fn = [this](const char* name) {
            return reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(Module(), name));
        };
        LPFNREGISTERSERVER registerServer = fn("DllRegisterServer"), unregisterServer = fn("DllUnregisterServer");
        EXPECT_TRUE(registerServer && unregisterServer);
        if (!registerServer || !unregisterServer) return object;
        EXPECT_EQ(registerServer(), S_OK);
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, expected);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        EXPECT_EQ(unregisterServer(), S_OK);
        return object;
    }
};

inline CComPtr<ITVOConditionFormula> NewFormula(const wchar_t* text) {
    CComPtr<ITVOConditionFormula> f = LoadedModuleTest::Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    if (f) {
        EXPECT_EQ(f->put_Text(CComBSTR(text)), S_OK);
    }
    return f;
}

inline LONG CountOf(ITVOConditionFormulas* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Whether every piece stands in text, each after the one before.
inline bool InOrder(const std::wstring& text, std::initializer_list<const wchar_t*> pieces) {
    size_t at = 0;
    for (const wchar_t* piece : pieces) {
        at = text.find(piece, at);
        if (at == std::wstring::npos) return false;
    }
    return true;
}

// A string as the getters answer it: "(null)" for NULL.
inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : L"(null)"; }

// The interfaces every class of these tests answers, in the order of their maps.
template <class I>
std::vector<IID> StandardIIDs() {
    return {::uuidof<I>(), IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
            IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject};
}

// Whether owner holds a collection: a shallow copy into a new object hands it over. Leaves owner
// holding one.
template <class I, class C>
bool HoldsChild(I* owner, REFCLSID clsid, HRESULT (STDMETHODCALLTYPE I::*get)(C**)) {
    return HandsOverItsChild(owner, LoadedModuleTest::Create<I>(clsid).p, get);
}

// The content-reference face: equal content, other content, another class.
template <class I>
void ExpectContentReference(I* source, IUnknown* otherClass) {
    CComPtr<ISPersistXmlContentReference> ref;
    ASSERT_EQ(source->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), S_OK);
    CComPtr<I> copy;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &copy), S_OK);
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(ref->IsSameContent(copy, &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    same = VARIANT_TRUE;
    EXPECT_EQ(ref->IsSameContent(otherClass, &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(ref->CloneContent(&cloned), S_OK);
    CComPtr<I> clone;
    ASSERT_EQ(cloned->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_TRUE(Equal<I>(clone, source));
}

}  // namespace object_formats_test
