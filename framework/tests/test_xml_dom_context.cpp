// The caller's persistence context and object factory of the platform layer.
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "persist/context_version.h"
#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

// Exercises one persistence context per test through its COM methods: object ids, content
// registrations, version, flags and settings, and lastly the factory that creates objects by type
// name. Ids and content registrations are two separate tables, so most tests fill one or both,
// change an entry and then ask again from both directions, id to object and object to id. The test
// classes are registered before each test.
class XmlDomContext : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Makes a record whose name stands for its content in the comparisons below. The raw pointer
// filled in by Make only gives access to the members; the returned smart pointer keeps the object
// alive.
CComPtr<ITestRecord> Record(const wchar_t* name) {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_name = name;
    return record;
}

// Asking for the id of an unknown object gives it the next number, starting at 1, so the order of
// the calls decides that a gets 1 and b gets 2.
TEST_F(XmlDomContext, ObjectIds) {
    CComPtr<PersistenceContext> context = NewContext();
    CComPtr<ITestRecord> a = Record(L"a");
    CComPtr<ITestRecord> b = Record(L"b");
    CComQIPtr<ISPersistXml> aPersist(a);
    LONG id = -1;
    EXPECT_EQ(context->GetObjectId(a, &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(context->GetObjectId(aPersist, &id), S_OK);  // one id per object, whatever interface
    EXPECT_EQ(id, 1);
    EXPECT_EQ(context->GetObjectId(b, &id), S_OK);
    EXPECT_EQ(id, 2);
    // A null object is no error, but it takes no number either: the 2 left in id from the call
    // before must be overwritten with 0.
    EXPECT_EQ(context->GetObjectId(nullptr, &id), S_FALSE);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(context->GetObjectId(a, nullptr), E_POINTER);

    CComPtr<IUnknown> found;
    EXPECT_EQ(context->GetObjectById(2, &found), S_OK);
    EXPECT_TRUE(found.IsEqualObject(b));
    // Emptied before its address is passed again, because the receiving call overwrites the
    // pointer without releasing what it held.
    found.Release();
    // With 1 and 2 given out, 3 is the first free number, while 0 and -1 lie below the range of
    // ids.
    for (LONG missing : {0, -1, 3}) {
        // A non-null start value shows that a failed lookup really writes null instead of leaving
        // the output as it was.
        IUnknown* none = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(context->GetObjectById(missing, &none), S_FALSE);
        EXPECT_EQ(none, nullptr);
    }

    // Recording an object read under an id; the numbering goes on above it.
    CComPtr<ITestRecord> c = Record(L"c");
    CComQIPtr<ISPersistXml> cPersist(c);
    EXPECT_EQ(context->SetObjectById(10, cPersist), S_OK);
    EXPECT_EQ(context->SetObjectById(0, cPersist), E_INVALIDARG);
    EXPECT_EQ(context->SetObjectById(-2, cPersist), E_INVALIDARG);
    EXPECT_EQ(context->GetObjectId(c, &id), S_OK);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(context->GetNextObjectId(&id), S_OK);
    // One above the highest id recorded, 10 + 1; the gap from 3 to 9 is not filled.
    EXPECT_EQ(id, 11);
    // A new record under a taken id replaces the old one.
    EXPECT_EQ(context->SetObjectById(1, cPersist), S_OK);
    // The move has two effects: a loses id 1 to c, and c gives up its earlier record under 10.
    // Three records, 1, 2 and 10, thus become two.
    EXPECT_EQ(context->GetObjectById(1, &found), S_OK);
    EXPECT_TRUE(found.IsEqualObject(c));
    found.Release();
    LONG count = 0;
    context->GetObjectCount(&count);
    EXPECT_EQ(count, 2);  // b under 2, c under 1
    EXPECT_EQ(context->RemoveObjectById(2), S_OK);
    // Removing an id that has no record is reported with S_FALSE, not as an error.
    EXPECT_EQ(context->RemoveObjectById(2), S_FALSE);
    EXPECT_EQ(context->ClearObjects(), S_OK);
    context->GetObjectCount(&count);
    EXPECT_EQ(count, 0);
}

// Content ids are chosen by the caller, unlike object ids. A lookup by object finds a registration
// of equal content, or of the very same object where its class offers no comparison.
TEST_F(XmlDomContext, ContentRegistrations) {
    CComPtr<PersistenceContext> context = NewContext(PersistFlagContentReference);
    CComPtr<ITestRecord> first = Record(L"same");
    CComPtr<ITestRecord> equal = Record(L"same");
    CComPtr<ITestRecord> other = Record(L"other");
    CComPtr<ITestLeaf> leaf;
    CTestLeaf::CreateInstance(&leaf);
    LONG id = -1;
    EXPECT_EQ(context->GetContentId(first, &id), S_FALSE);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(context->RegisterContent(4, first), S_OK);
    EXPECT_EQ(context->RegisterContent(5, leaf), S_OK);
    // Ids start at 1 and an object is required; both refused calls leave the registrations under 4
    // and 5 as they are.
    EXPECT_EQ(context->RegisterContent(0, first), E_INVALIDARG);
    EXPECT_EQ(context->RegisterContent(6, nullptr), E_INVALIDARG);
    EXPECT_EQ(context->GetContentId(first, &id), S_OK);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(context->GetContentId(equal, &id), S_OK);  // equal content
    EXPECT_EQ(id, 4);
    EXPECT_EQ(context->GetContentId(other, &id), S_FALSE);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(context->GetContentId(leaf, &id), S_OK);  // no content comparison, the same object
    EXPECT_EQ(id, 5);
    // A second leaf of the same class is not found, since leaves match by identity alone.
    CComPtr<ITestLeaf> otherLeaf;
    CTestLeaf::CreateInstance(&otherLeaf);
    EXPECT_EQ(context->GetContentId(otherLeaf, &id), S_FALSE);
    CComPtr<IUnknown> found;
    EXPECT_EQ(context->GetObjectByContentId(4, &found), S_OK);
    EXPECT_TRUE(found.IsEqualObject(first));
    found.Release();
    EXPECT_EQ(context->GetObjectByContentId(7, &found), S_FALSE);
    EXPECT_FALSE(found);
}

// Ids anywhere: at the edges of the context's pages of slots, beyond them and far beyond.
TEST_F(XmlDomContext, ObjectsByIdAcrossTheTable) {
    CComPtr<PersistenceContext> context = NewContext();
    // The values sit just below, on and just above 64, 256, 512 and 4096, then ever further out.
    // The last is INT32_MAX - 1, not INT32_MAX, so that the next id still fits into a LONG.
    const LONG ids[] = {1, 63, 64, 65, 255, 256, 257, 511, 512, 4095, 4096, 4097, 4353, 9000, 100000, INT32_MAX - 1};
    std::vector<CComQIPtr<ISPersistXml>> objects;
    for (LONG id : ids) {
        // The conversion from ITestRecord to ISPersistXml queries for the interface, and the
        // vector then holds the reference that keeps the object alive for the later comparisons.
        objects.emplace_back(Record(L"r"));
        ASSERT_EQ(context->SetObjectById(id, objects.back()), S_OK) << id;
    }
    LONG count = 0;
    context->GetObjectCount(&count);
    EXPECT_EQ(count, LONG(std::size(ids)));
    for (size_t i = 0; i < std::size(ids); ++i) {
        SCOPED_TRACE(ids[i]);
        CComPtr<IUnknown> found;
        EXPECT_EQ(context->GetObjectById(ids[i], &found), S_OK);
        // Compares raw pointers, which is stricter than IsEqualObject: the interface pointer that
        // was recorded must come back, not just some interface of the same object.
        EXPECT_EQ(found.p, static_cast<IUnknown*>(objects[i].p));  // as recorded
        LONG id = 0;
        EXPECT_EQ(context->GetObjectId(objects[i], &id), S_OK);
        EXPECT_EQ(id, ids[i]);
        // The neighbours of each id must be free unless they are in the list themselves. For 63,
        // the id 62 is looked up and 64 is skipped; for 1, the lookup of 0 must fail as well.
        for (LONG near : {ids[i] - 1, ids[i] + 1}) {
            if (std::find(std::begin(ids), std::end(ids), near) != std::end(ids)) continue;
            CComPtr<IUnknown> none;
            EXPECT_EQ(context->GetObjectById(near, &none), S_FALSE) << near;
        }
    }
    LONG next = 0;
    context->GetNextObjectId(&next);
    // The highest id is INT32_MAX - 1, so the next one is the largest LONG.
    EXPECT_EQ(next, INT32_MAX);

    // Records made later around an id kept apart do not hide it.
    CComQIPtr<ISPersistXml> nearA(Record(L"a")), nearB(Record(L"b"));
    // 8400 and 9001 lie on both sides of 9000, which was recorded before them and is objects[13]
    // in the list.
    ASSERT_EQ(context->SetObjectById(8400, nearA), S_OK);
    ASSERT_EQ(context->SetObjectById(9001, nearB), S_OK);
    CComPtr<IUnknown> kept;
    EXPECT_EQ(context->GetObjectById(9000, &kept), S_OK);
    EXPECT_EQ(kept.p, static_cast<IUnknown*>(objects[13].p));
    // Both are taken out again so that the count below is back to the 16 ids of the list.
    EXPECT_EQ(context->RemoveObjectById(8400), S_OK);
    EXPECT_EQ(context->RemoveObjectById(9001), S_OK);

    // Moving an object to another id drops its old record, wherever either lives.
    EXPECT_EQ(context->SetObjectById(300, objects[4]), S_OK);
    CComPtr<IUnknown> none;
    EXPECT_EQ(context->GetObjectById(255, &none), S_FALSE);
    EXPECT_EQ(context->SetObjectById(2, objects[14]), S_OK);
    EXPECT_EQ(context->GetObjectById(100000, &none), S_FALSE);
    context->GetObjectCount(&count);
    EXPECT_EQ(count, LONG(std::size(ids)));
    for (LONG id : {1, 300, 2, 9000, 4096})
        EXPECT_EQ(context->RemoveObjectById(id), S_OK) << id;
    EXPECT_EQ(context->RemoveObjectById(300), S_FALSE);
    // 258 never had a record although 256 and 257 around it do, so a neighbour must not be removed
    // in its place.
    EXPECT_EQ(context->RemoveObjectById(258), S_FALSE);
    context->GetObjectCount(&count);
    EXPECT_EQ(count, LONG(std::size(ids)) - 5);
    // objects[0] lost its record under 1 in the loop above and now takes 256 from objects[5].
    EXPECT_EQ(context->SetObjectById(256, objects[0]), S_OK);  // a taken id again
    CComPtr<IUnknown> found;
    EXPECT_EQ(context->GetObjectById(256, &found), S_OK);
    EXPECT_EQ(found.p, static_cast<IUnknown*>(objects[0].p));
}

// The content comparison of an id follows what is registered under it now, also after the
// comparison has been made once.
TEST_F(XmlDomContext, ContentComparedWithWhatIsRegisteredNow) {
    CComPtr<PersistenceContext> context = NewContext(PersistFlagContentReference);
    CComPtr<ITestRecord> first = Record(L"one");
    CComPtr<ITestRecord> second = Record(L"two");
    CComPtr<ITestLeaf> leaf;
    CTestLeaf::CreateInstance(&leaf);
    LONG id = -1;
    ASSERT_EQ(context->RegisterContent(3, first), S_OK);
    ASSERT_EQ(context->RegisterContent(8, leaf), S_OK);
    // The second round repeats the same questions, so an answer kept from the first comparison is
    // tested as well as a fresh one. The records asked about are new each time and can match by
    // content only.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(context->GetContentId(Record(L"one"), &id), S_OK) << round;
        EXPECT_EQ(id, 3);
        EXPECT_EQ(context->GetContentId(Record(L"two"), &id), S_FALSE) << round;
    }
    ASSERT_EQ(context->RegisterContent(3, second), S_OK);  // replaces the registration of 3
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(context->GetContentId(Record(L"one"), &id), S_FALSE) << round;
        EXPECT_EQ(context->GetContentId(Record(L"two"), &id), S_OK) << round;
        EXPECT_EQ(id, 3);
        // The object registered first is no longer found, even by identity, because its content
        // "one" differs from the "two" now under 3.
        EXPECT_EQ(context->GetContentId(first, &id), S_FALSE) << round;
        // Replacing the registration of 3 must leave the one under 8 untouched.
        EXPECT_EQ(context->GetContentId(leaf, &id), S_OK) << round;
        EXPECT_EQ(id, 8);
    }
    CComPtr<IUnknown> found;
    EXPECT_EQ(context->GetObjectByContentId(3, &found), S_OK);
    EXPECT_TRUE(found.IsEqualObject(second));
}

// An object recorded under an id and registered for its content stays registered, alive and
// compared, however its id record goes afterwards, and nothing is held once the context goes.
TEST_F(XmlDomContext, ContentRegistrationsOutliveTheIdRecordOfTheirObject) {
    using Step = std::function<void(PersistenceContext*, ISPersistXml*)>;
    // Records the object the way loading does: a single call on another interface of the context,
    // which sets the id and the content registration together. It takes the object's IUnknown
    // along with the object.
    const Step recordLoaded = [](PersistenceContext* context, ISPersistXml* object) {
        CComQIPtr<PersistenceContextVersionState> state(context);
        CComPtr<IUnknown> identity;
        ASSERT_TRUE(state);
        // COM guarantees one fixed pointer per object only for IUnknown, so the identity has to be
        // queried for rather than cast from the ISPersistXml pointer.
        ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        ASSERT_EQ(state->RecordLoaded(context, 5, object, identity), S_OK);
    };
    // Reaches the same state as recordLoaded by two separate calls, so that both ways are held to
    // the same outcome.
    const Step setThenRegister = [](PersistenceContext* context, ISPersistXml* object) {
        ASSERT_EQ(context->SetObjectById(5, object), S_OK);
        ASSERT_EQ(context->RegisterContent(5, object), S_OK);
    };
    // Its content differs from "kept", so that taking over id 5 cannot make it the match for the
    // content lookup.
    CComQIPtr<ISPersistXml> stranger(Record(L"stranger"));
    // Each case disturbs the id record of the object in its own way; the content registration
    // under 5 must survive all of them.
    const struct {
        const char* name;
        Step removal;
        LONG idAfter;  // the id the object answers afterwards, 0 for a new one
    } removals[] = {
        {"kept", [](PersistenceContext*, ISPersistXml*) {}, 5},
        {"removed by id", [](PersistenceContext* c, ISPersistXml*) { ASSERT_EQ(c->RemoveObjectById(5), S_OK); }, 0},
        {"another object under its id", [&](PersistenceContext* c, ISPersistXml*) { ASSERT_EQ(c->SetObjectById(5, stranger), S_OK); }, 0},
        {"moved to another id", [](PersistenceContext* c, ISPersistXml* o) { ASSERT_EQ(c->SetObjectById(9, o), S_OK); }, 9},
        {"moved to an id below", [](PersistenceContext* c, ISPersistXml* o) { ASSERT_EQ(c->SetObjectById(2, o), S_OK); }, 2},
        {"all cleared", [](PersistenceContext* c, ISPersistXml*) { ASSERT_EQ(c->ClearObjects(), S_OK); }, 0},
        {"its content registered again", [](PersistenceContext* c, ISPersistXml* o) { ASSERT_EQ(c->RegisterContent(5, o), S_OK); }, 5},
    };
    for (const auto& [how, record] : {std::pair{"recorded on load", recordLoaded}, std::pair{"set, then registered", setThenRegister}}) {
        for (const auto& removal : removals) {
            SCOPED_TRACE(std::string(how) + ", " + removal.name);
            // A fresh context for each pair of recording and removal, since the expected numbers
            // rely on 5 being the only id recorded before.
            CComPtr<PersistenceContext> context = NewContext(PersistFlagContentReference);
            CComObject<CTestRecord>* made = nullptr;
            CComQIPtr<ISPersistXml> object(CTestRecord::Make(&made));
            made->m_name = L"kept";
            record(context, object);
            removal.removal(context, object);
            LONG id = -1;
            EXPECT_EQ(context->GetObjectId(object, &id), S_OK);
            // When the record is gone, the object is numbered one above 5. This also holds after
            // ClearObjects, which forgets the records but does not start the numbering over.
            EXPECT_EQ(id, removal.idAfter ? removal.idAfter : 6) << "numbered anew when its record went";
            // The test gives up its own reference here, so the lookups below succeed only if the
            // content registration itself keeps the object alive.
            object.Release();  // only the context holds it now
            EXPECT_EQ(context->GetContentId(Record(L"kept"), &id), S_OK);
            EXPECT_EQ(id, 5);
            CComPtr<IUnknown> found;
            ASSERT_EQ(context->GetObjectByContentId(5, &found), S_OK);
            CComQIPtr<ITestRecord> asRecord(found);
            EXPECT_TRUE(asRecord) << "the registered object is alive";
            // Must come before the reference count is read, because the registration holds a
            // reference until then.
            EXPECT_EQ(context->Reset(), S_OK);
            // AddRef returns the new count: one for found, one for asRecord and one for this call
            // make 3. Without asRecord it is 2, and a reference still held by the context would
            // make the number larger.
            ULONG left = found.p->AddRef();
            found.p->Release();
            EXPECT_EQ(left, asRecord ? 3u : 2u) << "the context held nothing after its reset";
        }
    }
}

// Threads numbering and recording objects in one context at once: one id each, every one
// found again, none lost.
TEST_F(XmlDomContext, ThreadsShareOneContext) {
    // Four threads with 400 objects each give 1600 objects, so the ids must be 1 to 1600 with no
    // gap.
    constexpr int kThreads = 4, kObjects = 400;
    CComPtr<PersistenceContext> context = NewContext(PersistFlagContentReference);
    std::vector<std::vector<CComQIPtr<ISPersistXml>>> objects(kThreads);
    // The objects are made before any thread starts, so the threads contend for the context alone.
    for (auto& mine : objects)
        for (int i = 0; i < kObjects; ++i) mine.emplace_back(Record(L"r"));
    // Sized in full beforehand: each thread writes only its own slots and no vector grows
    // meanwhile, so the results need no lock.
    std::vector<std::vector<LONG>> ids(kThreads, std::vector<LONG>(kObjects, 0));
    // The threads only count what goes wrong; the total is judged once they have been joined.
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kObjects; ++i) {
                ISPersistXml* object = objects[t][i];
                LONG id = 0;
                if (context->GetObjectId(object, &id) != S_OK || id <= 0) ++faults;
                // Only odd indexes are registered, 200 per thread, which mixes the two kinds of
                // calls. For an even index the condition ends before the call.
                if (i % 2 && context->RegisterContent(id, object) != S_OK) ++faults;
                CComPtr<IUnknown> found;
                if (context->GetObjectById(id, &found) != S_OK || !found.IsEqualObject(object)) ++faults;
                ids[t][i] = id;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(faults.load(), 0);
    std::vector<LONG> all;
    for (const auto& mine : ids) all.insert(all.end(), mine.begin(), mine.end());
    // Sorting brings equal ids next to each other, where adjacent_find sees them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id given twice";
    LONG count = 0, next = 0;
    context->GetObjectCount(&count);
    context->GetNextObjectId(&next);
    EXPECT_EQ(count, kThreads * kObjects);
    EXPECT_EQ(next, kThreads * kObjects + 1);
    // All the records carry the same name, so their contents are equal. Looking up by content id
    // must still give the object registered under that very id, not another of equal content.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kObjects; i += 2) {
            CComPtr<IUnknown> found;
            ASSERT_EQ(context->GetObjectByContentId(ids[t][i], &found), S_OK);
            EXPECT_TRUE(found.IsEqualObject(objects[t][i]));
        }
}

// Goes through the plain settings one by one and then resets the context to see which of them
// stay.
TEST_F(XmlDomContext, VersionFlagsAndSettings) {
    CComPtr<PersistObjectFactory> factory;
    ASSERT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    CComPtr<PersistenceContext> context = NewContext(PersistFlagOmitEmpty, factory);
    // Starts non-null to show that GetVersion clears its output when there is no version.
    BSTR none = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(context->GetVersion(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    CComBSTR version;
    EXPECT_TRUE(version.m_str == nullptr);
    EXPECT_EQ(context->SetVersion(CComBSTR(L"2")), S_OK);
    EXPECT_EQ(context->GetVersion(&version), S_OK);
    EXPECT_STREQ(version, L"2");
    version.Empty();
    EXPECT_EQ(context->SetVersion(CComBSTR(L"")), S_OK);  // empty: none
    EXPECT_EQ(context->GetVersion(&version), S_FALSE);

    ULONG flags = 0;
    EXPECT_EQ(context->GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, ULONG(PersistFlagOmitEmpty));
    // The new flags replace the old ones as a whole: PersistFlagOmitEmpty, given at creation, is
    // gone afterwards.
    context->SetFlags(PersistFlagContentReference | PersistFlagVersionKnown);
    context->GetFlags(&flags);
    EXPECT_EQ(flags, ULONG(PersistFlagContentReference | PersistFlagVersionKnown));

    CComPtr<PersistObjectFactory> handed;
    EXPECT_EQ(context->GetObjectFactory(&handed), S_OK);
    EXPECT_EQ(handed.p, factory.p);
    handed.Release();
    // Null is accepted and takes the factory away; asking for it then gives S_FALSE and a null
    // pointer.
    context->SetObjectFactory(nullptr);
    EXPECT_EQ(context->GetObjectFactory(&handed), S_FALSE);
    EXPECT_FALSE(handed);

    CComBSTR text;
    context->SetBaseUri(CComBSTR(L"file:///reports/"));
    EXPECT_EQ(context->GetBaseUri(&text), S_OK);
    EXPECT_STREQ(text, L"file:///reports/");
    text.Empty();
    EXPECT_EQ(context->GetEncoding(&text), S_FALSE);
    ULONG lcid = 1;
    context->SetLocale(LCID_EN_GB);
    context->GetLocale(&lcid);
    EXPECT_EQ(lcid, ULONG(LCID_EN_GB));
    // This context was made without a document, which is answered with S_FALSE.
    CComPtr<IUnknown> document;
    EXPECT_EQ(context->GetDocument(&document), S_FALSE);

    // Reset forgets objects, contents and the version; the settings stay.
    CComPtr<ITestRecord> record = Record(L"r");
    // Fills all three things that Reset must forget; otherwise the checks after it would pass on a
    // context that was empty anyway.
    LONG id = 0;
    context->GetObjectId(record, &id);
    context->RegisterContent(id, record);
    context->SetVersion(CComBSTR(L"2"));
    EXPECT_EQ(context->Reset(), S_OK);
    LONG count = -1;
    context->GetObjectCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(context->GetContentId(record, &id), S_FALSE);
    EXPECT_EQ(context->GetVersion(&version), S_FALSE);
    context->GetFlags(&flags);
    EXPECT_EQ(flags, ULONG(PersistFlagContentReference | PersistFlagVersionKnown));
    context->GetObjectId(record, &id);
    // The numbering starts at 1 again after Reset, unlike after ClearObjects.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(CreatePersistenceContext(0, nullptr, nullptr), E_POINTER);
}

// SetVersion finds the version it holds again without its lock while that is short: each step
// of setting the same, another, a longer or a shorter text, none, and Reset leaves the version
// that the steps set last.
TEST_F(XmlDomContext, VersionSetAgainIsTheVersionSetLast) {
    CComPtr<PersistenceContext> context = NewContext(0, nullptr);
    // The two texts differ only in length, so a comparison that stopped after 16 characters would
    // take one for the other.
    const std::wstring longest(16, L'v'), longer(17, L'v');
    struct Step {
        const wchar_t* set;  // nullptr: Reset
        const wchar_t* held;  // nullptr: none
    };
    // The steps run on one context and each builds on the state left by the one before, so their
    // order matters. For instance "2", Reset, "2" would end with no version if the second setting
    // were taken for a repetition of the first.
    const Step steps[] = {
        {L"2", L"2"}, {L"2", L"2"}, {L"3", L"3"}, {L"2", L"2"}, {nullptr, nullptr}, {L"2", L"2"},
        {L"22", L"22"}, {L"2", L"2"}, {longest.c_str(), longest.c_str()}, {longest.c_str(), longest.c_str()},
        {longer.c_str(), longer.c_str()}, {longer.c_str(), longer.c_str()}, {longest.c_str(), longest.c_str()},
        {L"", nullptr}, {L"2", L"2"}, {nullptr, nullptr}, {nullptr, nullptr}, {L"2", L"2"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (steps[i].set) {
            EXPECT_EQ(context->SetVersion(CComBSTR(steps[i].set)), S_OK);
        } else {
            EXPECT_EQ(context->Reset(), S_OK);
        }
        CComBSTR version;
        // An empty text counts as none, just like Reset, so both are expected to give S_FALSE
        // here.
        EXPECT_EQ(context->GetVersion(&version), steps[i].held ? S_OK : S_FALSE);
        if (steps[i].held) {
            EXPECT_STREQ(version, steps[i].held);
        }
    }
}

// One request to a factory and the result expected from it. The prefix decides which type names
// the factory admits at all.
struct FactoryCase {
    const char* label;
    const wchar_t* prefix;  // NULL: the default
    const wchar_t* type;
    const wchar_t* version;
    HRESULT hr;
};

// A type must begin with the factory's prefix and be registered under its name. An empty prefix
// admits every family, while a backslash in the type or the version is refused even if the prefix
// fits.
TEST_F(XmlDomContext, ObjectFactory) {
    const FactoryCase cases[] = {
        {"registered ProgID", nullptr, L"VireoRuvozov.TestRecord", nullptr, S_OK},
        {"versioned ProgID missing: the plain one", nullptr, L"VireoRuvozov.TestRecord", L"2", S_OK},
        {"class without ProgID", nullptr, L"VireoRuvozov.TestLeaf", L"1", CLASS_E_CLASSNOTAVAILABLE},
        {"another family", nullptr, L"Outside.TestRecord", nullptr, CLASS_E_CLASSNOTAVAILABLE},
        {"another family admitted", L"", L"VireoRuvozov.TestRecord", nullptr, S_OK},
        {"other prefix", L"Acme.", L"VireoRuvozov.TestRecord", nullptr, CLASS_E_CLASSNOTAVAILABLE},
        {"separator", nullptr, L"VireoRuvozov.TestRecord\\CLSID", nullptr, CLASS_E_CLASSNOTAVAILABLE},
        {"separator in the version", nullptr, L"VireoRuvozov.TestRecord", L"..\\x", CLASS_E_CLASSNOTAVAILABLE},
        {"no type", nullptr, nullptr, nullptr, E_INVALIDARG},
        {"empty type", nullptr, L"", nullptr, E_INVALIDARG},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<PersistObjectFactory> factory;
        ASSERT_EQ(CreatePersistObjectFactory(c.prefix, &factory), S_OK);
        CComPtr<ISPersistXml> object;
        // A null type or version becomes a null BSTR. The temporary strings live until the end of
        // the whole statement and so outlast the call.
        EXPECT_EQ(factory->CreateObject(CComBSTR(c.type), CComBSTR(c.version), IID_ISPersistXml,
                                        reinterpret_cast<void**>(&object)),
                  c.hr);
        // The output is filled exactly when the call succeeds, so a refused request leaves no
        // object behind.
        EXPECT_EQ(object != nullptr, c.hr == S_OK);
        if (object) {
            CComBSTR name;
            object->GetClassName(&name);
            // The object names its plain type even when a version was asked for, as in the case
            // with version "2".
            EXPECT_STREQ(name, c.type);
        }
    }
    CComPtr<PersistObjectFactory> factory;
    ASSERT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    EXPECT_EQ(factory->CreateObject(CComBSTR(L"VireoRuvozov.TestRecord"), nullptr, IID_ISPersistXml, nullptr),
              E_POINTER);
    CComPtr<ITestLeaf> wrong;
    // The class is found here but does not offer the interface, which is told apart from an
    // unavailable class by its own code.
    EXPECT_EQ(factory->CreateObject(CComBSTR(L"VireoRuvozov.TestRecord"), nullptr, IID_ITestLeaf,
                                    reinterpret_cast<void**>(&wrong)),
              E_NOINTERFACE);
    EXPECT_EQ(CreatePersistObjectFactory(nullptr, nullptr), E_POINTER);
}

}  // namespace
