/*
 * Follows the reference count of one CTestObject while CComPtr and CComQIPtr copy, move, attach,
 * detach and query it. SetUp puts a new object into value before each test, and RefCount and the
 * static counters show whether a step took, passed on or gave back a reference.
 */
#include <gtest/gtest.h>

#include "atl_test_objects.h"

namespace {

class AtlPtr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CTestObject::CreateInstance(&value), S_OK); }
    // Declared before value, so it is destroyed after value has released its object.
    TestObjectSwitches switches;
    CComPtr<ITestValue> value;
};

TEST_F(AtlPtr, HoldsOneReference) {
    const ULONG refs = RefCount(value);
    {
        CComPtr<ITestValue> copy(value);
        EXPECT_EQ(RefCount(value), refs + 1);
        CComPtr<ITestValue> moved(std::move(copy));
        // A move passes the reference on: the source is empty and the count does not change.
        EXPECT_EQ(copy.p, nullptr);
        EXPECT_EQ(RefCount(value), refs + 1);
        moved = moved;  // self-assignment keeps it
        EXPECT_EQ(RefCount(value), refs + 1);
        CComPtr<ITestValue> other;
        other = value.p;
        EXPECT_EQ(RefCount(value), refs + 2);
        other = nullptr;
        EXPECT_EQ(RefCount(value), refs + 1);
        // Detach leaves moved empty without releasing, so raw now owns the reference until Attach
        // takes it.
        ITestValue* raw = moved.Detach();
        EXPECT_EQ(RefCount(value), refs + 1);
        other.Attach(raw);  // takes the reference over
        EXPECT_EQ(RefCount(value), refs + 1);
        ITestValue* out = nullptr;
        EXPECT_EQ(other.CopyTo(&out), S_OK);
        EXPECT_EQ(RefCount(value), refs + 2);
        out->Release();
        EXPECT_EQ(other.CopyTo(nullptr), E_POINTER);
    }
    // At the brace moved was empty and other held the one extra reference, so leaving the scope
    // brings the count back to refs.
    EXPECT_EQ(RefCount(value), refs);
    EXPECT_EQ(CTestObject::counters.destroyed, 0);
    value.Release();
    EXPECT_EQ(CTestObject::counters.destroyed, 1);
    value.Release();  // twice is harmless
}

TEST_F(AtlPtr, QueryInterfaceAndIdentity) {
    CComPtr<ITestName> name;
    EXPECT_EQ(value.QueryInterface(&name), S_OK);
    EXPECT_TRUE(value.IsEqualObject(name));
    CComPtr<ITestValue> another;
    ASSERT_EQ(CTestObject::CreateInstance(&another), S_OK);
    EXPECT_FALSE(value.IsEqualObject(another));
    EXPECT_FALSE(value.IsEqualObject(nullptr));
    EXPECT_TRUE(CComPtr<ITestValue>().IsEqualObject(nullptr));
    CComPtr<ITestValue> empty;
    // Emptied first, so the output pointer does not replace a reference still held.
    name.Release();
    EXPECT_EQ(empty.QueryInterface(&name), E_POINTER);
    EXPECT_EQ(name.p, nullptr);
}

TEST_F(AtlPtr, QIPtrAsksForItsInterface) {
    CComPtr<ITestName> name;
    ASSERT_EQ(value.QueryInterface(&name), S_OK);
    // Passing an IUnknown pointer makes the constructor query for ITestValue.
    CComQIPtr<ITestValue> fromName(static_cast<IUnknown*>(name.p));
    EXPECT_EQ(fromName.p, value.p);
    // The constructor returns no HRESULT; an empty pointer is the only sign that the query failed.
    CComQIPtr<IDispatch> missing(static_cast<IUnknown*>(value.p));
    EXPECT_EQ(missing.p, nullptr);
    CComQIPtr<IUnknown> identity(static_cast<IUnknown*>(name.p));  // the identity, not name itself
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(value.p));
    CComQIPtr<ITestName> assigned;
    assigned = static_cast<IUnknown*>(value.p);
    EXPECT_EQ(assigned.p, name.p);
    assigned = static_cast<IUnknown*>(nullptr);
    EXPECT_EQ(assigned.p, nullptr);
}

}  // namespace
