/*
 * Creates COM test objects, makes their classes creatable through COM during a test run, and
 * compares two object graphs in depth. Registration pairs an in-memory class factory with a
 * registry entry mapping a ProgID to its CLSID; it runs once, on request, and the factories are
 * revoked when the test environment is torn down. Comparison walks both graphs in step, depth
 * first, and stops at the first difference, carrying a path such as node.m_child.m_name so that
 * the failure message tells where it lies. A set of visited nodes, held for one comparison, lets
 * graphs with cycles terminate.
 */
#include "sax_test_support.h"

#include <mutex>
#include <set>
#include <sstream>

#include "platform/com.h"
#include "platform/registry.h"
#include "variantutil_x.h"

namespace saxtest {

namespace {

// CreateInstance hands back an object with a reference count of zero, so the CComPtr built from it
// takes the first reference and becomes the owner. A failure is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value; the caller then gets a null pointer.
template <class T>
CComPtr<T> Make() {
    CComObject<T>* object = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&object), S_OK);
    return CComPtr<T>(object);
}

// An existing key is opened and its default value overwritten, so repeated runs are harmless.
// ASSERT leaves just this helper on failure: the test is marked as failed, but the caller carries
// on.
void SetDefaultValue(const wchar_t* key, const wchar_t* value) {
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hkey, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: a 38-character CLSID string gives (38 + 1)
    // * sizeof(wchar_t), which is 78 with two-byte characters.
    ASSERT_EQ(RegSetValueExW(hkey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             DWORD((std::wcslen(value) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
}

// Returns the cookie needed to revoke the factory later. The factory gets T's creator function,
// which it calls for each object requested from it. COM holds its own reference to the registered
// factory, so the local pointer may go out of scope here.
template <class T>
DWORD RegisterClass(const wchar_t* progId) {
    CComPtr<IUnknown> factory;
    EXPECT_EQ(T::_ClassFactoryCreatorClass::CreateInstance(reinterpret_cast<void*>(T::_CreatorClass::CreateInstance),
                                                           IID_IUnknown, reinterpret_cast<void**>(&factory)),
              S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(T::GetObjectCLSID(), factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // A GUID in braces takes 38 characters plus the terminator, 39 in all, so it fits.
    OLECHAR text[40];
    StringFromGUID2(T::GetObjectCLSID(), text, 40);
    SetDefaultValue((std::wstring(progId) + L"\\CLSID").c_str(), text);
    return cookie;
}

class Environment : public ::testing::Environment {
public:
    void TearDown() override {
        for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
        cookies_.clear();
    }
    // May be called from many tests or threads: the first call registers, and concurrent callers
    // wait until it has finished. The cookies are kept for TearDown.
    void Register() {
        std::call_once(once_, [this] {
            cookies_.push_back(RegisterClass<CSAXTestNode>(L"VireoRuvozov.SAXTestNode"));
            cookies_.push_back(RegisterClass<CSAXTestFormula>(L"VireoRuvozov.SAXTestFormula"));
            cookies_.push_back(RegisterClass<CSAXTestFormulas>(L"VireoRuvozov.SAXTestFormulas"));
        });
    }

private:
    std::once_flag once_;
    std::vector<DWORD> cookies_;
};

// Runs during static initialization, so the environment is known to the framework before the tests
// start. The framework owns and deletes the object; this pointer must not be deleted.
Environment* g_environment = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

// Takes an explicit length, so embedded nulls do not cut the text short; they show as '?', as do
// characters from 0x7F up.
std::string Narrow(const wchar_t* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (s[i] > 0 && s[i] < 0x7F) ? char(s[i]) : '?';
    return out;
}

// Keeps a null string (NULL) apart from an empty one ("") in messages, because the comparison
// treats them as different.
std::string Show(const CComBSTR& s) { return s ? "\"" + Narrow(s, s.Length()) + "\"" : "NULL"; }

// Exact: same type and same bits of the value (NaN included), strings with their length.
bool SameVariant(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
        case VT_EMPTY:
        case VT_NULL: return true;
        case VT_BSTR:
            return (a.bstrVal == nullptr) == (b.bstrVal == nullptr) && SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
                   std::wmemcmp(a.bstrVal ? a.bstrVal : L"", b.bstrVal ? b.bstrVal : L"", SysStringLen(a.bstrVal)) == 0;
        // Comparing bytes makes a NaN equal to itself, and makes 0.0 differ from -0.0, unlike ==.
        case VT_R4: return std::memcmp(&a.fltVal, &b.fltVal, sizeof(float)) == 0;
        case VT_R8:
        case VT_DATE: return std::memcmp(&a.dblVal, &b.dblVal, sizeof(double)) == 0;
        case VT_DECIMAL:
            // The representation counts, not the number: 1.0 stored as 10 with scale 1 differs
            // from 1 with scale 0.
            return a.decVal.scale == b.decVal.scale && a.decVal.sign == b.decVal.sign && a.decVal.Hi32 == b.decVal.Hi32 &&
                   a.decVal.Lo64 == b.decVal.Lo64;
        case VT_UNKNOWN:
        // Checks nullness alone; Comparer::Variants goes on to compare the objects behind the
        // pointers.
        case VT_DISPATCH: return (a.punkVal == nullptr) == (b.punkVal == nullptr);
        // The quick test reads all eight bytes of the union. A narrower type such as VT_I2 may
        // leave unused bytes with differing content, so a mismatch here is left to VariantEquals
        // to decide.
        default: return a.llVal == b.llVal || VariantEquals(a, b);
    }
}

bool SameBstr(const CComBSTR& a, const CComBSTR& b) {
    return (a.m_str == nullptr) == (b.m_str == nullptr) && a.Length() == b.Length() &&
           std::wmemcmp(a.m_str ? a.m_str : L"", b.m_str ? b.m_str : L"", a.Length()) == 0;
}

// Holds the state of one comparison; NodesEqual makes a new one for each call, so earlier results
// have no influence.
class Comparer {
public:
    ::testing::AssertionResult Nodes(CSAXTestNode* a, CSAXTestNode* b, const std::string& where) {
        if (!a || !b) {
            if (a == b) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << where << ": one node missing";
        }
        // The node is marked before its members are compared, so a cycle leading back to it ends
        // here instead of recursing forever. Success at this point is provisional: the outer call
        // still working on that node reports any difference.
        if (!visited_.insert(a).second) return ::testing::AssertionSuccess();
// Returns from the enclosing function on a mismatch. The unary plus promotes small integers, so a
// char-sized 65 prints as 65 and not as the letter A.
#define SAX_SAME(field)                                                                                    \
    if (!(a->field == b->field))                                                                           \
        return ::testing::AssertionFailure() << where << "." #field ": " << +a->field << " vs " << +b->field;
        SAX_SAME(m_rootValue)
        SAX_SAME(m_shared)
        SAX_SAME(m_i8)
        SAX_SAME(m_i16)
        SAX_SAME(m_i32)
        SAX_SAME(m_u8)
        SAX_SAME(m_u16)
        SAX_SAME(m_u32)
        SAX_SAME(m_flag)
        SAX_SAME(m_wideFlag)
        SAX_SAME(m_visible)
        SAX_SAME(m_ownShared)
        SAX_SAME(m_lineStyle)
        SAX_SAME(m_flags)
        SAX_SAME(m_reportStyle)
        SAX_SAME(m_areaKind)
#undef SAX_SAME
        if (std::memcmp(&a->m_ratio, &b->m_ratio, sizeof(double)) != 0)
            return ::testing::AssertionFailure() << where << ".m_ratio: " << a->m_ratio << " vs " << b->m_ratio;
        if (a->m_rootList != b->m_rootList) return ::testing::AssertionFailure() << where << ".m_rootList differs";
        if (a->m_numbers != b->m_numbers) return ::testing::AssertionFailure() << where << ".m_numbers differs";
        if (!SameBstr(a->m_baseName, b->m_baseName))
            return ::testing::AssertionFailure() << where << ".m_baseName: " << Show(a->m_baseName) << " vs " << Show(b->m_baseName);
        if (!SameBstr(a->m_name, b->m_name))
            return ::testing::AssertionFailure() << where << ".m_name: " << Show(a->m_name) << " vs " << Show(b->m_name);
        if (!SameBstr(a->m_password, b->m_password))
            return ::testing::AssertionFailure() << where << ".m_password: " << Show(a->m_password) << " vs "
                                                 << Show(b->m_password);
        if (auto r = Variants(a->m_tag, b->m_tag, where + ".m_tag"); !r) return r;
        if (auto r = Nodes(NodeOf(a->m_child), NodeOf(b->m_child), where + ".m_child"); !r) return r;
        if (auto r = Nodes(NodeOf(a->m_link), NodeOf(b->m_link), where + ".m_link"); !r) return r;
        if (auto r = Formulas(a->m_formulas, b->m_formulas, where + ".m_formulas"); !r) return r;
        if (a->m_labels.size() != b->m_labels.size()) return ::testing::AssertionFailure() << where << ".m_labels count";
        // Equal sizes were established above, so one index is valid for both sides.
        for (size_t i = 0; i < a->m_labels.size(); ++i)
            if (!SameBstr(a->m_labels[i], b->m_labels[i]))
                return ::testing::AssertionFailure() << where << ".m_labels[" << i << "]: " << Show(a->m_labels[i]) << " vs "
                                                     << Show(b->m_labels[i]);
        if (a->m_values.size() != b->m_values.size()) return ::testing::AssertionFailure() << where << ".m_values count";
        for (size_t i = 0; i < a->m_values.size(); ++i)
            if (auto r = Variants(a->m_values[i], b->m_values[i], where + ".m_values[" + std::to_string(i) + "]"); !r)
                return r;
        // Pointers to the containers avoid copying them; both pairs must have the same container
        // type to share one loop.
        for (auto [x, y, name] : {std::tuple{&a->m_kids, &b->m_kids, ".m_kids"}, std::tuple{&a->m_items, &b->m_items, ".m_items"}}) {
            if (x->size() != y->size()) return ::testing::AssertionFailure() << where << name << " count";
            for (size_t i = 0; i < x->size(); ++i)
                if (auto r = Nodes(NodeOf((*x)[i]), NodeOf((*y)[i]), where + name + "[" + std::to_string(i) + "]"); !r)
                    return r;
        }
        if (a->m_objects.size() != b->m_objects.size()) return ::testing::AssertionFailure() << where << ".m_objects count";
        // Entries are paired by iteration order, not looked up by key. Testing i alone is enough
        // because the sizes match.
        for (auto i = a->m_objects.begin(), j = b->m_objects.begin(); i != a->m_objects.end(); ++i, ++j) {
            if (!SameBstr(i->first, j->first)) return ::testing::AssertionFailure() << where << ".m_objects key " << Show(i->first);
            if (auto r = Nodes(NodeOf(i->second), NodeOf(j->second), where + ".m_objects[" + Show(i->first) + "]"); !r)
                return r;
        }
        if (a->m_variants.size() != b->m_variants.size())
            return ::testing::AssertionFailure() << where << ".m_variants count";
        for (auto i = a->m_variants.begin(), j = b->m_variants.begin(); i != a->m_variants.end(); ++i, ++j) {
            if (!SameBstr(i->first, j->first)) return ::testing::AssertionFailure() << where << ".m_variants key " << Show(i->first);
            if (auto r = Variants(i->second, j->second, where + ".m_variants[" + Show(i->first) + "]"); !r) return r;
        }
        if (a->m_texts.size() != b->m_texts.size()) return ::testing::AssertionFailure() << where << ".m_texts count";
        for (auto i = a->m_texts.begin(), j = b->m_texts.begin(); i != a->m_texts.end(); ++i, ++j)
            if (!SameBstr(i->first, j->first) || !SameBstr(i->second, j->second))
                return ::testing::AssertionFailure() << where << ".m_texts " << Show(i->first) << " = " << Show(i->second)
                                                     << " vs " << Show(j->first) << " = " << Show(j->second);
        return ::testing::AssertionSuccess();
    }

private:
    ::testing::AssertionResult Variants(const VARIANT& a, const VARIANT& b, const std::string& where) {
        if (!SameVariant(a, b))
            return ::testing::AssertionFailure() << where << ": types " << a.vt << " vs " << b.vt << " or values differ";
        // SameVariant has already ensured equal types and matching nullness. Both interface kinds
        // share the union's storage, so punkVal serves for VT_DISPATCH too.
        if (a.vt == VT_UNKNOWN || a.vt == VT_DISPATCH) return Nodes(NodeOf(a.punkVal), NodeOf(b.punkVal), where);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Formulas(ITVOConditionFormulas* a, ITVOConditionFormulas* b, const std::string& where) {
        // The casts are unchecked: both collections must really be CSAXTestFormulas objects, or
        // null.
        auto* x = static_cast<CSAXTestFormulas*>(a);
        auto* y = static_cast<CSAXTestFormulas*>(b);
        // A null collection counts as empty, so null against a collection with no formulas is
        // equal.
        const size_t nx = x ? x->m_formulas.size() : 0, ny = y ? y->m_formulas.size() : 0;
        if (nx != ny) return ::testing::AssertionFailure() << where << ": " << nx << " vs " << ny << " formulas";
        // Needed before the loop, since either pointer may still be null when both counts are 0.
        if (!nx) return ::testing::AssertionSuccess();
        for (auto i = x->m_formulas.begin(), j = y->m_formulas.begin(); i != x->m_formulas.end(); ++i, ++j) {
            if (i->first != j->first) return ::testing::AssertionFailure() << where << ": kinds " << i->first << " vs " << j->first;
            auto* fi = static_cast<CSAXTestFormula*>(i->second.p);
            auto* fj = static_cast<CSAXTestFormula*>(j->second.p);
            // A null formula fails the comparison even when it is null on both sides.
            if (!fi || !fj || !SameBstr(fi->m_text, fj->m_text))
                return ::testing::AssertionFailure() << where << ": formula of kind " << i->first << " differs";
        }
        return ::testing::AssertionSuccess();
    }

    std::set<CSAXTestNode*> visited_;
};

}  // namespace

CComPtr<ISAXTestNode> NewNode() {
    CComPtr<CSAXTestNode> node = Make<CSAXTestNode>();
    return CComPtr<ISAXTestNode>(node);
}
CComPtr<CSAXTestFormula> NewFormula(const wchar_t* text) {
    CComPtr<CSAXTestFormula> formula = Make<CSAXTestFormula>();
    // Make reports a failed creation without stopping the test, so the pointer can be null here.
    if (formula) formula->m_text = text;
    return formula;
}
CComPtr<CSAXTestFormulas> NewFormulas() { return Make<CSAXTestFormulas>(); }

void RegisterSAXTestClasses() { g_environment->Register(); }

::testing::AssertionResult NodesEqual(CSAXTestNode* a, CSAXTestNode* b) { return Comparer().Nodes(a, b, "node"); }

}  // namespace saxtest
