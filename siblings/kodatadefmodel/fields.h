// The field classes of the seven kinds and their collection. Every field has a name and
// answers its kind; the kinds that refer to other objects hold them as plain references.
#pragma once

#include "ddbase.h"

// A field of kind K whose own interface is I. A copy or compare goes through the other
// field's I, so fields of different kinds are never equal.
template <class X, class I, const CLSID* pclsid, VoFieldKindEnum K>
class CDDField : public CSiblingObject<X, DDDispatch<I>, ITVOField, pclsid> {
public:
    // Each field class reaches the name through its base-part row.
    using FieldPart = CDDField;
    // Only the name has a row here. Each concrete field class pulls this table in with
    // KO_BASE_PART(FieldPart), so a class that left that row out would lose Name from its own
    // table.
    BEGIN_KO_MEMBERS(CDDField, ITVOField)
        KO_STRING(Name, L"Name")
    END_KO_MEMBERS()

    STDMETHOD(get_Kind)(VoFieldKindEnum* out) override { return KOGetValue(K, out); }

    HRESULT CopyOrCompare(ITVOField* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        ::ATL::CComPtr<I> target;
        // A false answer means the outcome is already settled, and hr is then the whole result.
        // Past this line target is the object to work on.
        if (!CopyOrCompareProceedAs(other, equal, mode, KO_HERE, &target, &hr)) return hr;
        // The cast to X selects the member table of the concrete class. Passing *this uncast would
        // select the table above, which knows only the name, and the kind's own members would be
        // skipped.
        return KOCopyOrCompareMembers(static_cast<X&>(*this), target.p, deep, equal, mode, KO_HERE);
    }

protected:
    ::ATL::CComBSTR m_Name;
};

#define DD_FIELD_MAP(X, I)                                                              \
    BEGIN_COM_MAP(X)                                                                    \
        COM_INTERFACE_ENTRY(I)                                                          \
        COM_INTERFACE_ENTRY(ITVOField)                                                  \
        SIBLING_OBJECT_ENTRIES                                                          \
    END_COM_MAP()

class CDatabaseField : public CDDField<CDatabaseField, ITVODatabaseField, &CLSID_DatabaseField, voFieldKindDatabaseField> {
public:
    DECLARE_SIBLING_CLASS(DatabaseField)
    DD_FIELD_MAP(CDatabaseField, ITVODatabaseField)
    BEGIN_KO_MEMBERS(CDatabaseField, ITVODatabaseField)
        KO_BASE_PART(FieldPart)
        KO_STRING(TableName, L"TableName")
    END_KO_MEMBERS()

private:
    ::ATL::CComBSTR m_TableName;
};

// Text and Syntax are independent properties: setting one does not touch the other.
class CFormulaField : public CDDField<CFormulaField, ITVOFormulaField, &CLSID_FormulaField, voFieldKindFormulaField> {
public:
    DECLARE_SIBLING_CLASS(FormulaField)
    DD_FIELD_MAP(CFormulaField, ITVOFormulaField)
    BEGIN_KO_MEMBERS(CFormulaField, ITVOFormulaField)
        KO_BASE_PART(FieldPart)
        KO_STRING(Text, L"Text")
        KO_ENUM(Syntax, VoFormulaSyntaxEnum, ::_xml_util::CFormulaSyntaxEnumTagMap, L"Syntax")
    END_KO_MEMBERS()

private:
    ::ATL::CComBSTR m_Text;
    // A new formula field reports this syntax until another one is set or loaded.
    VoFormulaSyntaxEnum m_Syntax = voFormulaSyntaxVireo;
};

// The referenced field is held as ITVOField, so it can be of any kind. It is a counted reference
// that starts as NULL.
class CParameterField
    : public CDDField<CParameterField, ITVOParameterField, &CLSID_ParameterField, voFieldKindParameterField> {
public:
    DECLARE_SIBLING_CLASS(ParameterField)
    DD_FIELD_MAP(CParameterField, ITVOParameterField)
    BEGIN_KO_MEMBERS(CParameterField, ITVOParameterField)
        KO_BASE_PART(FieldPart)
        KO_OBJECT(ReferencedField, ITVOField, L"ReferencedField")
    END_KO_MEMBERS()

private:
    ::ATL::CComPtr<ITVOField> m_spReferencedField;
};

// The kind adds no members of its own, so the name is all that a copy carries over and a compare
// looks at. Two special fields with the same name therefore compare equal.
class CSpecialField : public CDDField<CSpecialField, ITVOSpecialField, &CLSID_SpecialField, voFieldKindSpecialField> {
public:
    DECLARE_SIBLING_CLASS(SpecialField)
    DD_FIELD_MAP(CSpecialField, ITVOSpecialField)
    BEGIN_KO_MEMBERS(CSpecialField, ITVOSpecialField)
        KO_BASE_PART(FieldPart)
    END_KO_MEMBERS()
};

class CGroupNameField
    : public CDDField<CGroupNameField, ITVOGroupNameField, &CLSID_GroupNameField, voFieldKindGroupNameField> {
public:
    DECLARE_SIBLING_CLASS(GroupNameField)
    DD_FIELD_MAP(CGroupNameField, ITVOGroupNameField)
    BEGIN_KO_MEMBERS(CGroupNameField, ITVOGroupNameField)
        KO_BASE_PART(FieldPart)
    END_KO_MEMBERS()
};

// The three references start as NULL and are set independently of each other. Two of them point to
// groups and one to a field, and each holds a COM reference count on its target.
class CSummaryField : public CDDField<CSummaryField, ITVOSummaryField, &CLSID_SummaryField, voFieldKindSummaryField> {
public:
    DECLARE_SIBLING_CLASS(SummaryField)
    DD_FIELD_MAP(CSummaryField, ITVOSummaryField)
    BEGIN_KO_MEMBERS(CSummaryField, ITVOSummaryField)
        KO_BASE_PART(FieldPart)
        KO_OBJECT(Group, ITVOGroup, L"Group")
        KO_OBJECT(SummarizedField, ITVOField, L"SummarizedField")
        KO_OBJECT(SecondGroup, ITVOGroup, L"SecondGroup")
    END_KO_MEMBERS()

private:
    ::ATL::CComPtr<ITVOGroup> m_spGroup;
    ::ATL::CComPtr<ITVOField> m_spSummarizedField;
    ::ATL::CComPtr<ITVOGroup> m_spSecondGroup;
};

class CRunningTotalField
    : public CDDField<CRunningTotalField, ITVORunningTotalField, &CLSID_RunningTotalField, voFieldKindRunningTotalField> {
public:
    DECLARE_SIBLING_CLASS(RunningTotalField)
    DD_FIELD_MAP(CRunningTotalField, ITVORunningTotalField)
    BEGIN_KO_MEMBERS(CRunningTotalField, ITVORunningTotalField)
        KO_BASE_PART(FieldPart)
        KO_OBJECT(SummarizedField, ITVOField, L"SummarizedField")
        KO_OBJECT(SecondField, ITVOField, L"SecondField")
    END_KO_MEMBERS()

private:
    ::ATL::CComPtr<ITVOField> m_spSummarizedField;
    ::ATL::CComPtr<ITVOField> m_spSecondField;
};

// Holds fields of mixed kinds in one list, by position. Names need not be unique, so code that
// looks a field up by name gets the one with the lowest index.
class CFields : public CDDCollection<CFields, ITVOFields, ITVOField, &CLSID_Fields> {
public:
    DECLARE_SIBLING_CLASS(Fields)
    DD_COLLECTION_MAP(CFields, ITVOFields, ITVOField)

    STDMETHOD(FindByName)(BSTR name, LONG options, LONG /*reserved*/, LONG* out) override {
        // Bit 4 of options turns case sensitivity off. With a single field "Amount", searching
        // "AMOUNT" with options 4 gives index 0 and S_OK, while options 0 gives -1 and S_FALSE. A
        // miss is a success code, so callers must look at the index or test for S_FALSE, not just
        // for FAILED.
        return FindItemByName(name, options, out);
    }
};
