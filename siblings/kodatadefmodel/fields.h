// The field classes of the seven kinds and their collection. Every field has a name and
// answers its kind; the kinds that refer to other objects hold them as plain references.
#pragma once

#include "ddbase.h"

// A field of kind K whose own interface is I. A copy or compare goes through the other
// field's I, so fields of different kinds are never equal.
template <class X, class I, const CLSID* pclsid, VoFieldKindEnum K>
class CDDField : public Cloneable<X, DDDispatch<I>, ITVOField>,
                 public ISXmlSerializableImpl<X>,
                 public IVOXmlSerializeImpl<X>,
                 public IVOSAXEventHandlerImpl<X>,
                 public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                 public ::ATL::CComCoClass<X, pclsid> {
public:
    STDMETHOD(get_Name)(BSTR* out) override { return KOGetString(m_bsName, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_bsName, value); }
    STDMETHOD(get_Kind)(VoFieldKindEnum* out) override { return KOGetValue(K, out); }

    HRESULT CopyOrCompare(ITVOField* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
        ::ATL::CComPtr<I> target;
        other->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(&target));
        if (!target) {
            if (mode == KOCopyMode) return E_NOINTERFACE;
            *equal = VARIANT_FALSE;
            return S_OK;
        }
        CopyOrCompareMembers<I> members(target, deep, equal, mode, KO_HERE);
        members.String(m_bsName, &I::get_Name, &I::put_Name);
        static_cast<X*>(this)->OwnMembers(members);
        return members.Result();
    }
    void OwnMembers(CopyOrCompareMembers<I>&) {}

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadChild(element, L"Name", &m_bsName);
        } else {
            _xml_util::WriteVersionAttribute(element, context, _xml_util::kCurrentVersion);
            _xml_util::WriteChild(element, L"Name", m_bsName, context);
        }
        static_cast<X*>(this)->ExchangeOwn(element, load, context);
    }
    void ExchangeOwn(IXMLDOMElement*, bool, PersistenceContext*) {}

protected:
    ::ATL::CComBSTR m_bsName;
};

// The name of every field on the SAX path.
#define DD_FIELD_SAX_NAME() SAX_ELEMENT(L"Name", m_bsName, ::_sax_util::g_SAXBSTRSerializer)

#define DD_FIELD_MAP(X, I)                                                              \
    BEGIN_COM_MAP(X)                                                                    \
        COM_INTERFACE_ENTRY(I)                                                          \
        COM_INTERFACE_ENTRY(ITVOField)                                                  \
        COM_INTERFACE_ENTRY(IDispatch)                                                  \
        COM_INTERFACE_ENTRY(ISPersistXml)                                               \
        COM_INTERFACE_ENTRY(IVOXmlSerialize)                                            \
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)                                         \
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)                   \
        COM_INTERFACE_ENTRY(ITVOObject)                                                 \
    END_COM_MAP()

class CDatabaseField : public CDDField<CDatabaseField, ITVODatabaseField, &CLSID_DatabaseField, voFieldKindDatabaseField> {
public:
    DECLARE_SIBLING_CLASS(DatabaseField)
    DD_FIELD_MAP(CDatabaseField, ITVODatabaseField)
    BEGIN_SAX_ELEMENT_MAP(CDatabaseField)
        DD_FIELD_SAX_NAME()
        SAX_ELEMENT(L"TableName", m_bsTableName, ::_sax_util::g_SAXBSTRSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_TableName)(BSTR* out) override { return KOGetString(m_bsTableName, out); }
    STDMETHOD(put_TableName)(BSTR value) override { return KOPutString(m_bsTableName, value); }
    void OwnMembers(CopyOrCompareMembers<ITVODatabaseField>& m) {
        m.String(m_bsTableName, &ITVODatabaseField::get_TableName, &ITVODatabaseField::put_TableName);
    }
    void ExchangeOwn(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) _xml_util::ReadChild(element, L"TableName", &m_bsTableName);
        else _xml_util::WriteChild(element, L"TableName", m_bsTableName, context);
    }

private:
    ::ATL::CComBSTR m_bsTableName;
};

class CFormulaField : public CDDField<CFormulaField, ITVOFormulaField, &CLSID_FormulaField, voFieldKindFormulaField> {
public:
    DECLARE_SIBLING_CLASS(FormulaField)
    DD_FIELD_MAP(CFormulaField, ITVOFormulaField)
    BEGIN_SAX_ELEMENT_MAP(CFormulaField)
        DD_FIELD_SAX_NAME()
        SAX_ELEMENT(L"Text", m_bsText, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_ENUM(L"Syntax", m_syntax, ::_xml_util::CFormulaSyntaxEnumTagMap)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Text)(BSTR* out) override { return KOGetString(m_bsText, out); }
    STDMETHOD(put_Text)(BSTR value) override { return KOPutString(m_bsText, value); }
    STDMETHOD(get_Syntax)(VoFormulaSyntaxEnum* out) override { return KOGetValue(m_syntax, out); }
    STDMETHOD(put_Syntax)(VoFormulaSyntaxEnum value) override { return KOPutValue(m_syntax, value); }
    void OwnMembers(CopyOrCompareMembers<ITVOFormulaField>& m) {
        m.String(m_bsText, &ITVOFormulaField::get_Text, &ITVOFormulaField::put_Text);
        m.Value(m_syntax, &ITVOFormulaField::get_Syntax, &ITVOFormulaField::put_Syntax);
    }
    void ExchangeOwn(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        const auto& syntaxTags = _xml_util::CFormulaSyntaxEnumTagMap::Instance();
        if (load) {
            _xml_util::ReadChild(element, L"Text", &m_bsText);
            _xml_util::ReadChild(element, L"Syntax", &m_syntax, _xml_util::AsTag{syntaxTags});
        } else {
            _xml_util::WriteChild(element, L"Text", m_bsText, context);
            _xml_util::WriteChild(element, L"Syntax", m_syntax, _xml_util::AsTag{syntaxTags}, context);
        }
    }

private:
    ::ATL::CComBSTR m_bsText;
    VoFormulaSyntaxEnum m_syntax = voFormulaSyntaxVireo;
};

class CParameterField
    : public CDDField<CParameterField, ITVOParameterField, &CLSID_ParameterField, voFieldKindParameterField> {
public:
    DECLARE_SIBLING_CLASS(ParameterField)
    DD_FIELD_MAP(CParameterField, ITVOParameterField)
    BEGIN_SAX_ELEMENT_MAP(CParameterField)
        DD_FIELD_SAX_NAME()
        SAX_ELEMENT_OBJECT(L"ReferencedField", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_ReferencedField)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_ReferencedField)(ITVOField* value) override { return KOPutChild(m_spField, value); }
    void OwnMembers(CopyOrCompareMembers<ITVOParameterField>& m) {
        m.Object(m_spField.p, &ITVOParameterField::get_ReferencedField, &ITVOParameterField::put_ReferencedField);
    }
    void ExchangeOwn(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) _xml_util::ReadObjectMember(element, L"ReferencedField", context, m_spField);
        else _xml_util::WriteObjectChild(element, L"ReferencedField", m_spField, context);
    }

private:
    ::ATL::CComPtr<ITVOField> m_spField;
};

class CSpecialField : public CDDField<CSpecialField, ITVOSpecialField, &CLSID_SpecialField, voFieldKindSpecialField> {
public:
    DECLARE_SIBLING_CLASS(SpecialField)
    DD_FIELD_MAP(CSpecialField, ITVOSpecialField)
    BEGIN_SAX_ELEMENT_MAP(CSpecialField)
        DD_FIELD_SAX_NAME()
    END_SAX_ELEMENT_MAP()
};

class CGroupNameField
    : public CDDField<CGroupNameField, ITVOGroupNameField, &CLSID_GroupNameField, voFieldKindGroupNameField> {
public:
    DECLARE_SIBLING_CLASS(GroupNameField)
    DD_FIELD_MAP(CGroupNameField, ITVOGroupNameField)
    BEGIN_SAX_ELEMENT_MAP(CGroupNameField)
        DD_FIELD_SAX_NAME()
    END_SAX_ELEMENT_MAP()
};

class CSummaryField : public CDDField<CSummaryField, ITVOSummaryField, &CLSID_SummaryField, voFieldKindSummaryField> {
public:
    DECLARE_SIBLING_CLASS(SummaryField)
    DD_FIELD_MAP(CSummaryField, ITVOSummaryField)
    BEGIN_SAX_ELEMENT_MAP(CSummaryField)
        DD_FIELD_SAX_NAME()
        SAX_ELEMENT_OBJECT(L"Group", m_spGroup, ::_sax_util::g_SAXObjectSerializer<ITVOGroup>)
        SAX_ELEMENT_OBJECT(L"SummarizedField", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
        SAX_ELEMENT_OBJECT(L"SecondGroup", m_spSecondGroup, ::_sax_util::g_SAXObjectSerializer<ITVOGroup>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_Group)(ITVOGroup** out) override { return KOGetChild(m_spGroup.p, out); }
    STDMETHOD(put_Group)(ITVOGroup* value) override { return KOPutChild(m_spGroup, value); }
    STDMETHOD(get_SummarizedField)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_SummarizedField)(ITVOField* value) override { return KOPutChild(m_spField, value); }
    STDMETHOD(get_SecondGroup)(ITVOGroup** out) override { return KOGetChild(m_spSecondGroup.p, out); }
    STDMETHOD(put_SecondGroup)(ITVOGroup* value) override { return KOPutChild(m_spSecondGroup, value); }
    void OwnMembers(CopyOrCompareMembers<ITVOSummaryField>& m) {
        m.Object(m_spGroup.p, &ITVOSummaryField::get_Group, &ITVOSummaryField::put_Group);
        m.Object(m_spField.p, &ITVOSummaryField::get_SummarizedField, &ITVOSummaryField::put_SummarizedField);
        m.Object(m_spSecondGroup.p, &ITVOSummaryField::get_SecondGroup, &ITVOSummaryField::put_SecondGroup);
    }
    void ExchangeOwn(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"Group", context, m_spGroup);
            _xml_util::ReadObjectMember(element, L"SummarizedField", context, m_spField);
            _xml_util::ReadObjectMember(element, L"SecondGroup", context, m_spSecondGroup);
        } else {
            _xml_util::WriteObjectChild(element, L"Group", m_spGroup, context);
            _xml_util::WriteObjectChild(element, L"SummarizedField", m_spField, context);
            _xml_util::WriteObjectChild(element, L"SecondGroup", m_spSecondGroup, context);
        }
    }

private:
    ::ATL::CComPtr<ITVOGroup> m_spGroup;
    ::ATL::CComPtr<ITVOField> m_spField;
    ::ATL::CComPtr<ITVOGroup> m_spSecondGroup;
};

class CRunningTotalField
    : public CDDField<CRunningTotalField, ITVORunningTotalField, &CLSID_RunningTotalField, voFieldKindRunningTotalField> {
public:
    DECLARE_SIBLING_CLASS(RunningTotalField)
    DD_FIELD_MAP(CRunningTotalField, ITVORunningTotalField)
    BEGIN_SAX_ELEMENT_MAP(CRunningTotalField)
        DD_FIELD_SAX_NAME()
        SAX_ELEMENT_OBJECT(L"SummarizedField", m_spField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
        SAX_ELEMENT_OBJECT(L"SecondField", m_spSecondField, ::_sax_util::g_SAXObjectSerializer<ITVOField>)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(get_SummarizedField)(ITVOField** out) override { return KOGetChild(m_spField.p, out); }
    STDMETHOD(put_SummarizedField)(ITVOField* value) override { return KOPutChild(m_spField, value); }
    STDMETHOD(get_SecondField)(ITVOField** out) override { return KOGetChild(m_spSecondField.p, out); }
    STDMETHOD(put_SecondField)(ITVOField* value) override { return KOPutChild(m_spSecondField, value); }
    void OwnMembers(CopyOrCompareMembers<ITVORunningTotalField>& m) {
        m.Object(m_spField.p, &ITVORunningTotalField::get_SummarizedField, &ITVORunningTotalField::put_SummarizedField);
        m.Object(m_spSecondField.p, &ITVORunningTotalField::get_SecondField, &ITVORunningTotalField::put_SecondField);
    }
    void ExchangeOwn(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            _xml_util::ReadObjectMember(element, L"SummarizedField", context, m_spField);
            _xml_util::ReadObjectMember(element, L"SecondField", context, m_spSecondField);
        } else {
            _xml_util::WriteObjectChild(element, L"SummarizedField", m_spField, context);
            _xml_util::WriteObjectChild(element, L"SecondField", m_spSecondField, context);
        }
    }

private:
    ::ATL::CComPtr<ITVOField> m_spField;
    ::ATL::CComPtr<ITVOField> m_spSecondField;
};

class CFields : public CDDCollection<CFields, ITVOFields, ITVOField, &CLSID_Fields> {
public:
    DECLARE_SIBLING_CLASS(Fields)
    DD_COLLECTION_MAP(CFields, ITVOFields, ITVOField)

    STDMETHOD(FindByName)(BSTR name, LONG options, LONG /*reserved*/, LONG* out) override {
        return FindItemByName(name, options, out);
    }
};
