// The global enum tag maps: one map object per enum, built once per module and shared by all
// threads without locks.
//
// Start-up order: the maps are members of one object, so they are built in the order of
// TABULON_XML_TAG_MAPS and destroyed in reverse. The module frame decides when: in its own
// translation unit, after the definitions of its object map and of the global XML name
// constants, it defines a static object whose constructor calls InitializeXmlTagMaps() and whose
// destructor calls TerminateXmlTagMaps(). Statics of one translation unit are built in order of
// definition and destroyed in reverse, so the maps come after the object map and the name
// constants and go, after the module has terminated, before them.
// Any Instance() accessor used earlier (by a test, say) builds the whole set in the same order.
#pragma once

#include "enum_xml_tag.h"

// Every tag map in build order, TABULON_XML_TAG_MAPS(X) with X(class, default value, default
// tag), and the pairs of each, come from the enums of idl/ and the tagmaps block of tabulon.idl
// (idlgen --tables).
#include "tabulon_tagmaps.h"

namespace _xml_util {

// One class per enum. Instance() answers the global map (building the whole set on first use,
// which throws std::bad_alloc when memory runs out).
#define TABULON_DECLARE_XML_TAG_MAP(Name, defaultValue, defaultTag) \
    class Name final : public CEnumXmlTag {                          \
    public:                                                          \
        Name(LONG defaultValueOfMap, const wchar_t* defaultTagOfMap); \
        static const Name& Instance();                               \
                                                                     \
    protected:                                                       \
        void Fill() override;                                        \
    };
TABULON_XML_TAG_MAPS(TABULON_DECLARE_XML_TAG_MAP)
#undef TABULON_DECLARE_XML_TAG_MAP

// Builds every map unless they exist already. Answers false when memory ran out (a later
// Instance() tries again and throws std::bad_alloc if it fails too). Safe from any thread.
bool InitializeXmlTagMaps() noexcept;

// Destroys every map in reverse build order, for module unload: no lookup may run during the
// call and references handed out before it dangle. A later lookup builds a fresh set.
void TerminateXmlTagMaps() noexcept;

// Visits every map in build order with its class name (builds them first).
void ForEachXmlTagMap(void (*visit)(const char* name, const CEnumXmlTag& map, void* context),
                      void* context);

}  // namespace _xml_util
