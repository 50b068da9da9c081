// The caller's side of DOM persistence: a persistence context and an object factory that any
// client hands to ISPersistXml::Save and Load (and passes on to its children).
//
// The context
// - numbers objects: GetObjectId gives every object (by COM identity) an id of its own, from 1 up,
//   the same id each time it is asked again; SetObjectById records an object read under an id;
//   GetObjectById answers what either recorded. Ids of 0 and below are never recorded.
// - registers content: RegisterContent keeps an object under an id; GetContentId answers the
//   first id whose object is the same object or has the same content (its
//   ISPersistXmlContentReference::IsSameContent says so); GetObjectByContentId answers the object
//   kept under an id.
// - keeps the flags that the caller sets (PersistFlagOmitEmpty, PersistFlagContentReference,
//   PersistFlagVersionKnown) and answers them as set;
// - records one version text (GetVersion answers S_FALSE and NULL while there is none);
// - hands out its object factory, if it has one.
// It holds a reference to every object that it numbered, recorded or registered until Reset,
// ClearObjects or its own end. One save or load at a time; calls are serialised all the same.
//
// The factory creates a class by type name and version: the ProgID "<type name>.<version>"
// when that is registered, else the ProgID "<type name>", always in-process. It only creates
// classes whose type name begins with its prefix, so that a document cannot make it create any
// other registered class; every refusal and every type name that no ProgID names answers
// CLASS_E_CLASSNOTAVAILABLE, which tells the loading object to try its own means.
#pragma once

#include "persist.h"
#include "platform/types.h"

// The type-name prefix of the report definition model's classes.
inline constexpr wchar_t kPersistDefaultClassPrefix[] = L"VireoRuvozov.";

// A new context with the given flags and factory (NULL: none; the context keeps a reference).
STDAPI CreatePersistenceContext(ULONG flags, PersistObjectFactory* factory, PersistenceContext** context);

// A new factory for the type names that begin with prefix (compared exactly); NULL asks for
// kPersistDefaultClassPrefix. An empty prefix admits every type name.
STDAPI CreatePersistObjectFactory(LPCOLESTR prefix, PersistObjectFactory** factory);
