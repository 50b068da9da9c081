/*
 * Runs the shared behaviour of the COM objects, mostly through two sample classes, a shape with
 * plain members and a frame with child shapes: copy, compare, clone, lazy children, accessors,
 * aggregation, destruction order and calls through IDispatch. The tests steer and watch the
 * classes through the static members of TestLog, which hold fault codes, call counts and events.
 * Being static, a fault set there is not tied to one object, so objects are made first and the
 * fault is set afterwards. Out values often start at 7 or 0x1, which stand for no real answer, to
 * show whether a call wrote them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "object_core_fixture.h"

namespace {

class ObjectCore : public ObjectCoreTest {};

template <class P>
CComPtr<ITVOObject> AsObject(P* p) {
    CComPtr<ITVOObject> o;
    EXPECT_EQ(p->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&o)), S_OK);
    return o;
}

TEST_F(ObjectCore, CopyOntoItselfAndEqualsOfItselfTouchNoMember) {
    Made<CTestShape> x;
    x->m_nWidth = 5;
    CComPtr<ITVOObject> xo = AsObject(x.p);
    VARIANT_BOOL eq = VARIANT_FALSE;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    const Case cases[] = {
        {"CopyTo(x)", [&] { return x->CopyTo(x.p, VARIANT_TRUE); }},
        {"CopyTo(x) shallow", [&] { return x->CopyTo(x.p, VARIANT_FALSE); }},
        {"ITVOObject CopyTo(x)", [&] { return xo->CopyTo(xo, VARIANT_TRUE); }},
        {"Equals(x)", [&] { return x->Equals(x.p, &eq); }},
        {"ITVOObject Equals(x)", [&] { return xo->Equals(xo, &eq); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set back before each case, so a true answer must come from that call.
        eq = VARIANT_FALSE;
        TestLog::copyOrCompareCalls = 0;
        EXPECT_EQ(c.call(), S_OK);
        EXPECT_EQ(TestLog::copyOrCompareCalls, 0);
        if (std::string(c.what).find("Equals") != std::string::npos) {
            EXPECT_EQ(eq, VARIANT_TRUE);
        }
    }
    EXPECT_EQ(x->m_nWidth, 5);
}

TEST_F(ObjectCore, MissingArgumentsAnswerEPointer) {
    Made<CTestShape> x, y;
    Made<CTestFrame> frame;
    CComPtr<ITVOObject> xo = AsObject(x.p), yo = AsObject(y.p), fo = AsObject(frame.p);
    // Neither VARIANT_TRUE nor VARIANT_FALSE, so a write of either would show at the end of the
    // test.
    VARIANT_BOOL eq = 7;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    // A NULL out pointer is refused even where the other argument is the object itself, so the
    // shortcut for comparing an object with itself does not skip that check.
    const Case cases[] = {
        {"Equals(y, NULL)", [&] { return x->Equals(y.p, nullptr); }},
        {"Equals(x, NULL)", [&] { return x->Equals(x.p, nullptr); }},
        {"Equals(NULL, NULL)", [&] { return x->Equals(nullptr, nullptr); }},
        {"Equals(NULL, &b)", [&] { return x->Equals(nullptr, &eq); }},
        {"CopyTo(NULL)", [&] { return x->CopyTo(nullptr, VARIANT_TRUE); }},
        {"Clone(NULL)", [&] { return x->Clone(VARIANT_TRUE, nullptr); }},
        {"get_ClassName(NULL)", [&] { return x->get_ClassName(nullptr); }},
        {"ITVOObject Equals(NULL)", [&] { return xo->Equals(nullptr, &eq); }},
        {"ITVOObject CopyTo(NULL)", [&] { return xo->CopyTo(nullptr, VARIANT_TRUE); }},
        {"ITVOObject Clone(NULL)", [&] { return xo->Clone(VARIANT_TRUE, nullptr); }},
        // Another class is refused like NULL, not answered unequal.
        {"ITVOObject Equals(frame)", [&] { return xo->Equals(fo, &eq); }},
        {"ITVOObject CopyTo(frame)", [&] { return xo->CopyTo(fo, VARIANT_TRUE); }},
        {"frame ITVOObject Equals(shape)", [&] { return fo->Equals(yo, &eq); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), E_POINTER);
    }
    EXPECT_EQ(eq, 7);  // never written
}

TEST_F(ObjectCore, ComparesMembersInOrderAndStopsAtTheFirstDifference) {
    struct Case {
        const char* what;
        std::function<void(CTestShape*)> change;
        bool equal;
    };
    // Each change touches one member of b after both objects were given the same name. Names that
    // differ only in case are unequal, while NULL and empty are equal.
    const Case cases[] = {
        {"same content", [](CTestShape*) {}, true},
        {"NULL name and empty name", [](CTestShape* s) { s->m_bsName = L""; }, true},
        {"name", [](CTestShape* s) { s->m_bsName = L"other"; }, false},
        {"name in another case", [](CTestShape* s) { s->m_bsName = L"A"; }, false},
        {"width", [](CTestShape* s) { s->m_nWidth = 11; }, false},
        {"visible", [](CTestShape* s) { s->m_bVisible = false; }, false},
        {"tag", [](CTestShape* s) { s->m_vTag = 3; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Made<CTestShape> a, b;
        // Only the NULL case starts without a name; there b then gets an empty string to stand
        // against a's NULL.
        a->m_bsName = std::string(c.what) == "NULL name and empty name" ? nullptr : L"a";
        b->m_bsName = a->m_bsName;
        c.change(b);
        VARIANT_BOOL eq = 7;
        EXPECT_EQ(a->Equals(b.p, &eq), S_OK);
        EXPECT_EQ(eq, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
        eq = 7;
        EXPECT_EQ(b->Equals(a.p, &eq), S_OK);
        EXPECT_EQ(eq, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST_F(ObjectCore, FailingGetterEndsTheCompareWithItsCode) {
    Made<CTestShape> a, b;
    TestLog::failGetName = E_ACCESSDENIED;
    VARIANT_BOOL eq = 7;
    // A failed compare leaves eq at true, so a caller has to look at the HRESULT before eq.
    EXPECT_EQ(a->Equals(b.p, &eq), E_ACCESSDENIED);
    EXPECT_EQ(eq, VARIANT_TRUE);  // preset, left as it was
    EXPECT_EQ(ThreadErrorDescription(), L"name refused");
}

TEST_F(ObjectCore, CopyGoesThroughTheTargetsSettersAndStopsAtTheFirstFailure) {
    Made<CTestShape> a, b;
    a->m_bsName = L"source";
    a->m_nWidth = 42;
    a->m_bVisible = false;
    a->m_vTag = L"tag";
    ASSERT_EQ(a->CopyTo(b.p, VARIANT_TRUE), S_OK);
    EXPECT_STREQ(b->m_bsName, L"source");
    // Each object owns its own string; a shared pointer would be freed twice.
    EXPECT_NE(b->m_bsName.m_str, a->m_bsName.m_str);
    EXPECT_EQ(b->m_nWidth, 42);
    EXPECT_FALSE(b->m_bVisible);
    EXPECT_EQ(b->m_vTag.vt, VT_BSTR);

    // A fresh target shows how far a failed copy gets: the name has arrived, while width 10 and
    // visible true are still the defaults. Nothing is rolled back.
    Made<CTestShape> c;
    TestLog::failPutWidth = E_ACCESSDENIED;
    EXPECT_EQ(a->CopyTo(c.p, VARIANT_TRUE), E_ACCESSDENIED);
    EXPECT_STREQ(c->m_bsName, L"source");  // copied before the failure
    EXPECT_EQ(c->m_nWidth, 10);
    EXPECT_TRUE(c->m_bVisible);
}

TEST_F(ObjectCore, ModeOtherThanCopyOrCompareAssertsWithTheClassFile) {
    Made<CTestShape> a, b;
    struct Case {
        int mode;
        bool withEqual;
        HRESULT expected;
        bool asserts;
        VARIANT_BOOL equalAfter;
    };
    // Mode 1 compares and needs a place for the answer; mode 0 copies. The modes 2, -1 and 100
    // raise the assert and leave eq at 7, while a compare without a place for the answer gets
    // E_POINTER and no assert.
    const Case cases[] = {
        {2, true, E_INVALIDARG, true, 7},   {-1, true, E_INVALIDARG, true, 7}, {100, false, E_INVALIDARG, true, 7},
        {1, false, E_POINTER, false, 7},    {1, true, S_OK, false, VARIANT_TRUE},
        {0, true, S_OK, false, VARIANT_TRUE},  // a given equal is preset in a copy too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        AssertCapture asserts;
        VARIANT_BOOL eq = 7;
        EXPECT_EQ(a->CopyOrCompare(b.p, VARIANT_TRUE, c.withEqual ? &eq : nullptr, c.mode), c.expected);
        EXPECT_EQ(eq, c.equalAfter);
        ASSERT_EQ(AssertCapture::raised().size(), c.asserts ? 1u : 0u);
        if (c.asserts) {
            EXPECT_EQ(AssertCapture::raised()[0].expression, "false");
            // The assert has to point at the file of the class, which tells a maintainer which
            // kind of object got the bad mode.
            const std::string& file = AssertCapture::raised()[0].file;
            EXPECT_NE(file.find("object_core_classes.h"), std::string::npos) << file;
        }
    }
    EXPECT_EQ(a->CopyOrCompare(nullptr, VARIANT_TRUE, nullptr, 5), E_POINTER);  // other first
}

TEST_F(ObjectCore, DeepCloneClonesChildrenShallowCloneSharesThem) {
    Made<CTestFrame> frame;
    frame->m_bsName = L"frame";
    CComPtr<ITestShape> shape, link;
    // The getter creates the shape on first use; the link has no such default and is set by hand.
    ASSERT_EQ(frame->get_Shape(&shape), S_OK);
    ASSERT_EQ(shape->put_Name(CComBSTR(L"child")), S_OK);
    ASSERT_EQ(CTestShape::CreateInstance(&link), S_OK);
    ASSERT_EQ(frame->putref_Link(link), S_OK);

    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITestFrame> clone;
        ASSERT_EQ(frame->Clone(deep, &clone), S_OK);
        ASSERT_TRUE(clone);
        EXPECT_FALSE(IsEqualObject(clone, static_cast<ITestFrame*>(frame.p)));
        EXPECT_STREQ(TakeBstr([&] { BSTR b = nullptr; clone->get_ClassName(&b); return b; }()), L"VireoRuvozov.TestFrame");
        CComPtr<ITestShape> cloneShape, cloneLink;
        ASSERT_EQ(clone->get_Shape(&cloneShape), S_OK);
        ASSERT_EQ(clone->get_Link(&cloneLink), S_OK);
        // The two pointers name the same object just when the clone is shallow: !deep turns
        // VARIANT_TRUE, which is -1, into false, and VARIANT_FALSE into true.
        EXPECT_EQ(IsEqualObject(cloneShape, shape), !deep);
        EXPECT_EQ(IsEqualObject(cloneLink, link), !deep);
        EXPECT_TRUE(AreEqual<ITestShape>(cloneShape, shape));
        VARIANT_BOOL eq = VARIANT_FALSE;
        EXPECT_EQ(frame->Equals(clone, &eq), S_OK);
        EXPECT_EQ(eq, VARIANT_TRUE);
        if (deep) {
            // Changing the clone's child leaves the source's alone.
            ASSERT_EQ(cloneShape->put_Width(99), S_OK);
            LONG w = 0;
            // The source still has its default width 10 against the clone's 99, which is what
            // makes the next Equals answer false.
            shape->get_Width(&w);
            EXPECT_EQ(w, 10);
            EXPECT_EQ(frame->Equals(clone, &eq), S_OK);
            EXPECT_EQ(eq, VARIANT_FALSE);
        }
    }
}

// A deep clone's objects and strings come from an arena that lives as long as any of them: a
// part kept after the rest of the clone is gone, and a clone released on a thread other than
// the one that made it (after that thread ended), stay whole.
TEST_F(ObjectCore, PartsOfADeepCloneOutliveTheRestOnAnyThread) {
    Made<CTestFrame> frame;
    frame->m_bsName = L"frame";
    CComPtr<ITestShape> shape;
    ASSERT_EQ(frame->get_Shape(&shape), S_OK);
    ASSERT_EQ(shape->put_Name(CComBSTR(L"child")), S_OK);
    // Taken once the frame and its shape exist and before any clone does, so the count must come
    // back to this number at the end.
    const LONG alive = Alive();

    CComPtr<ITestShape> kept;
    std::vector<CComPtr<ITestFrame>> clones(50);
    std::thread maker([&] {
        for (auto& c : clones) ASSERT_EQ(frame->Clone(VARIANT_TRUE, &c), S_OK);
    });
    // The join ends the thread that made the clones and makes its writes to the vector visible
    // here.
    maker.join();
    ASSERT_EQ(clones[7]->get_Shape(&kept), S_OK);
    // Lets go of all fifty clones on yet another thread; of clone 7, the shape is now held by kept
    // alone.
    std::thread([&] { clones.clear(); }).join();
    BSTR name = nullptr;
    ASSERT_EQ(kept->get_Name(&name), S_OK);
    EXPECT_STREQ(TakeBstr(name), L"child");
    EXPECT_TRUE(AreEqual<ITestShape>(kept, shape));
    ASSERT_EQ(kept->put_Name(CComBSTR(L"renamed")), S_OK);  // its string, cut from the arena, goes
    kept.Release();
    EXPECT_EQ(Alive(), alive);
}

TEST_F(ObjectCore, FailedCloneDestroysTheHalfMadeObject) {
    struct Case {
        const char* what;
        HRESULT* fault;
    };
    // The width setter refuses after the name was copied, so a partly filled object must go; the
    // other fault stops the new object before any copying.
    const Case cases[] = {
        {"copy fails", &TestLog::failPutWidth},
        {"FinalConstruct fails", &TestLog::failFinalConstruct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the fault is set, so that the fault meets only the clone.
        Made<CTestShape> x;
        const LONG alive = Alive();
        *c.fault = E_ACCESSDENIED;
        // An address that is never followed, only compared: a failed Clone must leave the caller's
        // pointer as it was.
        ITestShape* out = reinterpret_cast<ITestShape*>(0x1);
        EXPECT_EQ(x->Clone(VARIANT_TRUE, &out), E_ACCESSDENIED);
        *c.fault = S_OK;
        EXPECT_EQ(out, reinterpret_cast<ITestShape*>(0x1));
        // Just x is left, so the half-made clone has been destroyed.
        EXPECT_EQ(TestLog::shapesAlive, 1);
        EXPECT_EQ(Alive(), alive);
        // Also through ITVOObject.
        *c.fault = E_ACCESSDENIED;
        ITVOObject* obj = reinterpret_cast<ITVOObject*>(0x1);
        EXPECT_EQ(AsObject(x.p)->Clone(VARIANT_TRUE, &obj), E_ACCESSDENIED);
        *c.fault = S_OK;
        EXPECT_EQ(obj, reinterpret_cast<ITVOObject*>(0x1));
        EXPECT_EQ(Alive(), alive);
    }
}

TEST_F(ObjectCore, CloneThroughITVOObjectAnswersTheNewObjectsITVOObject) {
    Made<CTestShape> x;
    x->m_nWidth = 3;
    CComPtr<ITVOObject> clone;
    ASSERT_EQ(AsObject(x.p)->Clone(VARIANT_FALSE, &clone), S_OK);
    CComPtr<ITestShape> shape;
    ASSERT_EQ(clone->QueryInterface(IID_ITestShape, reinterpret_cast<void**>(&shape)), S_OK);
    EXPECT_FALSE(IsEqualObject(shape, static_cast<ITestShape*>(x.p)));
    LONG w = 0;
    shape->get_Width(&w);
    EXPECT_EQ(w, 3);
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(AsObject(x.p)->Equals(clone, &eq), S_OK);
    EXPECT_EQ(eq, VARIANT_TRUE);
}

TEST_F(ObjectCore, AreEqualRules) {
    Made<CTestShape> p, same, other;
    other->m_nWidth = 1;
    ITestShape* P = p.p;
    struct Case {
        const char* what;
        ITestShape* a;
        ITestShape* b;
        bool equal;
        int equalsCalls;
    };
    // Two NULLs are equal, one NULL is not, and a pointer equals itself, all without asking an
    // object. Two distinct objects cost one call of Equals, whatever it answers.
    const Case cases[] = {
        {"NULL, NULL", nullptr, nullptr, true, 0},
        {"p, NULL", P, nullptr, false, 0},
        {"NULL, p", nullptr, P, false, 0},
        {"p, p", P, P, true, 0},
        {"p, equal object", P, same.p, true, 1},
        {"p, other content", P, other.p, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog::equalsCalls = 0;
        EXPECT_EQ(AreEqual<ITestShape>(c.a, c.b), c.equal);
        EXPECT_EQ(TestLog::equalsCalls, c.equalsCalls);
    }

    TestLog::failGetName = E_ACCESSDENIED;
    // AreEqual answers a bool and has no room for an HRESULT, so a failing Equals comes out as
    // _com_error, with the getter's code and text. Reaching ADD_FAILURE means nothing was thrown.
    try {
        AreEqual<ITestShape>(P, same.p);
        ADD_FAILURE() << "no _com_error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_STREQ(static_cast<const wchar_t*>(e.Description()), L"name refused");
    }
}

TEST_F(ObjectCore, FailingChildEqualsEndsTheEnclosingCompare) {
    Made<CTestFrame> a, b;
    CComPtr<ITestShape> sa, sb;
    // Both shapes are made before the fault is set, so their creation has no part in the failure.
    ASSERT_EQ(a->get_Shape(&sa), S_OK);
    ASSERT_EQ(b->get_Shape(&sb), S_OK);
    TestLog::failGetName = E_ACCESSDENIED;
    VARIANT_BOOL eq = 7;
    EXPECT_EQ(a->Equals(b.p, &eq), E_ACCESSDENIED);
    EXPECT_EQ(ThreadErrorDescription(), L"name refused");
    EXPECT_EQ(AsObject(a.p)->Equals(AsObject(b.p), &eq), E_ACCESSDENIED);
}

TEST_F(ObjectCore, LazyChildIsCreatedThroughComBeforeTheOutTest) {
    Made<CTestFrame> frame;
    // The call is refused, but the shape is made first and kept, so the valid call below finds it
    // and the count stays at 1.
    EXPECT_EQ(frame->get_Shape(nullptr), E_POINTER);
    EXPECT_EQ(TestLog::shapesMade, 1);
    ASSERT_TRUE(frame->m_spShape);
    CComPtr<ITestShape> shape;
    ASSERT_EQ(frame->get_Shape(&shape), S_OK);
    EXPECT_EQ(shape.p, frame->m_spShape.p);
    EXPECT_EQ(TestLog::shapesMade, 1);

    // Without the class registered the creation fails: it goes through COM.
    Made<CTestFrame> second;
    // With no factory left, a lookup of the class has to fail. A direct construction inside the
    // frame would still succeed and raise the count.
    RevokeFactories();
    CComPtr<ITestShape> none;
    EXPECT_EQ(second->get_Shape(&none), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(none);
    EXPECT_EQ(TestLog::shapesMade, 1);
}

TEST_F(ObjectCore, FailedChildCreationIsAnsweredWithFormattedErrorInfo) {
    Made<CTestFrame> frame;
    // Without an out pointer the creation error still wins over E_POINTER, because the child is
    // made before the pointer is tested.
    for (bool withOut : {true, false}) {
        SCOPED_TRACE(withOut);
        ITestShape* out = reinterpret_cast<ITestShape*>(0x1);
        EXPECT_EQ(frame->get_Missing(withOut ? &out : nullptr), REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(frame->m_spMissing);
        const std::wstring d = ThreadErrorDescription();
        // Guards the substr below: with fewer than 10 characters, size() - 10 would wrap round.
        // The expected suffix is 10 characters long, counting its two spaces and the dash.
        ASSERT_GE(d.size(), 10u);
        EXPECT_EQ(d.substr(d.size() - 10), L" - Missing") << Narrow(d.c_str());
        EXPECT_GT(d.size(), 10u);  // the system's text comes first
    }
}

TEST_F(ObjectCore, CompareCreatesTheLazyChildrenOfBothSidesCopyPassesThemAsHeld) {
    Made<CTestFrame> a, b;
    VARIANT_BOOL eq = VARIANT_FALSE;
    // Neither frame has a shape yet. The compare makes one on each side, and two fresh shapes are
    // equal, which gives true and a count of 2.
    EXPECT_EQ(a->Equals(b.p, &eq), S_OK);
    EXPECT_EQ(eq, VARIANT_TRUE);
    EXPECT_TRUE(a->m_spShape);
    EXPECT_TRUE(b->m_spShape);
    EXPECT_EQ(TestLog::shapesMade, 2);

    // A copy hands over a missing child as NULL, clearing the target's.
    Made<CTestFrame> empty;
    // The source's shape is read as it is held, not through the creating getter, so a loses the
    // shape that the compare gave it.
    EXPECT_EQ(empty->CopyTo(a.p, VARIANT_TRUE), S_OK);
    EXPECT_FALSE(a->m_spShape);
    EXPECT_FALSE(empty->m_spShape);
}

TEST_F(ObjectCore, AccessorsFollowTheCommonRules) {
    Made<CTestShape> s;
    Made<CTestFrame> f;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
    };
    const Case nullOuts[] = {
        {"get_Name", [&] { return s->get_Name(nullptr); }},
        {"get_Width", [&] { return s->get_Width(nullptr); }},
        {"get_Visible", [&] { return s->get_Visible(nullptr); }},
        {"get_Tag", [&] { return s->get_Tag(nullptr); }},
        {"get_Link", [&] { return f->get_Link(nullptr); }},
    };
    for (const Case& c : nullOuts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), E_POINTER);
    }

    VARIANT_BOOL visible = 0;
    ASSERT_EQ(s->get_Visible(&visible), S_OK);
    // VARIANT_TRUE is -1, so its 16 bits are all ones; a plain 1 would not do for callers that
    // compare with VARIANT_TRUE.
    EXPECT_EQ(uint16_t(visible), 0xFFFF);
    ASSERT_EQ(s->put_Width(-12345), S_OK);  // stored without checks
    LONG w = 0;
    s->get_Width(&w);
    EXPECT_EQ(w, -12345);

    // Object setters accept NULL; the stored pointer itself changes nothing.
    CComPtr<ITestShape> link;
    ASSERT_EQ(CTestShape::CreateInstance(&link), S_OK);
    ASSERT_EQ(f->putref_Link(link), S_OK);
    ASSERT_EQ(f->putref_Link(link), S_OK);
    // One reference is the local pointer's and one the frame's; a setter that counted the second
    // call again would give 3.
    EXPECT_EQ(RefCount(link), 2u);
    ITestShape* got = reinterpret_cast<ITestShape*>(0x1);
    ASSERT_EQ(f->putref_Link(nullptr), S_OK);
    ASSERT_EQ(f->get_Link(&got), S_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(RefCount(link), 1u);
}

TEST_F(ObjectCore, StringSetterKeepsTheStoredPointerAndCutsAtTheFirstNul) {
    Made<CTestShape> s;
    ASSERT_EQ(s->put_Name(CComBSTR(L"kept")), S_OK);
    BSTR stored = s->m_bsName.m_str;
    ASSERT_EQ(s->put_Name(stored), S_OK);  // freeing first would read freed memory
    EXPECT_EQ(s->m_bsName.m_str, stored);
    EXPECT_STREQ(s->m_bsName, L"kept");

    // length goes beyond the first NUL: of the 5 characters in the first row the setter keeps 2. A
    // text that begins with NUL is stored as an empty string, and a NULL one stays NULL.
    struct Case {
        const wchar_t* text;
        UINT length;
        const wchar_t* expected;  // NULL: nothing stored
    };
    const Case cases[] = {
        {L"ab\0cd", 5, L"ab"},
        {L"\0x", 2, L""},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        CComBSTR value;
        // The length is given because a plain SysAllocString would already stop at the first NUL,
        // and the setter would have nothing to cut.
        if (c.text) value.Attach(SysAllocStringLen(c.text, c.length));
        ASSERT_EQ(s->put_Name(value), S_OK);
        BSTR got = reinterpret_cast<BSTR>(0x1);
        ASSERT_EQ(s->get_Name(&got), S_OK);
        CComBSTR held;
        held.Attach(got);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(held.Length(), std::wcslen(c.expected));
        EXPECT_STREQ(held, c.expected);
    }

    // The getter hands out the stored string with its full length.
    s->m_bsName.Attach(SysAllocStringLen(L"x\0y", 3));
    CComBSTR full;
    ASSERT_EQ(s->get_Name(&full), S_OK);
    EXPECT_EQ(full.Length(), 3u);
    // A separate string: the caller frees full while the object keeps its own.
    EXPECT_NE(full.m_str, s->m_bsName.m_str);
}

// A hand-made outer object that aggregates one shape.
struct Outer : IUnknown {
    // The creator's own reference, given back by the Release at the end of the test.
    LONG refs = 1;
    IUnknown* inner = nullptr;
    virtual ~Outer() = default;
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered here and never passed on, because it is the identity of the whole;
        // the inner object is asked for the other interfaces.
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = --refs;
        if (l == 0) {
            // Raised while the inner object goes: if its teardown adds and drops references on the
            // outer object, the count cannot reach 0 again and start a second delete.
            refs = 1000;
            if (inner) inner->Release();
            delete this;
        }
        return ULONG(l);
    }
};

TEST_F(ObjectCore, AggregatedObjectNamesItsOuterObjectAsIdentity) {
    auto* outer = new Outer;
    // COM lets an aggregated object be created only with IID_IUnknown; the pointer that comes back
    // is the inner object's own unknown, which the outer one must hold and release.
    ASSERT_EQ(CTestShape::_CreatorClass::CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&outer->inner)),
              S_OK);
    {
        // These pointers count on the outer object and end with the block, so that the Release
        // after it drops the last reference.
        CComPtr<ITestShape> shape;
        ASSERT_EQ(outer->QueryInterface(IID_ITestShape, reinterpret_cast<void**>(&shape)), S_OK);
        auto* contained = static_cast<CTestShape*>(shape.p);
        EXPECT_EQ(contained->GetControllingUnknown(), static_cast<IUnknown*>(outer));
        TestLog::copyOrCompareCalls = 0;
        EXPECT_EQ(shape->CopyTo(shape, VARIANT_TRUE), S_OK);
        VARIANT_BOOL eq = VARIANT_FALSE;
        EXPECT_EQ(shape->Equals(shape, &eq), S_OK);
        EXPECT_EQ(eq, VARIANT_TRUE);
        EXPECT_EQ(TestLog::copyOrCompareCalls, 0);

        // The marshaler sits on the outer object.
        CComPtr<IMarshal> marshal;
        ASSERT_EQ(shape->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
        CComPtr<IUnknown> identity;
        ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity.p, static_cast<IUnknown*>(outer));

        // Its clone is a plain object of its own.
        CComPtr<ITestShape> clone;
        ASSERT_EQ(shape->Clone(VARIANT_TRUE, &clone), S_OK);
        CComPtr<IUnknown> cloneIdentity;
        clone->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&cloneIdentity));
        EXPECT_NE(cloneIdentity.p, static_cast<IUnknown*>(outer));
        EXPECT_EQ(static_cast<CTestShape*>(clone.p)->GetControllingUnknown(), cloneIdentity.p);
        EXPECT_EQ(shape->Equals(clone, &eq), S_OK);
        EXPECT_EQ(eq, VARIANT_TRUE);
    }
    outer->Release();
}

TEST_F(ObjectCore, InterfaceSupportsErrorInfoNamesOnlyTheClassInterface) {
    Made<CTestShape> s;
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(s->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    struct Case {
        const char* what;
        const IID* iid;
        HRESULT expected;
    };
    // S_OK is for the class's own interface alone; the object answers QueryInterface for IDispatch
    // and ITVOObject too, and they still get S_FALSE.
    const Case cases[] = {
        {"class interface", &IID_ITestShape, S_OK},
        {"IDispatch", &IID_IDispatch, S_FALSE},
        {"ITVOObject", &IID_ITVOObject, S_FALSE},
        {"IUnknown", &IID_IUnknown, S_FALSE},
        {"another class's interface", &IID_ITestFrame, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(*c.iid), c.expected);
    }
    Made<CTestFrame> f;
    void* none = reinterpret_cast<void*>(0x1);
    // The frame does not offer ISupportErrorInfo, so callers cannot count on each class having it.
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, &none), E_NOINTERFACE);
}

TEST_F(ObjectCore, ClassNameIsTheXmlTypeName) {
    Made<CTestShape> s;
    Made<CTestFrame> f;
    Made<CTestShapes> c;
    Made<CTestNamedShapes> n;
    struct Case {
        std::function<HRESULT(BSTR*)> get;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {[&](BSTR* b) { return s->get_ClassName(b); }, L"VireoRuvozov.TestShape"},
        {[&](BSTR* b) { return f->get_ClassName(b); }, L"VireoRuvozov.TestFrame"},
        {[&](BSTR* b) { return c->get_ClassName(b); }, L"VireoRuvozov.TestShapes"},
        {[&](BSTR* b) { return n->get_ClassName(b); }, L"VireoRuvozov.TestNamedShapes"},
    };
    for (const Case& k : cases) {
        BSTR b = reinterpret_cast<BSTR>(0x1);
        ASSERT_EQ(k.get(&b), S_OK);
        EXPECT_STREQ(TakeBstr(b), k.expected);
    }
}

// Stands in for a marshaler and records when it goes.
struct SpyUnknown : IUnknown {
    LONG refs = 1;
    virtual ~SpyUnknown() = default;
    STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
    STDMETHOD_(ULONG, Release)() override {
        LONG l = --refs;
        if (l == 0) {
            TestLog::events.push_back("marshaler");
            delete this;
        }
        return ULONG(l);
    }
};

TEST_F(ObjectCore, DestructionReleasesTheMarshalerBeforeTheChildren) {
    CComObject<CTestFrame>* frame = Make<CTestFrame>();
    CComPtr<ITestShape> shape;
    ASSERT_EQ(frame->get_Shape(&shape), S_OK);
    shape->put_Name(CComBSTR(L"child"));
    // The local reference goes first; otherwise the shape would outlive the frame and its event
    // would be absent.
    shape.Release();
    auto* spy = new SpyUnknown;
    // Attach adds no reference, so the frame holds the spy's only one, and giving it up is what
    // logs the event.
    frame->m_pUnkMarshaler.Attach(spy);
    TestLog::events.clear();
    frame->Release();
    // The child comes last: it is released as a member of the frame, after the frame's own event.
    const std::vector<std::string> expected = {"marshaler", "frame", "shape child"};
    EXPECT_EQ(TestLog::events, expected);
}

TEST_F(ObjectCore, ObjectsCreatedThroughCom) {
    CComPtr<ITestShape> shape;
    ASSERT_EQ(shape.CoCreateInstance(CLSID_TestShape, nullptr, KO_CHILD_CLSCTX), S_OK);
    struct Case {
        const char* what;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"class interface", &IID_ITestShape, S_OK}, {"IDispatch", &IID_IDispatch, S_OK},
        {"ITVOObject", &IID_ITVOObject, S_OK},      {"IMarshal", &IID_IMarshal, S_OK},
        {"ISupportErrorInfo", &IID_ISupportErrorInfo, S_OK}, {"another class's", &IID_ITestFrame, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IUnknown> p;
        EXPECT_EQ(shape->QueryInterface(*c.iid, reinterpret_cast<void**>(&p)), c.expected);
    }
    CComPtr<ITestShape> clone;
    ASSERT_EQ(shape->Clone(VARIANT_TRUE, &clone), S_OK);
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(clone->Equals(shape, &eq), S_OK);
    EXPECT_EQ(eq, VARIANT_TRUE);
}

// Calls a method or property as a script would, with positional arguments and no named ones.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result) {
    // The VARIANTs are bitwise copies that own nothing; args keeps the strings and objects alive
    // until Invoke returns.
    std::vector<VARIANT> raw(args.rbegin(), args.rend());  // the last argument first
    DISPPARAMS dp{raw.data(), nullptr, UINT(raw.size()), 0};
    return d->Invoke(id, IID_NULL, 0, flags, &dp, result, nullptr, nullptr);
}

TEST_F(ObjectCore, CloneAndCopyThroughIDispatchAreDeepByDefault) {
    Made<CTestFrame> frame;
    CComPtr<ITestShape> shape;
    ASSERT_EQ(frame->get_Shape(&shape), S_OK);
    CComPtr<IDispatch> d;
    ASSERT_EQ(frame->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);

    CComVariant result;
    // The argument list is empty, so the method has to supply its own default for deep; the
    // differing shape below shows that the clone is a deep one.
    ASSERT_EQ(Call(d, 1001, DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    CComPtr<ITestFrame> clone;
    ASSERT_EQ(result.pdispVal->QueryInterface(IID_ITestFrame, reinterpret_cast<void**>(&clone)), S_OK);
    CComPtr<ITestShape> cloneShape;
    ASSERT_EQ(clone->get_Shape(&cloneShape), S_OK);
    EXPECT_FALSE(IsEqualObject(cloneShape, shape));

    Made<CTestFrame> target;
    CComVariant targetArg(static_cast<IDispatch*>(static_cast<ITestFrame*>(target.p)));
    ASSERT_EQ(Call(d, 1002, DISPATCH_METHOD, {targetArg}, nullptr), S_OK);
    // The target's shape came from the copy alone, since nothing has called its getter; that it is
    // not the source's object shows the copy was deep.
    ASSERT_TRUE(target->m_spShape);
    EXPECT_FALSE(IsEqualObject(target->m_spShape, shape));

    CComVariant equal;
    ASSERT_EQ(Call(d, 1003, DISPATCH_METHOD, {targetArg}, &equal), S_OK);
    EXPECT_EQ(equal.vt, VT_BOOL);
    EXPECT_EQ(equal.boolVal, VARIANT_TRUE);
    CComVariant name;
    ASSERT_EQ(Call(d, 1004, DISPATCH_PROPERTYGET, {}, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_STREQ(name.bstrVal, L"VireoRuvozov.TestFrame");
}

}  // namespace
