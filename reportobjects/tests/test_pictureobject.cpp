// The graphic part (one table of the scaling's cases) and the two classes on it: the picture
// object with its type, storage object and location formula, and the blob field object with
// the field it names.
#include <climits>
#include <functional>

#include "graphic_test_support.h"

namespace reportobjects_test {
namespace {

using Graphic = ITVOGraphicObject;
using Picture = ITVOPictureObject;
using Blob = ITVOBlobFieldObject;

// A picture format of another implementation whose cropping getters fail without answering:
// a scaling must not read what they leave in its variables.
class SilentFormat : public ITVOPictureFormat {
public:
    using Interfaces = InterfaceList<ITVOPictureFormat, IDispatch>;
    // The methods from here to get_ClassName exist only to make the class complete. They answer
    // E_NOTIMPL, so a scaling that came to depend on one of them would get no value from it.
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Clone)(VARIANT_BOOL, ITVOPictureFormat**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOPictureFormat*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOPictureFormat*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    // The cropping getters fail and leave the out variable as it was. A caller that did not set
    // its variable first would calculate with whatever happened to be in it.
    STDMETHOD(get_LeftCropping)(LONG*) override { return E_FAIL; }
    STDMETHOD(put_LeftCropping)(LONG) override { return E_FAIL; }
    STDMETHOD(get_TopCropping)(LONG*) override { return E_FAIL; }
    STDMETHOD(put_TopCropping)(LONG) override { return E_FAIL; }
    STDMETHOD(get_RightCropping)(LONG*) override { return E_FAIL; }
    STDMETHOD(put_RightCropping)(LONG) override { return E_FAIL; }
    STDMETHOD(get_BottomCropping)(LONG*) override { return E_FAIL; }
    STDMETHOD(put_BottomCropping)(LONG) override { return E_FAIL; }

protected:
    // Being protected and not virtual, the destructor cannot be called through a SilentFormat
    // pointer, so the object's life is left to its reference count.
    ~SilentFormat() = default;
};

class GraphicTest : public ChildObjectsTest {
protected:
    CComPtr<Picture> NewPicture() { return NewAs<Picture>(CLSID_PictureObject); }
    CComPtr<Blob> NewBlob() { return NewAs<Blob>(CLSID_BlobFieldObject); }
    // The arguments run left, top, right, bottom, so the two values that count for one direction
    // are not next to each other.
    CComPtr<ITVOPictureFormat> Cropping(LONG left, LONG top, LONG right, LONG bottom) {
        CComPtr<ITVOPictureFormat> f = NewAs<ITVOPictureFormat>(CLSID_PictureFormat);
        EXPECT_EQ(f->put_LeftCropping(left), S_OK);
        EXPECT_EQ(f->put_TopCropping(top), S_OK);
        EXPECT_EQ(f->put_RightCropping(right), S_OK);
        EXPECT_EQ(f->put_BottomCropping(bottom), S_OK);
        return f;
    }
    CComPtr<ITVOStorageObject> Storage(const wchar_t* contents) {
        CComPtr<ITVOStorageObject> s = NewAs<ITVOStorageObject>(CLSID_StorageObject);
        EXPECT_EQ(s->put_Contents(CComBSTR(contents)), S_OK);
        return s;
    }
    // Builds a picture with its own members filled and, apart from the formula, put from outside.
    // Two calls give equal pictures that share no child, which lets the compare test change one
    // side and leave the other alone.
    CComPtr<Picture> PopulatedPicture() {
        CComPtr<Picture> p = NewPicture();
        ChangeBase(p, L"Logo");
        EXPECT_EQ(p->put_PictureFormat(Cropping(10, 20, 30, 40)), S_OK);
        EXPECT_EQ(p->put_OriginalWidth(1440), S_OK);
        EXPECT_EQ(p->put_OriginalHeight(720), S_OK);
        EXPECT_EQ(p->put_PictureType(voPictureTypeBitmap), S_OK);
        EXPECT_EQ(p->put_PictureData(Storage(L"BM6 logo")), S_OK);
        EXPECT_EQ(p->put_GraphicLocation(CComBSTR(L"images/logo.bmp")), S_OK);
        // The formula is not put but made by its getter and then changed in place, so this relies
        // on the getter returning the held object and not a copy.
        CComPtr<ITVOConditionFormula> formula = ChildOf(p.p, &Picture::get_GraphicLocationFormula);
        EXPECT_EQ(formula->put_Text(CComBSTR(L"{Company.LogoPath}")), S_OK);
        return p;
    }
    // Reading the format makes one when none is held. A test that needs to know whether a format
    // exists must therefore look at the saved XML.
    static CComPtr<ITVOPictureFormat> FormatOf(Graphic* g) { return ChildOf(g, &Graphic::get_PictureFormat); }
    // The start value -1.0 is not an answer that any case expects, so a getter that returned S_OK
    // without writing would be noticed.
    static double Scaling(Graphic* g, bool x) {
        double v = -1.0;
        EXPECT_EQ(x ? g->get_XScaling(&v) : g->get_YScaling(&v), S_OK);
        return v;
    }
};

// The stored size, the croppings (none: no format held) and the object's size, then the
// scaling each direction answers.
TEST_F(GraphicTest, ScalingCases) {
    // The scaling is the object's size divided by what the croppings leave of the stored size, and
    // 0 when less than 1 is left. With 1000 stored and 100 cut from each side, 800 remain and 500
    // / 800 is 0.625. Croppings of 499 and 500 leave 1, which still counts and gives 500; with 500
    // and 500 nothing remains and the answer is 0.
    const struct {
        const char* what;
        // A stored size below 1 answers 0 whatever the croppings add: -5 with two croppings of
        // -100 would leave 195, yet the expected scaling is 0.
        LONG original;
        bool format;
        // The subtraction wraps as 32-bit arithmetic. INT_MAX less -1 becomes INT_MIN, which is
        // below 1 and gives 0. Taking INT_MIN twice from 1 comes back round to 1, so a size of 300
        // gives 300. INT_MAX less INT_MIN becomes -1 and gives 0 again. Wider integers or doubles
        // would change these answers.
        LONG crop1, crop2;  // left and right, top and bottom
        // The object's size is not limited: 0 gives 0, and a negative size passes its sign on, so
        // -250 over 1000 is -0.25.
        LONG size;
        double scaling;
    } kCases[] = {
        {"a new object", 0, false, 0, 0, 0, 0.0},
        {"no format", 1000, false, 0, 0, 500, 0.5},
        {"cropped 100 each side", 1000, true, 100, 100, 500, 500.0 / 800},
        {"negative croppings add room", 1000, true, -100, -100, 500, 500.0 / 1200},
        {"cropped to exactly 1", 1000, true, 499, 500, 500, 500.0},
        {"cropped away", 1000, true, 500, 500, 500, 0.0},
        {"cropped past nothing", 1000, true, 900, 900, 500, 0.0},
        {"stored size 1", 1, false, 0, 0, 7, 7.0},
        {"stored size below 1", -5, true, -100, -100, 500, 0.0},
        {"an object size of 0", 1000, false, 0, 0, 0, 0.0},
        {"a negative object size", 1000, false, 0, 0, -250, -0.25},
        {"largest stored size", INT_MAX, false, 0, 0, INT_MAX, 1.0},
        {"a wrap past INT_MAX is below 1", INT_MAX, true, -1, 0, 100, 0.0},
        {"two INT_MIN croppings wrap to 1", 1, true, INT_MIN, INT_MIN, 300, 300.0},
        {"INT_MIN cropping on a large size", INT_MAX, true, INT_MIN, 0, 100, 0.0},
        {"INT_MAX cropping", INT_MAX, true, INT_MAX, -1, 100, 100.0},
    };
    // The same rows run for both directions, so width with left and right must follow the same
    // rule as height with top and bottom.
    for (bool x : {true, false}) {
        for (const auto& c : kCases) {
            CComPtr<Picture> p = NewPicture();
            ASSERT_EQ(x ? p->put_OriginalWidth(c.original) : p->put_OriginalHeight(c.original), S_OK);
            ASSERT_EQ(x ? p->put_Width(c.size) : p->put_Height(c.size), S_OK);
            // Rows without a format put none at all, which is a different case from a format whose
            // croppings are 0.
            if (c.format) {
                // The first cropping becomes left or top and the second right or bottom; the other
                // direction's two stay 0.
                ASSERT_EQ(p->put_PictureFormat(x ? Cropping(c.crop1, 0, c.crop2, 0) : Cropping(0, c.crop1, 0, c.crop2)),
                          S_OK);
            }
            EXPECT_DOUBLE_EQ(Scaling(p, x), c.scaling) << c.what << (x ? " (x)" : " (y)");
            // Asking for a scaling must not create a format. If it did, rows without one would
            // show a PictureFormat type in the saved XML.
            EXPECT_EQ(SavedChild(p, L"PictureFormat"), c.format ? L"VireoRuvozov.PictureFormat" : L"") << c.what;
        }
    }
    // Croppings a format does not answer count as 0.
    CComPtr<Picture> p = NewPicture();
    CComPtr<ITVOPictureFormat> silent;
    // Attach takes the pointer without an AddRef, so the reference that the new object starts with
    // is the one this variable releases.
    silent.Attach(new UnknownImpl<SilentFormat>());
    ASSERT_EQ(p->put_PictureFormat(silent), S_OK);
    ASSERT_EQ(p->put_OriginalWidth(400), S_OK);
    ASSERT_EQ(p->put_OriginalHeight(200), S_OK);
    ASSERT_EQ(p->put_Width(100), S_OK);
    ASSERT_EQ(p->put_Height(100), S_OK);
    // With the croppings taken as 0, only the sizes count: 100 / 400 is 0.25 and 100 / 200 is 0.5.
    EXPECT_DOUBLE_EQ(Scaling(p, true), 0.25);
    EXPECT_DOUBLE_EQ(Scaling(p, false), 0.5);
    EXPECT_EQ(p->get_XScaling(nullptr), E_POINTER);
    EXPECT_EQ(p->get_YScaling(nullptr), E_POINTER);
    // The blob field object scales the same way.
    CComPtr<Blob> b = NewBlob();
    ASSERT_EQ(b->put_OriginalWidth(1000), S_OK);
    ASSERT_EQ(b->put_Width(500), S_OK);
    ASSERT_EQ(b->put_PictureFormat(Cropping(100, 0, 100, 0)), S_OK);
    // Across, 500 is divided by 1000 - 100 - 100, which is 0.625. No original height was put, so
    // the stored size is below 1 and the other direction answers 0.
    EXPECT_DOUBLE_EQ(Scaling(b, true), 0.625);
    EXPECT_DOUBLE_EQ(Scaling(b, false), 0.0);
}

TEST_F(GraphicTest, PictureAccessorsFollowTheirRules) {
    CComPtr<Picture> p = NewPicture();
    VoPictureTypeEnum type = voPictureTypeBitmap;
    EXPECT_EQ(p->get_PictureType(&type), S_OK);
    EXPECT_EQ(type, voPictureTypeUnknown);
    // The type and the data refuse a NULL out pointer with E_INVALIDARG, while the other getters
    // here answer E_POINTER. Callers can tell the two codes apart, so they must not be unified.
    EXPECT_EQ(p->get_PictureType(nullptr), E_INVALIDARG);
    EXPECT_EQ(p->get_PictureData(nullptr), E_INVALIDARG);
    EXPECT_EQ(p->get_GraphicLocation(nullptr), E_POINTER);
    EXPECT_EQ(p->get_GraphicLocationFormula(nullptr), E_POINTER);
    EXPECT_EQ(p->get_PictureFormat(nullptr), E_POINTER);
    EXPECT_EQ(p->get_OriginalWidth(nullptr), E_POINTER);
    EXPECT_EQ(p->get_OriginalHeight(nullptr), E_POINTER);
    // NULL outs create nothing.
    EXPECT_EQ(SavedChild(p, L"PictureFormat"), L"");
    EXPECT_EQ(SavedChild(p, L"GraphicLocationFormula"), L"");
    // The reserved slots take no arguments and answer S_OK. They are called through the raw
    // pointer because CComPtr has no operator for member pointers.
    for (auto reserved : {&Picture::reserved20, &Picture::reserved21, &Picture::reserved22, &Picture::reserved23,
                          &Picture::reserved24, &Picture::reserved25})
        EXPECT_EQ((p.p->*reserved)(), S_OK);
    Graphic* graphic = p;
    for (auto reserved : {&Graphic::reserved10, &Graphic::reserved11, &Graphic::reserved12, &Graphic::reserved13,
                          &Graphic::reserved14, &Graphic::reserved15, &Graphic::reserved16, &Graphic::reserved17,
                          &Graphic::reserved18, &Graphic::reserved19})
        EXPECT_EQ((graphic->*reserved)(), S_OK);

    // The type is stored without a range check, so a number that has no constant comes back as it
    // was put.
    EXPECT_EQ(p->put_PictureType(VoPictureTypeEnum(7)), S_OK);
    EXPECT_EQ(p->get_PictureType(&type), S_OK);
    EXPECT_EQ(type, VoPictureTypeEnum(7));
    CComPtr<ITVOStorageObject> data;
    EXPECT_EQ(p->get_PictureData(&data), S_OK);
    // Unlike the format and the formula, the storage object is not made on get: a picture without
    // data answers S_OK and NULL, and callers must test the pointer.
    EXPECT_FALSE(data);  // never made
    CComPtr<ITVOStorageObject> given = Storage(L"x");
    EXPECT_EQ(p->put_PictureData(given), S_OK);
    // The variable is still NULL here, as ATL needs: taking the address of a CComPtr that holds
    // something asserts in debug builds and would lose a reference.
    EXPECT_EQ(p->get_PictureData(&data), S_OK);
    EXPECT_EQ(data, given);

    CComBSTR location;
    EXPECT_EQ(p->get_GraphicLocation(&location), S_OK);
    // A new picture has a NULL location, not an empty string; after a DOM load that finds none, it
    // is an empty string instead.
    EXPECT_FALSE(location.m_str);
    CComPtr<ITVOConditionFormula> first = ChildOf(p.p, &Picture::get_GraphicLocationFormula);
    ASSERT_TRUE(first);
    EXPECT_EQ(ChildOf(p.p, &Picture::get_GraphicLocationFormula), first);
    CComPtr<ITVOConditionFormula> other = NewAs<ITVOConditionFormula>(CLSID_ConditionFormula);
    EXPECT_EQ(p->put_GraphicLocationFormula(other), S_OK);
    EXPECT_EQ(ChildOf(p.p, &Picture::get_GraphicLocationFormula), other);
    EXPECT_EQ(p->put_GraphicLocationFormula(nullptr), S_OK);
    CComPtr<ITVOConditionFormula> fresh = ChildOf(p.p, &Picture::get_GraphicLocationFormula);
    // After a NULL put the getter makes a new formula. Both earlier ones are still referenced, so
    // a different address really means a different object.
    EXPECT_TRUE(fresh && fresh != first && fresh != other);
}

TEST_F(GraphicTest, PictureChildrenThatCannotBeMadeAnswerTheirCodeAlone) {
    // Only the two children that a getter creates are listed; the storage object is not, since
    // nothing has to be made for it.
    for (const CLSID* clsid : {&CLSID_PictureFormat, &CLSID_ConditionFormula}) {
        // Each round needs a new picture, because one that already held the child would return it
        // without having to create anything.
        CComPtr<Picture> p = NewPicture();
        Revoke(*clsid);
        if (*clsid == CLSID_PictureFormat) {
            // get_PictureFormat belongs to the graphic interface, so the object is passed as that
            // type to match the member pointer.
            ExpectChildCreationFails(static_cast<Graphic*>(p.p), &Graphic::get_PictureFormat);
        } else {
            ExpectChildCreationFails(p.p, &Picture::get_GraphicLocationFormula);
        }
        // The class is put back before the next round, so that only one child class is unavailable
        // at a time.
        Restore(*clsid);
    }
}

TEST_F(GraphicTest, PictureCopiesAndComparesEveryMember) {
    CComPtr<ITVOReportObject> a(NewPicture()), b(NewPicture());
    EXPECT_TRUE(Equal<ITVOReportObject>(a, b));
    // Neither picture had a child before the compare, so the format and formula in the saved XML
    // were made by it. Comparing is therefore not free of side effects, whereas the data is
    // matched as it stands, NULL or not.
    for (IUnknown* o : {a.p, b.p}) {
        EXPECT_EQ(SavedChild(o, L"PictureFormat"), L"VireoRuvozov.PictureFormat");
        EXPECT_EQ(SavedChild(o, L"GraphicLocationFormula"), L"VireoRuvozov.ConditionFormula");
        EXPECT_EQ(SavedChild(o, L"PictureData"), L"");  // compared as held
    }
    // Each entry changes one member of the right-hand picture. A member that Equals forgot to
    // compare would leave the pair equal, and its row would fail; a new member needs a row of its
    // own.
    const struct {
        const char* what;
        std::function<void(Picture*)> change;
    } kChanges[] = {
        {"type", [](Picture* p) { p->put_PictureType(voPictureTypeUnknown); }},
        {"data", [this](Picture* p) { p->put_PictureData(Storage(L"other")); }},
        {"no data", [](Picture* p) { p->put_PictureData(nullptr); }},
        {"location in case", [](Picture* p) { p->put_GraphicLocation(CComBSTR(L"IMAGES/logo.bmp")); }},
        {"formula", [](Picture* p) { ChildOf(p, &Picture::get_GraphicLocationFormula)->put_Text(CComBSTR(L"x")); }},
        {"cropping", [](Picture* p) { FormatOf(p)->put_TopCropping(1); }},
        {"original width", [](Picture* p) { p->put_OriginalWidth(1); }},
        {"original height", [](Picture* p) { p->put_OriginalHeight(1); }},
        {"base", [](Picture* p) { p->put_Left(1); }},
    };
    // A new pair per round keeps the changes from adding up, so a difference can come only from
    // the change in that row.
    for (const auto& c : kChanges) {
        CComPtr<Picture> l = PopulatedPicture(), r = PopulatedPicture();
        // The pair must be equal before the change; otherwise the second check would pass for some
        // other reason.
        EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(l), CComPtr<ITVOReportObject>(r))) << c.what;
        c.change(r);
        EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(l), CComPtr<ITVOReportObject>(r))) << c.what;
    }
    // A location that was never put equals an empty one, so NULL and empty text are not told
    // apart.
    CComPtr<Picture> nullLocation = NewPicture(), emptyLocation = NewPicture();
    ASSERT_EQ(emptyLocation->put_GraphicLocation(CComBSTR(L"")), S_OK);
    EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(nullLocation), CComPtr<ITVOReportObject>(emptyLocation)));

    CComPtr<Picture> source = PopulatedPicture();
    // The source's three children are fetched once up front, and their addresses then serve as the
    // reference for both kinds of clone.
    CComPtr<ITVOStorageObject> data;
    ASSERT_EQ(source->get_PictureData(&data), S_OK);
    CComPtr<ITVOConditionFormula> formula = ChildOf(source.p, &Picture::get_GraphicLocationFormula);
    CComPtr<ITVOPictureFormat> format = FormatOf(source);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportObject> clone;
        ASSERT_EQ(CComPtr<ITVOReportObject>(source)->Clone(deep, &clone), S_OK);
        // Clone hands out the general report object interface, so the picture interface has to be
        // queried from it before its own members can be read.
        CComQIPtr<Picture> copy(clone);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(Equal<ITVOReportObject>(clone, CComPtr<ITVOReportObject>(source)));
        CComPtr<ITVOStorageObject> copiedData;
        ASSERT_EQ(copy->get_PictureData(&copiedData), S_OK);
        // The pointers must match exactly when the clone is shallow. A deep clone has to hold new
        // objects for data, formula and format, and the Equal check above makes sure that they
        // still have the same content.
        EXPECT_EQ(copiedData == data, deep == VARIANT_FALSE);
        EXPECT_EQ(ChildOf(copy.p, &Picture::get_GraphicLocationFormula) == formula, deep == VARIANT_FALSE);
        EXPECT_EQ(FormatOf(copy) == format, deep == VARIANT_FALSE);
    }
    // Neither copies onto nor equals a blob field object.
    CComPtr<ITVOReportObject> blob(NewBlob());
    // The two classes share the graphic part, but a copy asks for the picture's own interface, so
    // the blob field object turns it down.
    EXPECT_EQ(CComPtr<ITVOReportObject>(source)->CopyTo(blob, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(source), blob));
}

TEST_F(GraphicTest, PicturePersistsOnBothPaths) {
    CComPtr<Picture> source = PopulatedPicture();
    CComPtr<IXMLDOMElement> root = Saved(source);
    // The expected list is the shared elements, then the graphic part's three, then the picture's
    // four. Names and order are both compared, so moving a write changes the format and fails
    // here.
    std::vector<std::wstring> expected = BaseElements();
    for (const wchar_t* own : {L"PictureFormat", L"OriginalWidth", L"OriginalHeight", L"PictureType", L"PictureData",
                               L"GraphicLocation", L"GraphicLocationFormula"})
        expected.push_back(own);
    EXPECT_EQ(ChildNames(root), expected);
    EXPECT_EQ(ChildText(root, L"PictureType"), L"Bitmap");
    EXPECT_EQ(ChildType(root, L"PictureData"), L"VireoRuvozov.StorageObject");

    CComPtr<Picture> viaDom = NewPicture(), viaSax = NewPicture(), across = NewPicture();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // This source has already been through a DOM load, so the last picture has come through both
    // formats one after the other.
    ASSERT_EQ(SaxRoundTrip(viaDom, across), S_OK);
    for (Picture* loaded : {viaDom.p, viaSax.p, across.p})
        EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(loaded), CComPtr<ITVOReportObject>(source)));

    // A type without a tag is written as no text, and such a text keeps the reader's type.
    CComPtr<Picture> odd = NewPicture();
    ASSERT_EQ(odd->put_PictureType(VoPictureTypeEnum(7)), S_OK);
    CComPtr<Picture> reader = NewPicture();
    // The reader starts as a bitmap and not with the default type. Were the type reset by the
    // load, it would turn into unknown and the check would show it.
    ASSERT_EQ(reader->put_PictureType(voPictureTypeBitmap), S_OK);
    ASSERT_EQ(DomRoundTrip(odd, reader), S_OK);
    VoPictureTypeEnum type{};
    EXPECT_EQ(reader->get_PictureType(&type), S_OK);
    EXPECT_EQ(type, voPictureTypeBitmap);
    // With the flag set, the empty type text is not written at all, so the element is missing
    // rather than empty.
    EXPECT_EQ(ChildType(Saved(odd, PersistFlagOmitEmpty), L"PictureType"), L"(missing)");

    // A DOM load without the data or the formula leaves them NULL, whatever was held.
    CComPtr<Picture> emptied = PopulatedPicture();
    ASSERT_EQ(LoadFromText(emptied, Element(L"<PictureType>Unknown</PictureType>")), S_OK);
    CComPtr<ITVOStorageObject> data;
    EXPECT_EQ(emptied->get_PictureData(&data), S_OK);
    EXPECT_FALSE(data);
    EXPECT_EQ(SavedChild(emptied, L"GraphicLocationFormula"), L"");
    // The format goes as well, and the saved XML is read for it because its getter would make a
    // new one.
    EXPECT_EQ(SavedChild(emptied, L"PictureFormat"), L"");
    CComBSTR location;
    EXPECT_EQ(emptied->get_GraphicLocation(&location), S_OK);
    // Both halves are needed: the string must exist and have no characters, unlike the NULL of a
    // new picture.
    EXPECT_TRUE(location.m_str && location.Length() == 0);
}

// The property is DataSourceName but its element is DataSource on both paths, so renaming one does
// not call for renaming the other, and files depend on the element.
TEST_F(GraphicTest, BlobFieldNamesItsFieldAsDataSource) {
    CComPtr<Blob> b = NewBlob();
    CComBSTR name;
    EXPECT_EQ(b->get_DataSourceName(&name), S_OK);
    EXPECT_FALSE(name.m_str);
    EXPECT_EQ(b->get_DataSourceName(nullptr), E_POINTER);
    ASSERT_EQ(b->put_DataSourceName(CComBSTR(L"{Employee.Photo}")), S_OK);
    ChangeBase(b, L"Photo");
    ASSERT_EQ(b->put_OriginalWidth(2000), S_OK);

    CComPtr<IXMLDOMElement> root = Saved(b);
    EXPECT_EQ(ChildText(root, L"DataSource"), L"{Employee.Photo}");
    // On the SAX path the field name is written last, after the shared members and the graphic
    // part.
    EXPECT_EQ(SaxTopLevelNames(SaxSave(b)).back(), L"DataSource");
    CComPtr<Blob> viaDom = NewBlob(), viaSax = NewBlob();
    ASSERT_EQ(DomRoundTrip(b, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(b, viaSax), S_OK);
    for (Blob* loaded : {viaDom.p, viaSax.p}) {
        EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(loaded), CComPtr<ITVOReportObject>(b)));
        CComBSTR read;
        EXPECT_EQ(loaded->get_DataSourceName(&read), S_OK);
        EXPECT_STREQ(read, L"{Employee.Photo}");
    }
    // The blob loaded here already holds a field name, and the new text replaces it.
    ASSERT_EQ(LoadFromText(viaDom, Element(L"<DataSource>{Orders.Scan}</DataSource>")), S_OK);
    CComBSTR read;
    EXPECT_EQ(viaDom->get_DataSourceName(&read), S_OK);
    EXPECT_STREQ(read, L"{Orders.Scan}");

    // Field names compare case-sensitively, as the first row shows, and a NULL name equals an
    // empty one.
    const struct {
        const wchar_t *left, *right;
        bool equal;
    } kCases[] = {{L"{A.B}", L"{a.b}", false}, {nullptr, L"", true}, {L"{A.B}", L"{A.B}", true}};
    for (const auto& c : kCases) {
        CComPtr<Blob> l = NewBlob(), r = NewBlob();
        // For the row with nullptr, the CComBSTR holds NULL, so a NULL name is put and not an
        // empty string.
        ASSERT_EQ(l->put_DataSourceName(CComBSTR(c.left)), S_OK);
        ASSERT_EQ(r->put_DataSourceName(CComBSTR(c.right)), S_OK);
        EXPECT_EQ(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(l), CComPtr<ITVOReportObject>(r)), c.equal);
    }
    CComPtr<ITVOReportObject> picture(NewPicture());
    // This is the refusal of the picture test seen from the other side: sharing the graphic part
    // is not enough for a copy in either direction.
    EXPECT_EQ(CComPtr<ITVOReportObject>(b)->CopyTo(picture, VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(b), picture));
    // Error info is expected for the blob field's own interface alone, not for the two more
    // general interfaces, although the object can be used through them.
    com_test::ExpectErrorInfoOnlyFor(b, IID_ITVOBlobFieldObject, {&IID_ITVOGraphicObject, &IID_ITVOReportObject});
}

}  // namespace
}  // namespace reportobjects_test
