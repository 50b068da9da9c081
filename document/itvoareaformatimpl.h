// The part that the area format and the group area format share: the page-flow switches of an
// area, the number of records shown per page and the condition formulas that may override the
// settings, with their accessors, element map, copy-or-compare and DOM exchange. I is the
// class interface (ITVOAreaFormat or one derived from it); everything here speaks
// ITVOAreaFormat, so a plain format and a group format meet through it.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "copyorcompare.h"
#include "sax_condition_formulas.h"
#include "sax_element_map.h"
#include "conditionformulamember.h"
#include "tabulon.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

struct ITVOAreaFormatImplData {
    bool m_EnableSuppress = true;
    bool m_EnableNewPageAfter = false;
    bool m_EnableNewPageBefore = false;
    bool m_EnableKeepTogether = false;
    bool m_EnableResetPageNumberAfter = false;
    bool m_EnablePrintAtBottomOfPage = false;
    bool m_EnableHideForDrillDown = false;
    ATL::CComPtr<ITVOSectionAreaFormatConditionFormulas> m_spConditionFormulas;
    LONG m_VisibleRecordNumberPerPage = 0;
    bool m_EnableClampPageFooter = false;
};

template <class I>
class ITVOAreaFormatImpl : public ATL::IDispatchImpl<I, &::InterfaceIID<I>::value, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                           public ITVOAreaFormatImplData,
                           public CSAXElementMapImpl<ITVOAreaFormatImpl<I>> {
public:
    // Each class has its own copy of this map, reached through its chain entry. The serializers
    // reset nothing, so a member whose element does not arrive keeps its value.
    BEGIN_SAX_ELEMENT_MAP(ITVOAreaFormatImpl)
        SAX_ELEMENT(L"Suppress", m_EnableSuppress, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"NewPageAfter", m_EnableNewPageAfter, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"NewPageBefore", m_EnableNewPageBefore, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"KeepTogether", m_EnableKeepTogether, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"ResetPageNumberAfter", m_EnableResetPageNumberAfter, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"PrintAtBottomOfPage", m_EnablePrintAtBottomOfPage, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT(L"Hide", m_EnableHideForDrillDown, ::_sax_util::g_SAXBoolSerializer)
        SAX_ELEMENT_OBJECT(L"ConditionFormulas", m_spConditionFormulas,
                           ::g_SAXConditionFormulasSerializer<ITVOSectionAreaFormatConditionFormulas>)
        SAX_ELEMENT(L"VisibleRecordNumberPerPage", m_VisibleRecordNumberPerPage, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"EnableClampPageFooter", m_EnableClampPageFooter, ::_sax_util::g_SAXBoolSerializer)
    END_SAX_ELEMENT_MAP()

    KO_FLAG_PROPERTY(EnableHideForDrillDown)
    KO_FLAG_PROPERTY(EnableSuppress)
    KO_FLAG_PROPERTY(EnableNewPageAfter)
    KO_FLAG_PROPERTY(EnableNewPageBefore)
    KO_FLAG_PROPERTY(EnableKeepTogether)
    KO_FLAG_PROPERTY(EnablePrintAtBottomOfPage)
    KO_FLAG_PROPERTY(EnableResetPageNumberAfter)
    // Created on first get, before out is tested; a failed creation is answered with its own
    // code and no error information.
    STDMETHOD(get_ConditionFormulas)(ITVOSectionAreaFormatConditionFormulas** out) override {
        return KOGetOrCreateChildHr(m_spConditionFormulas, CLSID_SectionAreaFormatConditionFormulas, out);
    }
    STDMETHOD(put_ConditionFormulas)(ITVOSectionAreaFormatConditionFormulas* value) override {
        return KOPutChild(m_spConditionFormulas, value);
    }
    KO_VALUE_PROPERTY(VisibleRecordNumberPerPage, LONG)
    KO_FLAG_PROPERTY(EnableClampPageFooter)

    STDMETHOD(reserved9)() override { return S_OK; }
    STDMETHOD(reserved8)() override { return S_OK; }
    STDMETHOD(reserved7)() override { return S_OK; }
    STDMETHOD(reserved6)() override { return S_OK; }
    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }
    STDMETHOD(reserved0)() override { return S_OK; }

protected:
    ~ITVOAreaFormatImpl() = default;

    // The shared members, once the class has checked other, mode and equal (and set equal to
    // VARIANT_TRUE). Copy and compare take them in one order.
    HRESULT CopyOrCompareAreaFormatBase(ITVOAreaFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
        using F = ITVOAreaFormat;
        CopyOrCompareMembers<F> members(other, deep, equal, mode, KO_HERE);
        members.Flag(m_EnableSuppress, &F::get_EnableSuppress, &F::put_EnableSuppress);
        members.Flag(m_EnableNewPageAfter, &F::get_EnableNewPageAfter, &F::put_EnableNewPageAfter);
        members.Flag(m_EnableNewPageBefore, &F::get_EnableNewPageBefore, &F::put_EnableNewPageBefore);
        members.Flag(m_EnableKeepTogether, &F::get_EnableKeepTogether, &F::put_EnableKeepTogether);
        members.Flag(m_EnableResetPageNumberAfter, &F::get_EnableResetPageNumberAfter,
                     &F::put_EnableResetPageNumberAfter);
        members.Flag(m_EnablePrintAtBottomOfPage, &F::get_EnablePrintAtBottomOfPage,
                     &F::put_EnablePrintAtBottomOfPage);
        members.Flag(m_EnableHideForDrillDown, &F::get_EnableHideForDrillDown, &F::put_EnableHideForDrillDown);
        ConditionFormulasMember(members, this, m_spConditionFormulas, &F::get_ConditionFormulas,
                                     &F::put_ConditionFormulas);
        members.Value(m_VisibleRecordNumberPerPage, &F::get_VisibleRecordNumberPerPage,
                      &F::put_VisibleRecordNumberPerPage);
        members.Flag(m_EnableClampPageFooter, &F::get_EnableClampPageFooter, &F::put_EnableClampPageFooter);
        return members.Result();
    }

    // The shared members as child elements, after the class's "version" attribute. Loading
    // sets every one: a missing element loads false, 0 or no collection.
    void ExchangeAreaFormatBaseXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        using namespace _xml_util;
        struct Flag {
            const wchar_t* name;
            bool* member;
        };
        const Flag leading[] = {
            {L"Suppress", &m_EnableSuppress},
            {L"NewPageAfter", &m_EnableNewPageAfter},
            {L"NewPageBefore", &m_EnableNewPageBefore},
            {L"KeepTogether", &m_EnableKeepTogether},
            {L"ResetPageNumberAfter", &m_EnableResetPageNumberAfter},
            {L"PrintAtBottomOfPage", &m_EnablePrintAtBottomOfPage},
            {L"Hide", &m_EnableHideForDrillDown},
        };
        if (load) {
            for (const Flag& f : leading) ReadChild(element, f.name, f.member);
            ReadObjectMember(element, L"ConditionFormulas", context, m_spConditionFormulas);
            ReadChild(element, L"VisibleRecordNumberPerPage", &m_VisibleRecordNumberPerPage);
            ReadChild(element, L"EnableClampPageFooter", &m_EnableClampPageFooter);
            return;
        }
        for (const Flag& f : leading) WriteChild(element, f.name, *f.member);
        ITVOSectionAreaFormatConditionFormulas* formulas = m_spConditionFormulas;
        WriteObjectChild(element, L"ConditionFormulas",
                         HoldsConditionFormulas(formulas) ? formulas : nullptr, context);
        WriteChild(element, L"VisibleRecordNumberPerPage", m_VisibleRecordNumberPerPage);
        WriteChild(element, L"EnableClampPageFooter", m_EnableClampPageFooter);
    }
};
