// DOM persistence of VARIANTs together with their type. The element carries "VariantType" with a
// type name ("Integer", "Double", "String", ...) and the value as text, or, for a date,
// "xsi:type"="dateTime" and the date as "%d-%u-%uT%u:%u:%u.%u" (year, month, day, hour, minute,
// second, milliseconds: "2024-3-5T14:7:9.0"), or, for an object, "VariantType"="Object" and the
// object element itself.
//
// Types outside the table cannot be written (E_UNEXPECTED, or the failure of their text
// conversion); names outside it cannot be read (E_UNEXPECTED). A text that does not convert to
// its type (a date text included) raises the conversion's failure and stores nothing.
#pragma once

#include "xml_dom_objects.h"

namespace _xml_util {

// The "VariantType" name of a value's type, or NULL for a type outside the table (dates have
// none: they are written with "xsi:type").
const wchar_t* VariantTypeName(const VARIANT& value) noexcept;
// The type that a name (compared ignoring case) is read as; E_UNEXPECTED for other names.
VARTYPE VariantTypeFromName(const wchar_t* name);

// The date form; false when the date has no calendar form.
bool FormatXmlDate(DATE date, wchar_t* buffer, size_t size) noexcept;
// A date text back to a date: DISP_E_TYPEMISMATCH for a text that names no date.
HRESULT ParseXmlDate(const wchar_t* text, DATE* date) noexcept;

void SetElementTypedValue(IXMLDOMElement* element, const VARIANT& value, PersistenceContext* context);
// The value of the element; the output is replaced only when the whole value could be read.
void GetElementTypedValue(IXMLDOMElement* element, VARIANT* value, PersistenceContext* context);

void WriteTypedVariantChild(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value,
                            PersistenceContext* context);
// VT_EMPTY when the child is missing; the output keeps its value when the child's value cannot
// be read.
void ReadTypedVariantChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT* value, PersistenceContext* context);

}  // namespace _xml_util
