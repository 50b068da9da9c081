// The map, OLAP grid and flash objects: the shared members alone, under classes told apart by
// class and kind.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using I = ITVOReportObject;
using MemberlessTest = ReportObjectsTest;

const char* const kMemberless[] = {"MapObject", "OlapGridObject", "FlashObject"};

TEST_F(MemberlessTest, TheyHoldTheSharedMembersAloneAndMeetOnlyTheirOwnClass) {
    for (const char* coclass : kMemberless) {
        SCOPED_TRACE(coclass);
        const ReportObjectClass& c = ClassNamed(coclass);
        CComPtr<I> o = New(c);
        ChangeBase(o);
        EXPECT_EQ(BorderOf(o)->put_LeftLineStyle(voLineStyleSingle), S_OK);
        EXPECT_EQ(ChildNames(Saved(o)), BaseElements());
        EXPECT_EQ(SaxTopLevelNames(SaxSave(o)), BaseElements());
        // A deep clone holds a border of its own that equals the source's.
        CComPtr<I> clone;
        ASSERT_EQ(o->Clone(VARIANT_TRUE, &clone), S_OK);
        EXPECT_FALSE(SameObject(BorderOf(clone), BorderOf(o)));
        EXPECT_TRUE(Equal(BorderOf(clone).p, BorderOf(o).p));
        EXPECT_TRUE(Equal<I>(clone, o));
        for (const char* other : kMemberless) {
            if (other == coclass) continue;
            CComPtr<I> target = New(ClassNamed(other));
            EXPECT_EQ(o->CopyTo(target, VARIANT_TRUE), E_NOINTERFACE) << other;
            EXPECT_EQ(BaseValuesOf(target).name, L"(null)") << other;
            VARIANT_BOOL equal = VARIANT_TRUE;
            EXPECT_EQ(New(c)->Equals(New(ClassNamed(other)), &equal), S_OK);
            EXPECT_EQ(equal, VARIANT_FALSE) << other;
        }
    }
}

}  // namespace
}  // namespace reportobjects_test
