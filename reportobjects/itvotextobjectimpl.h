// The part that the text object and the field heading share: formatted text as a collection of
// paragraphs (each of text, field and tab elements), a limit on the number of lines and a
// text-object format, on top of the report-object part. The object's own font colour and
// reading order are a fallback only: while it has a paragraph their getters answer the first
// paragraph's and their setters reach every paragraph; they are neither persisted, copied nor
// compared.
//
// A class X with class interface I derives from KOReportObject<X, ITVOTextObjectImpl<Kind, I>,
// &CLSID_...>, lists KO_BASE_PART(ITVOTextObjectImpl<Kind, I>) first among its rows and declares
// its CopyOrCompare with DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE.
#pragma once

#include <string>

#include "itvoreportobjectimpl.h"
#include "source_line.h"

struct ITVOTextObjectImplProperties {
    ATL::CComPtr<ITVOParagraphs> m_spParagraphs;
    LONG m_MaxNumberOfLines = 0;
    ATL::CComPtr<ITVOFontColor> m_spFontColor;
    VoReadingOrderEnum m_ReadingOrder = voReadingOrderLeftToRight;
    ATL::CComPtr<ITVOTextObjectFormat> m_spTextObjectFormat;
};

template <VoReportObjectKindEnum Kind, class I>
class ITVOTextObjectImpl : public ITVOReportObjectImpl<Kind, I>,
                           public ITVOTextObjectImplProperties,
                           public CSAXElementMapImpl<ITVOTextObjectImpl<Kind, I>> {
public:
    using ReportObjectPart = ITVOReportObjectImpl<Kind, I>;

    // After the shared members, on both paths and in the copy walk. A compare reads the
    // paragraphs and the format through both sides' getters (making them where missing); a DOM
    // load empties a missing child, to be made again on the next get.
    BEGIN_KO_MEMBERS(ITVOTextObjectImpl, ITVOTextObject)
        KO_BASE_PART(ReportObjectPart)
        KO_LAZY_OBJECT_ROW(Paragraphs, ITVOParagraphs, L"Paragraphs")
        KO_LONG(MaxNumberOfLines, LONG, L"MaxNumberOfLines")
        KO_LAZY_OBJECT_ROW(TextObjectFormat, ITVOTextObjectFormat, L"TextObjectFormat")
    END_KO_MEMBERS()

    // out is tested first, so a NULL out makes nothing; a failed creation is answered with
    // "<its text> - Paragraphs" (or "- TextObjectFormat").
    STDMETHOD(get_Paragraphs)(ITVOParagraphs** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChild(m_spParagraphs, CLSID_Paragraphs, L"Paragraphs", KO_AT(102), out);
    }
    STDMETHOD(put_Paragraphs)(ITVOParagraphs* value) override { return KOPutChild(m_spParagraphs, value); }
    STDMETHOD(get_TextObjectFormat)(ITVOTextObjectFormat** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChild(m_spTextObjectFormat, CLSID_TextObjectFormat, L"TextObjectFormat", KO_AT(334), out);
    }
    STDMETHOD(put_TextObjectFormat)(ITVOTextObjectFormat* value) override {
        return KOPutChild(m_spTextObjectFormat, value);
    }

    // The first paragraph's font colour; the object's own (made here on every first read, its
    // failure answered bare) while there is no paragraph or the first item is NULL. A failure
    // leaves out NULL.
    STDMETHOD(get_FontColor)(ITVOFontColor** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!m_spFontColor) {
            HRESULT hr = CoCreateInstance(CLSID_FontColor, nullptr, KO_CHILD_CLSCTX, IID_ITVOFontColor,
                                          reinterpret_cast<void**>(&m_spFontColor));
            if (FAILED(hr)) return hr;
        }
        ATL::CComPtr<ITVOParagraph> first;  // released on every path
        HRESULT hr = FirstParagraph(&first);
        if (FAILED(hr)) return hr;
        if (first) return first->get_FontColor(out);
        return KOGetChild(m_spFontColor.p, out);
    }
    // Kept as the object's own; every paragraph gets a deep clone of its own (or NULL).
    STDMETHOD(put_FontColor)(ITVOFontColor* value) override {
        m_spFontColor = value;
        return ForEachParagraph([value](ITVOParagraph* paragraph) {
            ATL::CComPtr<ITVOFontColor> copy;
            HRESULT hr = value ? value->Clone(VARIANT_TRUE, &copy) : S_OK;
            return SUCCEEDED(hr) ? paragraph->put_FontColor(copy) : hr;
        });
    }
    STDMETHOD(get_ReadingOrder)(VoReadingOrderEnum* out) override {
        if (!out) return E_POINTER;
        *out = m_ReadingOrder;
        ATL::CComPtr<ITVOParagraph> first;
        HRESULT hr = FirstParagraph(&first);
        if (FAILED(hr)) return hr;
        return first ? first->get_ReadingOrder(out) : S_OK;
    }
    // Creates no collection.
    STDMETHOD(put_ReadingOrder)(VoReadingOrderEnum value) override {
        m_ReadingOrder = value;
        return ForEachParagraph([value](ITVOParagraph* paragraph) { return paragraph->put_ReadingOrder(value); });
    }

    // The texts of the text elements and the data sources of the field elements, paragraph by
    // paragraph, one line feed between two paragraphs. An element is known by the interfaces
    // it answers, never by its kind; NULL paragraphs and items contribute nothing. Creates no
    // collection; a failure leaves out as it was.
    STDMETHOD(get_Text)(BSTR* out) override {
        if (!out) return E_POINTER;
        KO_METHOD_BEGIN
        std::wstring text;
        LONG count = 0;
        if (m_spParagraphs) ThrowIfFailed(m_spParagraphs->get_Count(&count));
        for (LONG p = 0; p < count; ++p) {
            ATL::CComPtr<ITVOParagraph> paragraph;
            ThrowIfFailed(m_spParagraphs->get_Item(p, &paragraph));
            if (paragraph) AppendParagraphText(paragraph, text);
            if (p < count - 1) text += L'\n';
        }
        BSTR result = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!result) return E_OUTOFMEMORY;
        *out = result;
        return S_OK;
        KO_METHOD_END
    }


    KO_REPORT_OBJECT_RESERVED_19_TO_10()

protected:
    ~ITVOTextObjectImpl() = default;

private:
    static void ThrowIfFailed(HRESULT hr) {
        if (FAILED(hr)) throw _com_error(hr);
    }

    // Paragraph 0 when the collection holds one (NULL otherwise, or when the item is NULL).
    HRESULT FirstParagraph(ITVOParagraph** first) {
        *first = nullptr;
        if (!m_spParagraphs) return S_OK;
        LONG count = 0;
        HRESULT hr = m_spParagraphs->get_Count(&count);
        if (FAILED(hr) || count < 1) return hr;
        return m_spParagraphs->get_Item(0, first);
    }

    // f(paragraph) for every paragraph in order, NULL items passed over, until the first
    // failure; the paragraphs before it keep what f gave them.
    template <class F>
    HRESULT ForEachParagraph(F&& f) {
        if (!m_spParagraphs) return S_OK;
        LONG count = 0;
        HRESULT hr = m_spParagraphs->get_Count(&count);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            ATL::CComPtr<ITVOParagraph> paragraph;
            hr = m_spParagraphs->get_Item(i, &paragraph);
            if (SUCCEEDED(hr) && paragraph) hr = f(paragraph.p);
        }
        return hr;
    }

    static void AppendParagraphText(ITVOParagraph* paragraph, std::wstring& text) {
        ATL::CComPtr<ITVOParagraphElements> elements;
        ThrowIfFailed(paragraph->get_ParagraphElements(&elements));
        if (!elements) return;
        LONG count = 0;
        ThrowIfFailed(elements->get_Count(&count));
        for (LONG e = 0; e < count; ++e) {
            ATL::CComPtr<ITVOParagraphElement> element;
            ThrowIfFailed(elements->get_Item(e, &element));
            if (!element) continue;
            ATL::CComBSTR part;
            ATL::CComPtr<ITVOParagraphTextElement> textElement;
            ATL::CComPtr<ITVOParagraphFieldElement> fieldElement;
            if (SUCCEEDED(element->QueryInterface(IID_ITVOParagraphTextElement,
                                                  reinterpret_cast<void**>(&textElement))) &&
                textElement) {
                ThrowIfFailed(textElement->get_Text(&part));
            } else if (SUCCEEDED(element->QueryInterface(IID_ITVOParagraphFieldElement,
                                                         reinterpret_cast<void**>(&fieldElement))) &&
                       fieldElement) {
                ThrowIfFailed(fieldElement->get_DataSource(&part));
            }
            if (part.m_str) text.append(part.m_str, part.Length());
        }
    }
};
