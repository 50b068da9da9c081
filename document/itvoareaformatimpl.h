// The part that the area format and the group area format share: the page-flow switches of an
// area, the number of records shown per page and the condition formulas that may override the
// settings, with their accessors, element map, copy-or-compare and DOM exchange. I is the
// class interface (ITVOAreaFormat or one derived from it); everything here speaks
// ITVOAreaFormat, so a plain format and a group format meet through it.
#pragma once

#include "atl/atl.h"
#include "sax_condition_formulas.h"
#include "condition_formula_member.h"
#include "tabulon.h"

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
    // Each class reaches these rows through its KO_BASE_PART row (its own copy of the SAX map
    // through a chain entry). Loading sets every member: a missing DOM element loads false, 0 or
    // no collection; the SAX path resets nothing, so there a member whose element does not
    // arrive keeps its value.
    BEGIN_KO_MEMBERS(ITVOAreaFormatImpl, ITVOAreaFormat)
        KO_FLAG(EnableSuppress, L"Suppress")
        KO_FLAG(EnableNewPageAfter, L"NewPageAfter")
        KO_FLAG(EnableNewPageBefore, L"NewPageBefore")
        KO_FLAG(EnableKeepTogether, L"KeepTogether")
        KO_FLAG(EnableResetPageNumberAfter, L"ResetPageNumberAfter")
        KO_FLAG(EnablePrintAtBottomOfPage, L"PrintAtBottomOfPage")
        KO_FLAG(EnableHideForDrillDown, L"Hide")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOSectionAreaFormatConditionFormulas,
                              CLSID_SectionAreaFormatConditionFormulas, L"ConditionFormulas")
        KO_LONG(VisibleRecordNumberPerPage, LONG, L"VisibleRecordNumberPerPage")
        KO_FLAG(EnableClampPageFooter, L"EnableClampPageFooter")
    END_KO_MEMBERS()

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
};
