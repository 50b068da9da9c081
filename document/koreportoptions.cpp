/*
 * Copies, compares and persists the report options by going through the members one after another,
 * once for copy and compare and once for the XML DOM. CopyOrCompare gives each member with its
 * getter and setter to one helper that gathers the result. ExchangeXml sends each member through a
 * lambda for its kind, and its load flag turns the same list into a read or a write. Both lists
 * keep the same order, and an option has to stand in both to be copied as well as persisted.
 */
#include "koreportoptions.h"

#include <type_traits>

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_values.h"

// The members in the order of the DOM path. No children: the deep flag changes nothing.
HRESULT CKOReportOptions::CopyOrCompare(ITVOReportOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    using I = ITVOReportOptions;
    // The helper carries the mode, so the list below serves copy and compare alike. This object's
    // side is read from the fields, the other side only through its interface.
    CopyOrCompareMembers<I> m(other, deep, equal, mode, KO_HERE);
    m.Flag(m_EnableUseDummyData, &I::get_EnableUseDummyData, &I::put_EnableUseDummyData);
    m.Flag(m_EnableVerifyOnEveryPrint, &I::get_EnableVerifyOnEveryPrint, &I::put_EnableVerifyOnEveryPrint);
    m.Flag(m_EnableUseCaseInsensitiveSQLData, &I::get_EnableUseCaseInsensitiveSQLData,
           &I::put_EnableUseCaseInsensitiveSQLData);
    // Value takes enumerations and LONG numbers alike; flags and strings have steps of their own.
    m.Value(m_ConvertDateTimeType, &I::get_ConvertDateTimeType, &I::put_ConvertDateTimeType);
    m.Flag(m_EnableTranslateDOSMemos, &I::get_EnableTranslateDOSMemos, &I::put_EnableTranslateDOSMemos);
    m.Flag(m_EnableTranslateDOSStrings, &I::get_EnableTranslateDOSStrings, &I::put_EnableTranslateDOSStrings);
    m.Flag(m_EnableUseIndexForSpeed, &I::get_EnableUseIndexForSpeed, &I::put_EnableUseIndexForSpeed);
    m.Flag(m_EnableAsyncQuery, &I::get_EnableAsyncQuery, &I::put_EnableAsyncQuery);
    m.Flag(m_EnableSelectDistinctRecords, &I::get_EnableSelectDistinctRecords, &I::put_EnableSelectDistinctRecords);
    m.Flag(m_EnableSaveSummariesWithReport, &I::get_EnableSaveSummariesWithReport,
           &I::put_EnableSaveSummariesWithReport);
    m.Flag(m_EnableSaveDataWithReport, &I::get_EnableSaveDataWithReport, &I::put_EnableSaveDataWithReport);
    m.Flag(m_EnablePushDownGroupBy, &I::get_EnablePushDownGroupBy, &I::put_EnablePushDownGroupBy);
    m.Flag(m_DisplayGroupContentView, &I::get_DisplayGroupContentView, &I::put_DisplayGroupContentView);
    m.Value(m_PreferredView, &I::get_PreferredView, &I::put_PreferredView);
    m.Flag(m_CanSelectDistinctRecords, &I::get_CanSelectDistinctRecords, &I::put_CanSelectDistinctRecords);
    m.Flag(m_CanSetTableLocation, &I::get_CanSetTableLocation, &I::put_CanSetTableLocation);
    m.Value(m_MaxNumOfRecords, &I::get_MaxNumOfRecords, &I::put_MaxNumOfRecords);
    // Strings need their own step, since comparing two BSTR pointers would not compare their text.
    m.String(m_InitialReportPartName, &I::get_InitialReportPartName, &I::put_InitialReportPartName);
    m.String(m_InitialDataContext, &I::get_InitialDataContext, &I::put_InitialDataContext);
    m.Value(m_RowsetBatchSize, &I::get_RowsetBatchSize, &I::put_RowsetBatchSize);
    m.Value(m_NumOfBrowsingRecords, &I::get_NumOfBrowsingRecords, &I::put_NumOfBrowsingRecords);
    m.Value(m_CubeBuilderType, &I::get_CubeBuilderType, &I::put_CubeBuilderType);
    m.Value(m_RuvozoVtyle, &I::get_RuvozoVtyle, &I::put_RuvozoVtyle);
    m.Value(m_NumOfCachedBatches, &I::get_NumOfCachedBatches, &I::put_NumOfCachedBatches);
    m.Flag(m_RefreshDVProperties, &I::get_RefreshDVProperties, &I::put_RefreshDVProperties);
    m.Flag(m_ErrorOnMaxNumOfRecords, &I::get_ErrorOnMaxNumOfRecords, &I::put_ErrorOnMaxNumOfRecords);
    m.Flag(m_ConvertOtherNullsToDefault, &I::get_ConvertOtherNullsToDefault, &I::put_ConvertOtherNullsToDefault);
    m.Flag(m_ConvertNullFieldToDefault, &I::get_ConvertNullFieldToDefault, &I::put_ConvertNullFieldToDefault);
    return m.Result();
}

// Loading sets every member: a missing flag or number reads 0, a missing string empty; a
// missing or unknown tag keeps the date-time conversion and the view, and gives the report
// style its default "None".
void CKOReportOptions::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& dateTimeTags = CConvertDateTimeTypeEnumTagMap::Instance();
    const CEnumXmlTag& viewTags = CReportDocumentViewEnumTagMap::Instance();
    const CEnumXmlTag& styleTags = CRuvozoVtyleEnumTagMap::Instance();
    // Flags and numbers are written without the context, so its setting for empty values cannot
    // affect them here.
    auto flag = [&](const wchar_t* name, bool& member) {
        if (load)
            ReadChild(element, name, &member);
        else
            WriteChild(element, name, member);
    };
    // Serves LONG and enumeration members: the value travels through a LONG, because ReadChild
    // cannot be given an enumeration's address as a LONG pointer. The reference has to be stripped
    // from decltype(member) to cast back to the plain type.
    auto number = [&](const wchar_t* name, auto& member) {
        if (load) {
            LONG value = LONG(member);
            ReadChild(element, name, &value);
            member = static_cast<std::remove_reference_t<decltype(member)>>(value);
        } else {
            WriteChild(element, name, LONG(member));
        }
    };
    // A save has three cases: NULL becomes empty text, unless the context omits empty values, when
    // the NULL itself is passed on; a string that is allocated, even one of length 0, goes out as
    // held. A load passes the address of the bare BSTR, past the CComBSTR wrapper.
    auto text = [&](const wchar_t* name, ATL::CComBSTR& member) {
        if (load)
            ReadChild(element, name, &member.m_str);
        else if (!member && !ContextOmitsEmptyValues(context))
            WriteChild(element, name, ATL::CComBSTR(L""), context);  // these strings write NULL as empty text
        else
            WriteChild(element, name, member, context);
    };
    // The tag map has to be the one for the member's enumeration, as it alone links the text with
    // the value.
    auto tag = [&](const wchar_t* name, const CEnumXmlTag& tags, auto& member) {
        if (load)
            ReadChild(element, name, &member, AsTag{tags});
        else
            WriteChild(element, name, member, AsTag{tags}, context);
    };

    // Written on a save only; a load does not look at the version here.
    if (!load) WriteVersionAttribute(element, context, kCurrentVersion);
    flag(L"EnableUseDummyData", m_EnableUseDummyData);
    flag(L"EnableVerifyOnEveryPrint", m_EnableVerifyOnEveryPrint);
    // Starts as true in a new object, yet a load without this child turns it to false; the same
    // holds for the other flags that start as true.
    flag(L"EnableUseCaseInsensitiveSQLData", m_EnableUseCaseInsensitiveSQLData);
    tag(L"ConvertDateTimeType", dateTimeTags, m_ConvertDateTimeType);
    flag(L"EnableTranslateDOSMemos", m_EnableTranslateDOSMemos);
    flag(L"EnableTranslateDOSStrings", m_EnableTranslateDOSStrings);
    flag(L"EnableUseIndexForSpeed", m_EnableUseIndexForSpeed);
    flag(L"EnableAsyncQuery", m_EnableAsyncQuery);
    flag(L"EnableSelectDistinctRecords", m_EnableSelectDistinctRecords);
    flag(L"EnableSaveSummariesWithReport", m_EnableSaveSummariesWithReport);
    flag(L"EnableSaveDataWithReport", m_EnableSaveDataWithReport);
    flag(L"EnablePushDownGroupBy", m_EnablePushDownGroupBy);
    flag(L"DisplayGroupContentView", m_DisplayGroupContentView);
    // A new object holds 1 here, so a load without a known tag leaves 1; an object already in use
    // keeps whatever view it had.
    tag(L"PreferredView", viewTags, m_PreferredView);
    flag(L"CanSelectDistinctRecords", m_CanSelectDistinctRecords);
    flag(L"CanSetTableLocation", m_CanSetTableLocation);
    // A missing child does not bring back the initial value: the -1 of a new object becomes 0.
    // NumOfCachedBatches behaves the same way.
    number(L"MaxNumOfRecords", m_MaxNumOfRecords);
    text(L"InitialReportPartName", m_InitialReportPartName);
    text(L"InitialDataContext", m_InitialDataContext);
    number(L"RowsetBatchSize", m_RowsetBatchSize);
    number(L"NumOfBrowsingRecords", m_NumOfBrowsingRecords);
    // An enumeration saved as its number, not as a tag: the initial value goes out as 0.
    number(L"CubeBuilderType", m_CubeBuilderType);
    // Uses the plain tag map, not the ReportStyle kind of the report definition, which adds
    // ",WithChart" for bit 0x100.
    tag(L"RuvozoVtyle", styleTags, m_RuvozoVtyle);
    number(L"NumOfCachedBatches", m_NumOfCachedBatches);
    flag(L"RefreshDVProperties", m_RefreshDVProperties);
    flag(L"ErrorOnMaxNumOfRecords", m_ErrorOnMaxNumOfRecords);
    // This pair stands in the same order as in CopyOrCompare; swapping it would change the order
    // in which a save writes the two children.
    flag(L"ConvertOtherNullsToDefault", m_ConvertOtherNullsToDefault);
    flag(L"ConvertNullFieldToDefault", m_ConvertNullFieldToDefault);
}

TABULON_OBJECT_ENTRY(ReportOptions, CKOReportOptions);
