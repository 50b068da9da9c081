/*
 * Finds sections, report objects and areas by walking the report's area collection through its COM
 * interfaces. The name searches share one nested walk over areas and sections; the area getters
 * choose a kind and a direction, headers and detail from the front and footers from the back. In
 * each lookup the out pointer is cleared first, a hit is handed over with a reference of its own,
 * and no match is S_FALSE. The lookups do not create the collection, so they also answer S_FALSE
 * while none is held.
 */
#include "koreportdefinition.h"

#include "copyorcompare.h"
#include "objectmap.h"

using ATL::CComBSTR;
using ATL::CComPtr;

namespace {

// The lines that a bad CopyOrCompare mode, a failed creation of the areas and the failing
// calls of the lookups are reported with, kept as logs have always shown them.
constexpr int kBadModeLine = 142;
constexpr LONG kAreasLine = 157;

// One line number for each call that ForEachSection makes. The caller passes the set in, so the
// two name searches report different lines although they share the loop.
struct SectionSearchLines {
    LONG areaCount, areaItem, areaSections, sectionCount, sectionItem;
};
constexpr SectionSearchLines kFindSectionLines = {238, 243, 246, 249, 254};
constexpr LONG kSectionNameLine = 257;
constexpr SectionSearchLines kFindObjectLines = {296, 301, 304, 307, 312};
constexpr LONG kSectionObjectsLine = 315, kObjectCountLine = 318, kObjectItemLine = 323, kObjectNameLine = 326;

struct AreaSearchLines {
    LONG count, item, kind;
};
// The try at the middle area has its own set, so a report tells it apart from the scan that
// follows.
constexpr AreaSearchLines kDetailMiddleLines = {347, 354, 357};
constexpr AreaSearchLines kFirstAreaLines = {390, 395, 398};
constexpr AreaSearchLines kLastAreaLines = {435, 440, 443};
constexpr AreaSearchLines kGroupAreaLines = {478, 485, 488};

// Throws on failure, so the helpers built on it have to run between KO_METHOD_BEGIN and
// KO_METHOD_END, as they do in each method below.
void Check(LONG line, HRESULT hr) { ThrowIfFailedWithErrorInfo(KO_AT(line), hr); }

template <class C>
LONG CountOf(C* collection, LONG line) {
    LONG n = 0;
    Check(line, collection->get_Count(&n));
    return n;
}

// Item i through the collection's VARIANT index.
template <class T, class C>
CComPtr<T> ItemOf(C* collection, LONG i, LONG line) {
    // A VT_I4 value owns no memory, so setting the tag and the number is enough and no
    // VariantClear is needed. The item can come back NULL although the call succeeds; callers must
    // test it.
    VARIANT index;
    index.vt = VT_I4;
    index.lVal = i;
    CComPtr<T> item;
    Check(line, collection->get_Item(index, &item));
    return item;
}

VoAreaSectionKindEnum KindOf(ITVOArea* area, LONG line) {
    VoAreaSectionKindEnum kind = voAreaSectionKindInvalid;
    Check(line, area->get_Kind(&kind));
    return kind;
}

bool NameMatches(const wchar_t* wanted, const CComBSTR& candidate) {
    // Case is ignored, so "header1" finds "Header1". The NULL test has to come first, because
    // _wcsicmp does not accept a NULL string.
    return candidate.m_str && _wcsicmp(wanted, candidate) == 0;
}

// Calls visit(section) for every section of every area in order until it answers true; NULL
// items (an item of another class read back) are passed over. Each area left with a section
// collection.
template <class Visit>
bool ForEachSection(ITVOAreas* areas, const SectionSearchLines& lines, Visit&& visit) {
    // Each count is read once, before its loop, so visit must not add or remove areas or sections.
    const LONG areaCount = CountOf(areas, lines.areaCount);
    for (LONG i = 0; i < areaCount; ++i) {
        CComPtr<ITVOArea> area = ItemOf<ITVOArea>(areas, i, lines.areaItem);
        if (!area) continue;
        CComPtr<ITVOSections> sections;
        Check(lines.areaSections, area->get_Sections(&sections));
        if (!sections) continue;
        const LONG sectionCount = CountOf(sections.p, lines.sectionCount);
        for (LONG j = 0; j < sectionCount; ++j) {
            CComPtr<ITVOSection> section = ItemOf<ITVOSection>(sections.p, j, lines.sectionItem);
            if (section && visit(section.p)) return true;
        }
    }
    return false;
}

}  // namespace

// The searches below read the member directly instead of calling this getter, which can create the
// collection.
STDMETHODIMP CKOReportDefinition::get_Areas(ITVOAreas** out) {
    return KOGetOrCreateChild(m_spAreas, CLSID_Areas, L"Areas", KO_AT(kAreasLine), out);
}

// ---------------------------------------------------------------- name searches

STDMETHODIMP CKOReportDefinition::FindSectionByName(BSTR name, ITVOSection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A NULL name is an error, but an absent collection or name is S_FALSE. That passes SUCCEEDED,
    // so callers must compare with S_OK or test the result for NULL.
    if (!name) return E_INVALIDARG;
    if (!m_spAreas) return S_FALSE;
    KO_METHOD_BEGIN
    CComPtr<ITVOAreas> areas = m_spAreas;  // held: a callee may replace the member
    const bool found = ForEachSection(areas, kFindSectionLines, [&](ITVOSection* section) {
        // A new string for each section: taking the address of a CComBSTR that still holds a
        // string would leak it.
        CComBSTR candidate;
        Check(kSectionNameLine, section->get_Name(&candidate));
        if (!NameMatches(name, candidate)) return false;
        // The section is only borrowed from ForEachSection, whose smart pointer releases it after
        // the visit, so the caller's reference is added here.
        section->AddRef();
        *out = section;
        return true;
    });
    return found ? S_OK : S_FALSE;
    KO_METHOD_END
}

STDMETHODIMP CKOReportDefinition::FindObjectByName(BSTR name, ITVOReportObject** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    if (!m_spAreas) return S_FALSE;
    KO_METHOD_BEGIN
    CComPtr<ITVOAreas> areas = m_spAreas;
    const bool found = ForEachSection(areas, kFindObjectLines, [&](ITVOSection* section) {
        CComPtr<ITVOReportObjects> objects;
        Check(kSectionObjectsLine, section->get_ReportObjects(&objects));
        // Answering false moves the search on to the next section.
        if (!objects) return false;
        const LONG count = CountOf(objects.p, kObjectCountLine);
        for (LONG k = 0; k < count; ++k) {
            CComPtr<ITVOReportObject> object = ItemOf<ITVOReportObject>(objects.p, k, kObjectItemLine);
            if (!object) continue;
            CComBSTR candidate;
            Check(kObjectNameLine, object->get_Name(&candidate));
            // Detach hands over the reference that the local pointer holds, so no AddRef is needed
            // here.
            if (NameMatches(name, candidate)) {
                *out = object.Detach();
                return true;
            }
        }
        return false;
    });
    return found ? S_OK : S_FALSE;
    KO_METHOD_END
}

// ---------------------------------------------------------------- area getters

STDMETHODIMP CKOReportDefinition::get_ReportHeaderArea(ITVOArea** out) {
    return FindFirstAreaByKind(voAreaSectionKindReportHeader, out);
}
STDMETHODIMP CKOReportDefinition::get_ReportFooterArea(ITVOArea** out) {
    // Searching from the back means that the last of several report footers is answered.
    return FindLastAreaByKind(voAreaSectionKindReportFooter, out);
}
STDMETHODIMP CKOReportDefinition::get_PageHeaderArea(ITVOArea** out) {
    return FindFirstAreaByKind(voAreaSectionKindPageHeader, out);
}
STDMETHODIMP CKOReportDefinition::get_PageFooterArea(ITVOArea** out) {
    return FindLastAreaByKind(voAreaSectionKindPageFooter, out);
}
STDMETHODIMP CKOReportDefinition::get_DetailArea(ITVOArea** out) {
    return FindFirstAreaByKind(voAreaSectionKindDetail, out);
}
STDMETHODIMP CKOReportDefinition::get_GroupHeaderArea(LONG index, ITVOArea** out) {
    return FindGroupArea(index, true, out);
}
STDMETHODIMP CKOReportDefinition::get_GroupFooterArea(LONG index, ITVOArea** out) {
    return FindGroupArea(index, false, out);
}

// The detail area of a report laid out in order stands in the middle of an odd number of
// areas, so it is tried first.
HRESULT CKOReportDefinition::FindFirstAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_spAreas) return S_FALSE;
    KO_METHOD_BEGIN
    CComPtr<ITVOAreas> areas = m_spAreas;
    if (kind == voAreaSectionKindDetail) {
        const LONG count = CountOf(areas.p, kDetailMiddleLines.count);
        // With 5 areas, index (5 - 1) / 2 = 2 is tried. A detail area there wins even over an
        // earlier one; with an even count, or another kind in the middle, the scan from the front
        // decides.
        if (count % 2 == 1) {
            CComPtr<ITVOArea> middle = ItemOf<ITVOArea>(areas.p, (count - 1) / 2, kDetailMiddleLines.item);
            if (middle && KindOf(middle, kDetailMiddleLines.kind) == kind) {
                *out = middle.Detach();
                return S_OK;
            }
        }
    }
    const LONG count = CountOf(areas.p, kFirstAreaLines.count);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<ITVOArea> area = ItemOf<ITVOArea>(areas.p, i, kFirstAreaLines.item);
        if (area && KindOf(area, kFirstAreaLines.kind) == kind) {
            *out = area.Detach();
            return S_OK;
        }
    }
    return S_FALSE;
    KO_METHOD_END
}

HRESULT CKOReportDefinition::FindLastAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_spAreas) return S_FALSE;
    KO_METHOD_BEGIN
    CComPtr<ITVOAreas> areas = m_spAreas;
    const LONG count = CountOf(areas.p, kLastAreaLines.count);
    // An empty collection starts i at -1, so the loop does not run.
    for (LONG i = count - 1; i >= 0; --i) {
        CComPtr<ITVOArea> area = ItemOf<ITVOArea>(areas.p, i, kLastAreaLines.item);
        if (area && KindOf(area, kLastAreaLines.kind) == kind) {
            *out = area.Detach();
            return S_OK;
        }
    }
    return S_FALSE;
    KO_METHOD_END
}

// Headers counted from the front, footers from the back; an index out of range finds nothing.
HRESULT CKOReportDefinition::FindGroupArea(LONG index, bool header, ITVOArea** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_spAreas) return S_FALSE;
    KO_METHOD_BEGIN
    CComPtr<ITVOAreas> areas = m_spAreas;
    const VoAreaSectionKindEnum wanted = header ? voAreaSectionKindGroupHeader : voAreaSectionKindGroupFooter;
    const LONG count = CountOf(areas.p, kGroupAreaLines.count);
    LONG seen = 0;
    for (LONG n = 0; n < count; ++n) {
        // In the order report header, two group headers, detail, two group footers, report footer,
        // index 0 gives the header at 1 and the footer at 5. One index thus names both areas of a
        // nested group.
        const LONG i = header ? n : count - 1 - n;
        CComPtr<ITVOArea> area = ItemOf<ITVOArea>(areas.p, i, kGroupAreaLines.item);
        if (!area || KindOf(area, kGroupAreaLines.kind) != wanted) continue;
        // Counts only areas of the wanted kind from 0 upwards, so a negative index never matches.
        if (seen == index) {
            *out = area.Detach();
            return S_OK;
        }
        ++seen;
    }
    return S_FALSE;
    KO_METHOD_END
}

// ---------------------------------------------------------------- copy and compare

HRESULT CKOReportDefinition::CopyOrCompare(ITVOReportDefinition* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                           int mode) {
    // Passes a fixed line instead of KO_HERE, so moving this method does not change the line
    // reported.
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

TABULON_OBJECT_ENTRY(ReportDefinition, CKOReportDefinition);
