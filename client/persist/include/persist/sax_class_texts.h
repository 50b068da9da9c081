// Private between the SAX writer and the framework's IVOXmlSerialize implementation: the texts
// that the element of every object of a class carries alike, answered once per class instead of
// as new strings object after object.
#pragma once

#include "persist.h"

// Asked for through QueryInterface: the writer meets objects of any kind, which need not come
// from a C++ compiler.
PLATFORM_INTERFACE_IID(SaxSerializeWithTexts, "1A32BA19-A952-4BE4-AC1D-20D95C8A6B28");

struct SaxClassTexts {
    const wchar_t* className;  // what GetClassName answers, not empty
    const wchar_t* version;    // what GetVersion answers (NULL or empty: no version)
    bool declaresNamespaces;   // false: DeclareNamespaces declares nothing, for every object
};

// An IVOXmlSerialize whose objects answer GetClassName, GetVersion and, unless it says otherwise,
// DeclareNamespaces alike, object after object. The writer asks once per class (the type of the
// object as a whole) and checks the texts against the first object's answers.
struct SaxSerializeWithTexts : public IVOXmlSerialize {
    // NULL: ask every object.
    virtual const SaxClassTexts* ClassTexts() const noexcept = 0;
};
