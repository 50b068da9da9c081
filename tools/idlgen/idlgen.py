#!/usr/bin/env python3
"""idlgen: the type-library compiler of this project.

Turns an interface description (.idl) into
  <base>.h        interface declarations (abstract structs, vtable order = declaration order),
                  IIDs (PLATFORM_INTERFACE_IID), LIBID_/CLSID_ constants and the enums;
  <base>_tlb.cpp  the library's type information as constant records (platform/typelib.h):
                  per interface its dispatch table (member name, DISPID, invoke kind, parameters
                  with types, flags and defaults, help string, vtable slot, and a typed thunk that
                  calls the C++ method), the enums and the coclasses, plus a static initialiser
                  that announces the records to the platform (PlatformRegisterTypeLibRecords).
Imported files get their header written beside (header only). With --tables, for the module that
the library describes:
  <base>_classes.h  <BASE>_CLASS_TABLE(X): X(coclass, CLSID, registry script, help string) in
                  object-map order; <BASE>_COMPATIBILITY_LIST(X): X(L"CLSID", "coclass" or nullptr)
                  in registration order; <BASE>_DESCRIBED_ONLY_CLASSES(X): X(coclass, CLSID);
  <base>_tagmaps.h  <BASE>_XML_TAG_MAPS(X): X(map class, default value, default tag) in build
                  order, and per map <BASE>_XML_TAG_PAIRS_<map class>(P): P(value, L"tag") in
                  ascending value order.

Usage: idlgen.py INPUT.idl --out-dir DIR [-I DIR]... [--depfile FILE] [--tables]

The format (close to MIDL, smaller):

  // and /* */ comments.
  import "other.idl";                      types of another library (its header is included;
                                           its records live in its own module)
  [uuid(BF40B97D-06EA-4AB1-91DE-18CB29A2B25A), version(1.0), lcid(0x409),
   helpstring("..."), hidden, restricted, control]
  library Name
  {
      interface IFoo;                      forward declaration
      [uuid(...), dual | oleautomation, hidden, nonextensible, restricted, helpstring("...")]
      interface IFoo : IDispatch           base: IUnknown, IDispatch or any interface
      {
          [id(1), propget, helpstring("property Left")] HRESULT Left([out, retval] long* pVal);
          [id(1), propput] HRESULT Left([in] long newVal);
          [id(2)] HRESULT Move([in] long x, [in, optional, defaultvalue(-1)] VARIANT_BOOL deep,
                               [in, optional] VARIANT extra, [out, retval] IFoo** ppOut);
      };
      [uuid(...), helpstring("..."), hidden]   (uuid optional)
      enum VoKind { [helpstring("...")] voKindA = 0, voKindB, voKindC = 1 << 4 | voKindB };
      typedef [uuid(...)] enum tag { ... } VoKind;     the MIDL form is accepted too
      [uuid(...), helpstring("Foo Class"), hidden, noncreatable, aggregatable, appobject, control, licensed]
      coclass Foo { [default] interface IFoo; interface IBar; [source] interface IEvents; };
  };

  Method attributes: id(n), propget, propput, propputref, helpstring("..."), hidden, restricted,
  nonbrowsable, bindable, defaultcollelem, source. A method without id gets
  0x60000000 + (inheritance level << 16) + its index. Every method returns HRESULT; C++ names are
  get_X / put_X / putref_X for properties.
  Parameter attributes: in (the default), out, retval (last, [out]), optional, defaultvalue(v)
  (implies optional; v is an integer expression, a float, a string, an enum constant,
  VARIANT_TRUE/VARIANT_FALSE/TRUE/FALSE, or 0/NULL for an interface pointer).
  Types: BSTR, long and LONG (32-bit), unsigned long/ULONG/DWORD, OLE_COLOR (unsigned long),
  short/SHORT, unsigned short/USHORT, int/INT, unsigned int/UINT, BOOL (as long), HRESULT/SCODE,
  char/CHAR, unsigned char/BYTE, hyper/LONGLONG, unsigned hyper/ULONGLONG, double/DOUBLE,
  float/FLOAT, VARIANT_BOOL, VARIANT, DATE, CY, DECIMAL, IUnknown*, IDispatch*,
  interface pointers, coclass pointers (meaning the class's default interface), enums, and one
  more level of pointer for [out] and [in, out] parameters.
  Plain (non-dual) interfaces may derive from IUnknown; their methods are described and callable
  through the same tables. They may also use GUID, IID, CLSID, REFGUID, REFIID, REFCLSID, void*,
  wchar_t*/OLECHAR* and LPOLESTR-style strings (const allowed): such members are described (as
  wide strings or opaque pointers) but not callable through the dispatch path.
  Interfaces and enums may also stand outside the library block: they go into the header, and into
  the type information only when a type of the library uses them.

The module's tables (--tables); none of these attributes changes the header or the type information.

  Classes: with --tables every coclass of the library carries objectmap or describedonly.
      [uuid(...), helpstring("..."), objectmap(16, 301), registryhelp("C0mmon Class"),
       nocompatibility, compatibilityafter(Other)]   coclass Foo { ... };
    objectmap(row, script)   the module implements the class: its row of the object map (the rows
                             run from 1 without gaps) and its registry script, 300 (class key) or
                             301 (class key and ProgID)
    describedonly            the type library describes the class; the module does not implement it
    registryhelp("text")     the help string of the class key, when it is not "<coclass> Class"
                             (plain ASCII; not on a describedonly class)
    nocompatibility          the class stays out of the browser compatibility list
    compatibilityafter(C)    the class stands in that list right after coclass C, not in name order
  Library attribute compatibilityclsid("GUID", C): a CLSID of no coclass, in the compatibility list
  right after coclass C. The list holds every coclass but the nocompatibility ones (described-only
  ones included), ordered by name with letters compared without regard to case; entries placed
  after one coclass keep the order of their declarations.

  Enum tag maps: a block outside the library lists the maps in the order in which the module
  builds them, each with the enum whose constants give its pairs (a map without one is empty):
      tagmaps { CLineStyleEnumTagMap = VoLineStyleEnum; CCursorTypeEnumTagMap; };
  A constant's tag is its name without the enum's tag prefix, "vo" and the enum name without "Vo"
  and "Enum" (voLineStyleDashed of VoLineStyleEnum: "Dashed"); a map has default value -1 and no
  default tag unless the enum says otherwise.
    enum attributes      tagprefix("voX")    the prefix, where the enum name does not give it
                         tagdefault(const)   default value and default tag: those of the constant
    constant attributes  tag("text")         the constant's tag, where its name does not give it
                         notag               the constant gives no pair (its value has another
                                             constant's tag, or none)
  Refused: a constant that does not begin with the prefix and has neither tag nor notag, two tagged
  constants of one value, one tag for two constants, an empty tag, a tagdefault constant without a
  tag, a map listed twice, and tag attributes on an enum that no map carries.
"""

import argparse
import os
import re
import sys

# ---------------------------------------------------------------- errors


class IdlError(Exception):
    pass


def fail(where, msg):
    raise IdlError(f"{where}: error: {msg}")


# ---------------------------------------------------------------- lexer

TOKEN_RE = re.compile(r"""
    (?P<ws>[ \t\r\f\v]+|\n)
  | (?P<lcomment>//[^\n]*)
  | (?P<bcomment>/\*.*?\*/)
  | (?P<num>0[xX][0-9a-fA-F]+[uUlL]*|(?:\d+\.\d*|\.\d+|\d+)(?:[eE][+-]?\d+)?[uUlLfF]*)
  | (?P<id>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<str>"(?:[^"\\\n]|\\.)*")
  | (?P<op><<|>>|[\[\](){};,:*=|&^~+\-/.<>])
""", re.VERBOSE | re.DOTALL)


class Token:
    def __init__(self, kind, value, where):
        self.kind, self.value, self.where = kind, value, where

    def __repr__(self):
        return f"{self.kind}:{self.value!r}"


def unescape(text, where):
    out = []
    i = 0
    simple = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'", 'a': '\a',
              'b': '\b', 'f': '\f', 'v': '\v'}
    while i < len(text):
        c = text[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        i += 1
        e = text[i]
        if e in ('x', 'u', 'U'):
            n = {'x': 2, 'u': 4, 'U': 8}[e]
            digits = text[i + 1:i + 1 + n]
            if len(digits) != n or not re.fullmatch(r"[0-9a-fA-F]+", digits):
                fail(where, f"bad \\{e} escape in string")
            out.append(chr(int(digits, 16)))
            i += 1 + n
        elif e in simple:
            out.append(simple[e])
            i += 1
        else:
            fail(where, f"unknown escape \\{e} in string")
    return "".join(out)


class Lexer:
    def __init__(self, text, filename):
        self.text, self.filename = text, filename
        self.pos, self.line = 0, 1
        self.buffered = None

    def where(self):
        return f"{self.filename}:{self.line}"

    def _lex(self):
        while True:
            if self.pos >= len(self.text):
                return Token('eof', None, self.where())
            m = TOKEN_RE.match(self.text, self.pos)
            if not m:
                fail(self.where(), f"unexpected character {self.text[self.pos]!r}")
            kind = m.lastgroup
            value = m.group(kind)
            where = self.where()
            self.pos = m.end()
            self.line += value.count('\n')
            if kind in ('ws', 'lcomment', 'bcomment'):
                continue
            if kind == 'str':
                value = unescape(value[1:-1], where)
            return Token(kind, value, where)

    def peek(self):
        if self.buffered is None:
            self.buffered = self._lex()
        return self.buffered

    def next(self):
        t = self.peek()
        self.buffered = None
        return t

    def raw_until_close(self):
        """The raw text up to the next ')' (for uuid(...)), which stays unread."""
        assert self.buffered is None
        end = self.text.find(')', self.pos)
        if end < 0:
            fail(self.where(), "missing ')'")
        raw = self.text[self.pos:end]
        self.line += raw.count('\n')
        self.pos = end
        return raw.strip()


# ---------------------------------------------------------------- model

GUID_RE = re.compile(r"^\{?([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\}?$")


class Library:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.uuid = None
        self.major, self.minor = 0, 0
        self.lcid = 0
        self.help = None
        self.flags = 0
        self.types = []     # definitions in order (Interface, Enum, CoClass)
        self.filename = None
        self.base = None    # output base name of its file
        self.compat_extra = []  # (CLSID, coclass it follows, where) of compatibilityclsid


class Interface:
    builtin = False
    outside = False

    def __init__(self, name, where):
        self.name, self.where = name, where
        self.uuid = None
        self.base_name = None
        self.base = None
        self.attrs = set()
        self.help = None
        self.methods = []
        self.lib = None
        self.defined = False

    def chain(self):
        """Interfaces from the root down to this one."""
        out, i = [], self
        while i is not None:
            out.append(i)
            i = i.base
        return list(reversed(out))

    def is_dispatch(self):
        return any(i.name == 'IDispatch' for i in self.chain())

    def level(self):
        return len(self.chain()) - 1


class BuiltinInterface(Interface):
    builtin = True

    def __init__(self, name, uuid, base, slots):
        super().__init__(name, "<builtin>")
        self.uuid, self.base, self.builtin_slots = uuid, base, slots
        self.defined = True


class Method:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.kind = 1   # INVOKE_FUNC
        self.memid = None
        self.help = None
        self.flags = 0
        self.params = []
        self.owner = None
        self.index = 0

    def cxx_name(self):
        return {1: '', 2: 'get_', 4: 'put_', 8: 'putref_'}[self.kind] + self.name


class Param:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.type = None
        self.attrs = {}


class TypeRef:
    def __init__(self, base, stars, where):
        self.base, self.stars, self.where = base, stars, where
        self.target = None  # resolved Interface / Enum / CoClass, or None for built-in scalars
        self.const = False
        self.opaque = False


class Enum:
    outside = False

    def __init__(self, name, where):
        self.name, self.where = name, where
        self.uuid = None
        self.help = None
        self.flags = 0
        self.consts = []    # (name, value, help)
        self.lib = None
        self.tag_prefix = None
        self.tag_default = None  # (constant name, where)
        self.const_tags = {}     # constant name -> ('tag', text, where) or ('notag', None, where)


class CoClass:
    outside = False

    def __init__(self, name, where):
        self.name, self.where = name, where
        self.uuid = None
        self.help = None
        self.attrs = set()
        self.impls = []     # (interface name, set of attrs, where)
        self.lib = None
        self.objectmap = None        # (row, script, where)
        self.described_only = False
        self.registry_help = None
        self.no_compat = False
        self.compat_after = None     # (coclass name, where)

    def default_interface(self):
        candidates = [(i, a) for i, a in self.resolved_impls if 'source' not in a]
        for i, a in candidates:
            if 'default' in a:
                return i
        return candidates[0][0] if candidates else None


STDOLE_LIBID = "00020430-0000-0000-C000-000000000046"
IUNKNOWN = BuiltinInterface("IUnknown", "00000000-0000-0000-C000-000000000046", None, 3)
IDISPATCH = BuiltinInterface("IDispatch", "00020400-0000-0000-C000-000000000046", IUNKNOWN, 4)
STDOLE = Library("stdole", "<builtin>")
STDOLE.uuid, STDOLE.major, STDOLE.minor = STDOLE_LIBID, 2, 0
IUNKNOWN.lib = IDISPATCH.lib = STDOLE

# name -> (C++ type, VT)
SCALARS = {
    'BSTR': ('BSTR', 'VT_BSTR'),
    'long': ('LONG', 'VT_I4'), 'LONG': ('LONG', 'VT_I4'),
    'unsigned long': ('ULONG', 'VT_UI4'), 'ULONG': ('ULONG', 'VT_UI4'), 'DWORD': ('ULONG', 'VT_UI4'),
    'short': ('SHORT', 'VT_I2'), 'SHORT': ('SHORT', 'VT_I2'),
    'unsigned short': ('USHORT', 'VT_UI2'), 'USHORT': ('USHORT', 'VT_UI2'), 'WORD': ('USHORT', 'VT_UI2'),
    'int': ('INT', 'VT_INT'), 'INT': ('INT', 'VT_INT'), 'BOOL': ('BOOL', 'VT_I4'),
    'HRESULT': ('HRESULT', 'VT_ERROR'), 'SCODE': ('SCODE', 'VT_ERROR'), 'OLE_COLOR': ('OLE_COLOR', 'VT_UI4'),
    'unsigned int': ('UINT', 'VT_UINT'), 'UINT': ('UINT', 'VT_UINT'),
    'char': ('CHAR', 'VT_I1'), 'CHAR': ('CHAR', 'VT_I1'),
    'unsigned char': ('BYTE', 'VT_UI1'), 'BYTE': ('BYTE', 'VT_UI1'),
    'hyper': ('LONGLONG', 'VT_I8'), 'LONGLONG': ('LONGLONG', 'VT_I8'), '__int64': ('LONGLONG', 'VT_I8'),
    'unsigned hyper': ('ULONGLONG', 'VT_UI8'), 'ULONGLONG': ('ULONGLONG', 'VT_UI8'),
    'double': ('DOUBLE', 'VT_R8'), 'DOUBLE': ('DOUBLE', 'VT_R8'),
    'float': ('FLOAT', 'VT_R4'), 'FLOAT': ('FLOAT', 'VT_R4'),
    'VARIANT_BOOL': ('VARIANT_BOOL', 'VT_BOOL'),
    'VARIANT': ('VARIANT', 'VT_VARIANT'),
    'DATE': ('DATE', 'VT_DATE'),
    'CY': ('CY', 'VT_CY'), 'CURRENCY': ('CY', 'VT_CY'),
    'DECIMAL': ('DECIMAL', 'VT_DECIMAL'),
}
INT_RANGES = {
    'VT_I1': (-128, 127), 'VT_UI1': (0, 255), 'VT_I2': (-32768, 32767), 'VT_UI2': (0, 65535),
    'VT_I4': (-2**31, 2**31 - 1), 'VT_INT': (-2**31, 2**31 - 1), 'VT_UI4': (0, 2**32 - 1),
    'VT_UINT': (0, 2**32 - 1), 'VT_I8': (-2**63, 2**63 - 1), 'VT_UI8': (0, 2**63 - 1),
    'VT_BOOL': (-32768, 32767),
}
# Types that plain interfaces may use beyond the automation ones; members that take them are
# described (as opaque pointers or wide strings) but not callable through the dispatch path.
OPAQUE = {'GUID', 'IID', 'CLSID', 'REFGUID', 'REFIID', 'REFCLSID', 'void', 'wchar_t', 'OLECHAR', 'WCHAR',
          'LPOLESTR', 'LPCOLESTR', 'LPWSTR', 'LPCWSTR'}
WIDE_CHARS = {'wchar_t', 'OLECHAR', 'WCHAR'}
WIDE_STRINGS = {'LPOLESTR', 'LPCOLESTR', 'LPWSTR', 'LPCWSTR'}
REFERENCES = {'REFGUID', 'REFIID', 'REFCLSID'}

NAMED_VALUES = {'VARIANT_TRUE': -1, 'VARIANT_FALSE': 0, 'TRUE': 1, 'FALSE': 0, 'NULL': 0}

CXX_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return
co_yield decltype default delete do double dynamic_cast else enum explicit export extern false float for
friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
protected public register reinterpret_cast requires return short signed sizeof static static_assert
static_cast struct switch template this thread_local throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while xor xor_eq""".split())

# ---------------------------------------------------------------- parser


class Attr:
    def __init__(self, name, args, where):
        self.name, self.args, self.where = name, args, where


class Parser:
    def __init__(self, text, filename):
        self.lx = Lexer(text, filename)
        self.filename = filename
        self.imports = []
        self.library = None
        self.outside = []   # interfaces and enums declared outside the library block
        self.tagmaps = []   # (map class, enum name or None, where) of the tagmaps blocks

    # helpers
    def expect(self, kind, value=None):
        t = self.lx.next()
        if t.kind != kind or (value is not None and t.value != value):
            kinds = {'id': "a name", 'str': "a string", 'num': "a number", 'op': "a symbol"}
            want = repr(value) if value is not None else kinds[kind]
            got = repr(t.value) if t.kind != 'eof' else "the end of the file"
            fail(t.where, f"expected {want}, found {got}")
        return t

    def accept(self, kind, value=None):
        t = self.lx.peek()
        if t.kind == kind and (value is None or t.value == value):
            return self.lx.next()
        return None

    def ident(self):
        return self.expect('id')

    # attributes
    def attrs(self):
        out = []
        if not self.accept('op', '['):
            return out
        if self.accept('op', ']'):
            return out
        while True:
            name = self.ident()
            args = []
            if name.value == 'uuid':
                self.expect('op', '(')
                args = [self.lx.raw_until_close().strip('"')]
                self.expect('op', ')')
            elif self.accept('op', '('):
                if not self.accept('op', ')'):
                    while True:
                        args.append(self.attr_value())
                        if self.accept('op', ')'):
                            break
                        self.expect('op', ',')
            out.append(Attr(name.value, args, name.where))
            if self.accept('op', ']'):
                return out
            self.expect('op', ',')

    def attr_value(self):
        t = self.lx.peek()
        if t.kind == 'str':
            self.lx.next()
            return ('str', t.value)
        return ('expr', self.expr())

    # expressions: a tree of tuples, evaluated later when names are known
    BINARY = [('|',), ('^',), ('&',), ('<<', '>>'), ('+', '-'), ('*', '/')]

    def expr(self, level=0):
        if level == len(self.BINARY):
            return self.unary()
        left = self.expr(level + 1)
        while True:
            t = self.lx.peek()
            if t.kind == 'op' and t.value in self.BINARY[level]:
                self.lx.next()
                right = self.expr(level + 1)
                left = ('bin', t.value, left, right, t.where)
            else:
                return left

    def unary(self):
        t = self.lx.next()
        if t.kind == 'op' and t.value in ('-', '~', '+'):
            return ('un', t.value, self.unary(), t.where)
        if t.kind == 'op' and t.value == '(':
            e = self.expr()
            self.expect('op', ')')
            return e
        if t.kind == 'num':
            return ('num', t.value, t.where)
        if t.kind == 'id':
            return ('name', t.value, t.where)
        fail(t.where, f"expected a value, found {t.value!r}")

    # top level
    def parse(self):
        while True:
            t = self.lx.peek()
            if t.kind == 'eof':
                break
            if t.kind == 'id' and t.value == 'import':
                self.lx.next()
                while True:
                    s = self.expect('str')
                    self.imports.append((s.value, s.where))
                    if not self.accept('op', ','):
                        break
                self.expect('op', ';')
                continue
            if t.kind == 'id' and t.value == 'tagmaps':
                self.lx.next()
                self.parse_tagmaps()
                continue
            typedef = self.accept('id', 'typedef')
            attrs = self.attrs()
            kw = self.ident()
            if kw.value == 'library' and not typedef:
                if self.library is not None:
                    fail(kw.where, "only one library per file")
                self.library = self.parse_library(attrs, kw.where)
            elif kw.value in ('interface', 'enum'):
                self.outside.append(self.parse_item(kw, attrs, typedef))
            else:
                fail(kw.where, f"expected library, interface, enum or import, found {kw.value!r}")
        if self.library is None:
            fail(f"{self.filename}:1", "no library in file")
        for t in self.outside:
            t.lib, t.outside = self.library, True
        return self

    def parse_tagmaps(self):
        self.expect('op', '{')
        while not self.accept('op', '}'):
            name = self.ident()
            enum = self.ident().value if self.accept('op', '=') else None
            self.tagmaps.append((name.value, enum, name.where))
            self.expect('op', ';')
        self.accept('op', ';')

    def parse_item(self, kw, attrs, typedef):
        if typedef and kw.value != 'enum':
            fail(kw.where, "only enums can be declared with typedef")
        if kw.value == 'interface':
            return self.parse_interface(attrs, kw.where)
        if kw.value == 'enum':
            return self.parse_enum(attrs, kw.where, typedef is not None)
        if kw.value == 'coclass':
            return self.parse_coclass(attrs, kw.where)
        fail(kw.where, f"expected interface, enum or coclass, found {kw.value!r}")

    def parse_library(self, attrs, where):
        lib = Library(self.ident().value, where)
        lib.filename = self.filename
        for a in attrs:
            if a.name == 'uuid':
                lib.uuid = parse_guid(a)
            elif a.name == 'version':
                lib.major, lib.minor = parse_version(a)
            elif a.name == 'lcid':
                lib.lcid = ('expr_attr', a)
            elif a.name == 'helpstring':
                lib.help = string_arg(a)
            elif a.name in ('hidden', 'restricted', 'control'):
                lib.flags |= {'restricted': 1, 'control': 2, 'hidden': 4}[a.name]
            elif a.name == 'compatibilityclsid':
                if len(a.args) != 2 or a.args[0][0] != 'str':
                    fail(a.where, "compatibilityclsid takes a CLSID string and a coclass")
                m = GUID_RE.match(a.args[0][1].strip())
                if not m:
                    fail(a.where, f"bad GUID {a.args[0][1]!r}")
                lib.compat_extra.append((m.group(1).upper(), name_arg(a, 1), a.where))
            else:
                fail(a.where, f"unknown library attribute {a.name!r}")
        if lib.uuid is None:
            fail(where, f"library {lib.name} has no uuid")
        self.expect('op', '{')
        while not self.accept('op', '}'):
            if self.accept('id', 'importlib'):
                self.expect('op', '(')
                self.expect('str')
                self.expect('op', ')')
                self.expect('op', ';')
                continue
            typedef = self.accept('id', 'typedef')
            attrs = self.attrs()
            item = self.parse_item(self.ident(), attrs, typedef)
            item.lib = lib
            lib.types.append(item)
        self.accept('op', ';')
        return lib

    def parse_interface(self, attrs, where):
        name = self.ident()
        itf = Interface(name.value, name.where)
        if self.accept('op', ';'):
            if attrs:
                fail(where, "a forward declaration takes no attributes")
            return itf
        itf.defined = True
        for a in attrs:
            if a.name == 'uuid':
                itf.uuid = parse_guid(a)
            elif a.name == 'helpstring':
                itf.help = string_arg(a)
            elif a.name in ('dual', 'oleautomation', 'hidden', 'nonextensible', 'restricted'):
                itf.attrs.add(a.name)
            elif a.name in ('object', 'pointer_default', 'local', 'version'):
                pass
            else:
                fail(a.where, f"unknown interface attribute {a.name!r}")
        if itf.uuid is None:
            fail(where, f"interface {itf.name} has no uuid")
        self.expect('op', ':')
        itf.base_name = self.ident().value
        self.expect('op', '{')
        while not self.accept('op', '}'):
            itf.methods.append(self.parse_method())
        self.accept('op', ';')
        return itf

    def parse_method(self):
        attrs = self.attrs()
        ret = self.ident()
        if ret.value != 'HRESULT':
            fail(ret.where, f"methods return HRESULT, not {ret.value!r}")
        name = self.ident()
        m = Method(name.value, name.where)
        kinds = {'propget': 2, 'propput': 4, 'propputref': 8}
        flagmap = {'hidden': 0x40, 'restricted': 0x1, 'nonbrowsable': 0x400, 'bindable': 0x4,
                   'defaultcollelem': 0x100, 'source': 0x2}
        seen_kind = False
        for a in attrs:
            if a.name == 'id':
                m.memid = ('expr_attr', a)
            elif a.name in kinds:
                if seen_kind:
                    fail(a.where, "a method has one of propget, propput, propputref")
                m.kind, seen_kind = kinds[a.name], True
            elif a.name == 'helpstring':
                m.help = string_arg(a)
            elif a.name in flagmap:
                m.flags |= flagmap[a.name]
            else:
                fail(a.where, f"unknown method attribute {a.name!r}")
        self.expect('op', '(')
        if self.accept('id', 'void'):
            self.expect('op', ')')
        elif not self.accept('op', ')'):
            while True:
                m.params.append(self.parse_param())
                if self.accept('op', ')'):
                    break
                self.expect('op', ',')
        self.expect('op', ';')
        return m

    def parse_param(self):
        attrs = self.attrs()
        typ = self.parse_type()
        name = self.ident()
        p = Param(name.value, name.where)
        p.type = typ
        for a in attrs:
            if a.name in ('in', 'out', 'retval', 'optional'):
                p.attrs[a.name] = True
            elif a.name == 'defaultvalue':
                if len(a.args) != 1:
                    fail(a.where, "defaultvalue takes one value")
                p.attrs['defaultvalue'] = a.args[0]
            else:
                fail(a.where, f"unknown parameter attribute {a.name!r}")
        return p

    def parse_type(self):
        const = self.accept('id', 'const') is not None
        t = self.ident()
        base = t.value
        if base == 'unsigned':
            nxt = self.ident()
            if nxt.value not in ('long', 'short', 'char', 'int', 'hyper'):
                fail(nxt.where, f"unsigned {nxt.value} is no type")
            base = 'unsigned ' + nxt.value
        elif base in ('struct', 'enum', 'interface'):
            base = self.ident().value
        stars = 0
        while self.accept('op', '*'):
            stars += 1
        tr = TypeRef(base, stars, t.where)
        tr.const = const
        return tr

    def parse_enum(self, attrs, where, typedef):
        tag = None
        if self.lx.peek().kind == 'id':
            tag = self.ident()
        if not typedef and tag is None:
            fail(where, "enum without a name")
        e = Enum(tag.value if tag else None, tag.where if tag else where)
        for a in attrs:
            if a.name == 'uuid':
                e.uuid = parse_guid(a)
            elif a.name == 'helpstring':
                e.help = string_arg(a)
            elif a.name == 'hidden':
                e.flags |= 0x10
            elif a.name == 'restricted':
                e.flags |= 0x200
            elif a.name in ('v1_enum', 'public'):
                pass
            elif a.name == 'tagprefix':
                e.tag_prefix = string_arg(a)
            elif a.name == 'tagdefault':
                if len(a.args) != 1:
                    fail(a.where, "tagdefault takes one constant")
                e.tag_default = (name_arg(a, 0), a.where)
            else:
                fail(a.where, f"unknown enum attribute {a.name!r}")
        self.expect('op', '{')
        while not self.accept('op', '}'):
            cattrs = self.attrs()
            cname = self.ident()
            chelp = None
            for a in cattrs:
                if a.name == 'helpstring':
                    chelp = string_arg(a)
                elif a.name in ('tag', 'notag'):
                    if cname.value in e.const_tags:
                        fail(a.where, f"constant {cname.value} has more than one of tag and notag")
                    if a.name == 'tag':
                        text = string_arg(a)
                        if not text:
                            fail(a.where, f"the tag of {cname.value} is empty")
                        e.const_tags[cname.value] = ('tag', text, a.where)
                    else:
                        if a.args:
                            fail(a.where, "notag takes no value")
                        e.const_tags[cname.value] = ('notag', None, a.where)
                else:
                    fail(a.where, f"unknown enum constant attribute {a.name!r}")
            value = self.expr() if self.accept('op', '=') else None
            e.consts.append([cname.value, value, chelp, cname.where])
            if not self.accept('op', ','):
                self.expect('op', '}')
                break
        if typedef:
            final = self.ident()
            e.name, e.where = final.value, final.where
        self.expect('op', ';')
        return e

    def parse_coclass(self, attrs, where):
        name = self.ident()
        c = CoClass(name.value, name.where)
        for a in attrs:
            if a.name == 'uuid':
                c.uuid = parse_guid(a)
            elif a.name == 'helpstring':
                c.help = string_arg(a)
            elif a.name in ('hidden', 'noncreatable', 'aggregatable', 'appobject', 'control', 'licensed',
                            'restricted'):
                c.attrs.add(a.name)
            elif a.name == 'version':
                pass
            elif a.name == 'objectmap':
                if len(a.args) != 2 or any(k != 'expr' for k, _ in a.args):
                    fail(a.where, "objectmap takes a row and a registry script")
                row, script = (evaluate(v, {}) for _, v in a.args)
                if row < 1:
                    fail(a.where, f"object map row {row} of {c.name}: rows count from 1")
                if script not in (300, 301):
                    fail(a.where, f"registry script {script} of {c.name}: only 300 and 301 exist")
                c.objectmap = (row, script, a.where)
            elif a.name in ('describedonly', 'nocompatibility'):
                if a.args:
                    fail(a.where, f"{a.name} takes no value")
                if a.name == 'describedonly':
                    c.described_only = True
                else:
                    c.no_compat = True
            elif a.name == 'registryhelp':
                c.registry_help = string_arg(a)
                if not all(0x20 <= ord(ch) < 0x7F for ch in c.registry_help):
                    fail(a.where, "a registry help string is plain ASCII")
            elif a.name == 'compatibilityafter':
                if len(a.args) != 1:
                    fail(a.where, "compatibilityafter takes one coclass")
                c.compat_after = (name_arg(a, 0), a.where)
            else:
                fail(a.where, f"unknown coclass attribute {a.name!r}")
        if c.uuid is None:
            fail(where, f"coclass {c.name} has no uuid")
        if c.objectmap and c.described_only:
            fail(c.objectmap[2], f"coclass {c.name} cannot be both in the object map and described only")
        if c.described_only and c.registry_help is not None:
            fail(where, f"coclass {c.name} is described only: it registers no help string")
        self.expect('op', '{')
        while not self.accept('op', '}'):
            iattrs = self.attrs()
            kw = self.ident()
            if kw.value not in ('interface', 'dispinterface'):
                fail(kw.where, f"expected interface, found {kw.value!r}")
            iname = self.ident()
            flags = set()
            for a in iattrs:
                if a.name in ('default', 'source', 'restricted', 'defaultvtable'):
                    flags.add(a.name)
                else:
                    fail(a.where, f"unknown coclass member attribute {a.name!r}")
            c.impls.append((iname.value, flags, iname.where))
            self.expect('op', ';')
        self.accept('op', ';')
        return c


def parse_guid(attr):
    if len(attr.args) != 1:
        fail(attr.where, "uuid takes one GUID")
    m = GUID_RE.match(attr.args[0].strip())
    if not m:
        fail(attr.where, f"bad GUID {attr.args[0]!r}")
    return m.group(1).upper()


def parse_version(attr):
    if len(attr.args) != 1 or attr.args[0][0] != 'expr' or attr.args[0][1][0] != 'num':
        fail(attr.where, "version takes major.minor")
    text = attr.args[0][1][1]
    m = re.fullmatch(r"(\d+)(?:\.(\d+))?", text)
    if not m:
        fail(attr.where, f"bad version {text!r}")
    major, minor = int(m.group(1)), int(m.group(2) or 0)
    if major > 0xFFFF or minor > 0xFFFF:
        fail(attr.where, "version out of range")
    return major, minor


def name_arg(attr, index):
    arg = attr.args[index] if index < len(attr.args) else None
    if arg is None or arg[0] != 'expr' or arg[1][0] != 'name':
        fail(attr.where, f"{attr.name} takes a name as its value {index + 1}")
    return arg[1][1]


def string_arg(attr):
    if len(attr.args) != 1 or attr.args[0][0] != 'str':
        fail(attr.where, f"{attr.name} takes one string")
    return attr.args[0][1]


# ---------------------------------------------------------------- evaluation


def parse_number(text, where, allow_float):
    t = text.rstrip('uUlLfF') if not text.lower().startswith('0x') else text.rstrip('uUlL')
    if t.lower().startswith('0x'):
        return int(t, 16)
    if re.fullmatch(r"\d+", t):
        return int(t, 10)
    if not allow_float:
        fail(where, f"integer expected, found {text!r}")
    return float(t)


def evaluate(e, names, allow_float=False):
    kind = e[0]
    if kind == 'num':
        return parse_number(e[1], e[2], allow_float)
    if kind == 'name':
        if e[1] in names:
            return names[e[1]]
        fail(e[2], f"unknown constant {e[1]!r}")
    if kind == 'un':
        v = evaluate(e[2], names, allow_float)
        if e[1] == '-':
            return -v
        if e[1] == '~':
            if isinstance(v, float):
                fail(e[3], "~ on a float")
            return ~v
        return v
    if kind == 'bin':
        op, a, b = e[1], evaluate(e[2], names, allow_float), evaluate(e[3], names, allow_float)
        if op in ('|', '^', '&', '<<', '>>') and (isinstance(a, float) or isinstance(b, float)):
            fail(e[4], f"{op} on a float")
        if op == '/':
            if b == 0:
                fail(e[4], "division by zero")
            return a // b if isinstance(a, int) and isinstance(b, int) else a / b
        return {'|': lambda: a | b, '^': lambda: a ^ b, '&': lambda: a & b, '<<': lambda: a << b,
                '>>': lambda: a >> b, '+': lambda: a + b, '-': lambda: a - b, '*': lambda: a * b}[op]()
    raise AssertionError(e)


def to_int32(v, where, what):
    if not isinstance(v, int):
        fail(where, f"{what} must be an integer")
    if -2**31 <= v < 2**31:
        return v
    if 2**31 <= v < 2**32:
        return v - 2**32
    fail(where, f"{what} {v} does not fit 32 bits")


def eval_attr_int(spec, names, what):
    attr = spec[1]
    if len(attr.args) != 1 or attr.args[0][0] != 'expr':
        fail(attr.where, f"{attr.name} takes one number")
    return to_int32(evaluate(attr.args[0][1], names), attr.where, what)


# ---------------------------------------------------------------- loading and resolution


class Program:
    def __init__(self, include_dirs):
        self.include_dirs = include_dirs
        self.files = {}      # absolute path -> Parser
        self.order = []      # parsers, imports first
        self.types = {'IUnknown': IUNKNOWN, 'IDispatch': IDISPATCH}
        self.consts = dict(NAMED_VALUES)
        self.guids = {}

    def locate(self, name, from_file, where):
        candidates = [os.path.join(os.path.dirname(from_file), name)] + \
                     [os.path.join(d, name) for d in self.include_dirs]
        for c in candidates:
            if os.path.isfile(c):
                return os.path.abspath(c)
        fail(where, f"cannot find imported file {name!r}")

    def load(self, path, stack=()):
        path = os.path.abspath(path)
        if path in stack:
            fail(path, "import cycle")
        if path in self.files:
            return self.files[path]
        with open(path, encoding='utf-8') as f:
            text = f.read()
        p = Parser(text, path).parse()
        p.library.base = os.path.splitext(os.path.basename(path))[0]
        p.import_parsers = []
        for name, where in p.imports:
            p.import_parsers.append(self.load(self.locate(name, path, where), stack + (path,)))
        self.files[path] = p
        self.order.append(p)
        self.register(p)
        return p

    def register(self, parser):
        lib = parser.library
        lib.lcid = eval_attr_int(lib.lcid, {}, "lcid") & 0xFFFFFFFF if lib.lcid else 0
        for t in parser.outside + lib.types:
            if t.name in ('IUnknown', 'IDispatch'):
                fail(t.where, f"{t.name} is predefined")
            prev = self.types.get(t.name)
            if isinstance(t, Interface) and not t.defined:
                if prev is None:
                    self.types[t.name] = t
                continue
            if prev is not None and not (isinstance(prev, Interface) and not prev.defined):
                fail(t.where, f"{t.name} is defined twice")
            if prev is not None and not isinstance(t, Interface):
                fail(t.where, f"{t.name} was declared as an interface")
            self.types[t.name] = t
            if t.uuid is not None:
                other = self.guids.get(t.uuid)
                if other is not None:
                    fail(t.where, f"uuid of {t.name} is also that of {other}")
                self.guids[t.uuid] = t.name
            if isinstance(t, Enum):
                self.eval_enum(t)
        lib.types = [t for t in lib.types if not (isinstance(t, Interface) and not t.defined)]
        parser.outside = [t for t in parser.outside if not (isinstance(t, Interface) and not t.defined)]

    def eval_enum(self, e):
        nxt = 0
        seen = set()
        for c in e.consts:
            name, expr, _, where = c
            if name in self.consts or name in seen:
                fail(where, f"constant {name} is defined twice")
            v = nxt if expr is None else evaluate(expr, self.consts)
            v = to_int32(v, where, f"value of {name}")
            c[1] = v
            self.consts[name] = v
            seen.add(name)
            nxt = v + 1

    def resolve(self):
        for p in self.order:
            for t in p.outside + p.library.types:
                if isinstance(t, Interface):
                    self.resolve_interface(t)
        for p in self.order:
            for t in p.library.types:
                if isinstance(t, CoClass):
                    t.resolved_impls = []
                    for name, attrs, where in t.impls:
                        i = self.types.get(name)
                        if not isinstance(i, Interface):
                            fail(where, f"{name} is not an interface")
                        t.resolved_impls.append((i, attrs))
        self.checked = set()
        for p in self.order:
            for t in p.outside + p.library.types:
                if isinstance(t, Interface):
                    self.check_tree(t)

    def check_tree(self, t):
        # bases first: a derived interface reads their ids and parameters
        if t.builtin or id(t) in self.checked:
            return
        self.checked.add(id(t))
        self.check_tree(t.base)
        for m in t.methods:
            for prm in m.params:
                self.resolve_param(prm)
        self.check_interface(t)

    def resolve_interface(self, t):
        base = self.types.get(t.base_name)
        if not isinstance(base, Interface):
            fail(t.where, f"base {t.base_name} of {t.name} is not an interface")
        if not base.defined:
            fail(t.where, f"base {t.base_name} of {t.name} is only declared")
        t.base = base
        seen, i = set(), t
        while i is not None:
            if i.name in seen:
                fail(t.where, f"{t.name} derives from itself")
            seen.add(i.name)
            i = i.base
        if 'dual' in t.attrs and not t.is_dispatch():
            fail(t.where, f"dual interface {t.name} must derive from IDispatch")

    def resolve_param(self, p):
        tr = p.type
        if tr.base in OPAQUE:
            tr.opaque = True
            if tr.base == 'void' and tr.stars == 0:
                fail(tr.where, "void is no parameter type")
            if tr.stars > 2:
                fail(tr.where, f"{tr.base} with more than two '*'")
            return
        if tr.base in SCALARS:
            tr.target = None
            if tr.stars > 1:
                fail(tr.where, f"{tr.base} with more than one '*'")
            return
        t = self.types.get(tr.base)
        if t is None:
            fail(tr.where, f"unknown type {tr.base!r}")
        if isinstance(t, Interface) and not t.defined:
            # a forward-declared interface must be defined somewhere in the program
            fail(tr.where, f"interface {tr.base} is declared but never defined")
        tr.target = t
        if isinstance(t, (Interface, CoClass)):
            if tr.stars not in (1, 2):
                fail(tr.where, f"{tr.base} must be used through a pointer")
            if isinstance(t, CoClass) and t.default_interface() is None:
                fail(tr.where, f"coclass {t.name} has no default interface")
        elif tr.stars > 1:
            fail(tr.where, f"{tr.base} with more than one '*'")

    def check_interface(self, t):
        level = t.level()
        names = {}
        # memids of the inherited members count too
        taken = {}
        for idx, m in enumerate(t.methods):
            m.owner, m.index = t, idx
            if m.memid is not None:
                m.memid = eval_attr_int(m.memid, self.consts, "id")
        # default ids: one per property name, so a get/put pair shares it
        auto = {}
        for idx, m in enumerate(t.methods):
            if m.memid is None:
                key = (m.name, m.kind != 1)
                if m.kind != 1 and key in auto:
                    m.memid = auto[key]
                else:
                    m.memid = to_int32(0x60000000 + (level << 16) + idx, m.where, "id")
                    auto[key] = m.memid
        for owner in t.chain():
            if owner.builtin:
                continue
            for m in owner.methods:
                cx = m.cxx_name()
                if cx in names and names[cx] is not m:
                    fail(m.where, f"{t.name}: method {cx} is declared twice")
                names[cx] = m
                key = (m.memid, m.kind)
                if key in taken and taken[key] is not m:
                    fail(m.where, f"{t.name}: id {m.memid} with that invoke kind is used twice")
                taken[key] = m
        by_id = {}
        for m in names.values():
            prev = by_id.get(m.memid)
            if prev is not None and prev.name != m.name:
                fail(m.where, f"{t.name}: id {m.memid} names both {prev.name} and {m.name}")
            by_id.setdefault(m.memid, m)
        for m in t.methods:
            self.check_method(m)

    def check_method(self, m):
        n = len(m.params)
        optional_seen = False
        m.dispatchable = not any(p.type.opaque for p in m.params)
        if not m.dispatchable and m.owner.attrs & {'dual', 'oleautomation'}:
            bad = next(p for p in m.params if p.type.opaque)
            fail(bad.where, f"{bad.type.base} is no automation type; {m.owner.name} is dual or oleautomation")
        for i, p in enumerate(m.params):
            a = p.attrs
            if not a.get('in') and not a.get('out'):
                a['in'] = True
            if p.type.opaque:
                p.byref = 0
                if a.get('out') and p.type.stars == 0 and p.type.base not in WIDE_STRINGS:
                    fail(p.where, f"[out] parameter {p.name} must be a pointer")
                if 'defaultvalue' in a:
                    fail(p.where, f"parameter {p.name} of type {p.type.base} cannot have a default")
                if a.get('optional'):
                    optional_seen = True
                elif optional_seen and not a.get('retval'):
                    fail(p.where, f"parameter {p.name} follows an optional one and must be optional too")
                continue
            kind = value_kind(p.type)
            p.byref = p.type.stars - (1 if kind in ('iface', 'unk', 'disp') else 0)
            if p.byref not in (0, 1):
                fail(p.where, f"parameter {p.name}: too many '*'")
            if a.get('out') and p.byref != 1:
                fail(p.where, f"[out] parameter {p.name} must be a pointer")
            if a.get('retval'):
                if not a.get('out') or i != n - 1:
                    fail(p.where, f"[retval] parameter {p.name} must be the last one and [out]")
            if 'defaultvalue' in a:
                a['optional'] = True
                if p.byref:
                    fail(p.where, f"parameter {p.name} passed by reference cannot have a default")
            if a.get('retval'):
                continue
            if a.get('optional'):
                optional_seen = True
            elif optional_seen:
                fail(p.where, f"parameter {p.name} follows an optional one and must be optional too")
            if 'defaultvalue' in a:
                p.default = default_value(p, self.consts)
        if m.kind == 2:
            if not m.params or not m.params[-1].attrs.get('out'):
                fail(m.where, f"propget {m.name} must end with an [out] parameter")
        if m.kind in (4, 8):
            if not m.params or m.params[-1].attrs.get('out') or m.params[-1].byref:
                fail(m.where, f"{m.cxx_name()} must end with an [in] parameter passed by value")


def value_kind(tr):
    if tr.opaque:
        return 'opaque'
    if tr.target is None:
        return {'VARIANT': 'variant'}.get(tr.base, 'scalar')
    if isinstance(tr.target, Enum):
        return 'enum'
    if tr.target is IUNKNOWN:
        return 'unk'
    if tr.target is IDISPATCH:
        return 'disp'
    return 'iface'


def param_interface(tr):
    t = tr.target
    return t.default_interface() if isinstance(t, CoClass) else t


def param_vt(tr):
    kind = value_kind(tr)
    if kind == 'opaque':
        wide = (tr.base in WIDE_CHARS and tr.stars == 1) or (tr.base in WIDE_STRINGS and tr.stars == 0)
        return 'VT_LPWSTR' if wide else 'VT_PTR'
    if kind in ('scalar', 'variant'):
        return SCALARS[tr.base][1]
    if kind == 'enum':
        return 'VT_I4'
    if kind == 'unk':
        return 'VT_UNKNOWN'
    if kind == 'disp':
        return 'VT_DISPATCH'
    return 'VT_DISPATCH' if param_interface(tr).is_dispatch() else 'VT_UNKNOWN'


def default_value(p, consts):
    kind, payload = p.attrs['defaultvalue']
    vt = param_vt(p.type)
    where = p.where
    vk = value_kind(p.type)
    if kind == 'str':
        if vt not in ('VT_BSTR', 'VT_VARIANT'):
            fail(where, f"string default for non-string parameter {p.name}")
        return ('VT_BSTR', 0, 0.0, payload)
    v = evaluate(payload, consts, allow_float=True)
    if vk in ('iface', 'unk', 'disp'):
        if v != 0:
            fail(where, f"interface parameter {p.name} can only default to NULL")
        return (vt, 0, 0.0, None)
    if vt == 'VT_VARIANT':
        if isinstance(v, float):
            return ('VT_R8', 0, v, None)
        return ('VT_I4', to_int32(v, where, "default"), 0.0, None)
    if vt == 'VT_BSTR':
        fail(where, f"BSTR parameter {p.name} needs a string default")
    if vt in ('VT_R4', 'VT_R8', 'VT_DATE'):
        return (vt, 0, float(v), None)
    if vt == 'VT_CY':
        return (vt, int(round(v * 10000)), 0.0, None)
    if vt == 'VT_DECIMAL':
        fail(where, "DECIMAL defaults are not supported")
    if isinstance(v, float):
        fail(where, f"integer default expected for {p.name}")
    lo, hi = INT_RANGES[vt]
    if not lo <= v <= hi:
        fail(where, f"default {v} out of range for {p.name}")
    return (vt, v, 0.0, None)


# ---------------------------------------------------------------- output helpers


def cxx_string(s):
    if s is None:
        return "nullptr"
    out = ['L"']
    for ch in s:
        o = ord(ch)
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '?':
            out.append('\\?')  # no trigraphs
        elif 0x20 <= o < 0x7F:
            out.append(ch)
        elif o < 0x80:
            out.append('\\%03o' % o)
        elif o <= 0xFFFF:
            out.append('\\u%04X' % o)
        else:
            out.append('\\U%08X' % o)
    out.append('"')
    return "".join(out)


def cxx_name(name):
    return name + '_' if name in CXX_KEYWORDS else name


def cxx_type(tr):
    kind = value_kind(tr)
    if kind == 'opaque':
        return ('const ' if tr.const else '') + tr.base + '*' * tr.stars
    if kind in ('scalar', 'variant'):
        base = SCALARS[tr.base][0]
        return base + '*' * tr.stars
    if kind == 'enum':
        return tr.target.name + '*' * tr.stars
    if kind in ('unk', 'disp'):
        return tr.target.name + '*' * tr.stars
    return param_interface(tr).name + '*' * tr.stars


def guard_name(lib):
    return "TYPELIB_" + re.sub(r"[^A-Za-z0-9]", "_", lib.name).upper() + "_H"


def header_text(parser, source_name):
    lib = parser.library
    out = [f"// Generated by idlgen from {source_name}; do not edit.",
           f"#ifndef {guard_name(lib)}", f"#define {guard_name(lib)}", "",
           '#include "platform/types.h"', '#include "platform/typelib.h"']
    for imp in parser.import_parsers:
        out.append(f'#include "{imp.library.base}.h"')
    out.append("")
    out.append(f'inline constexpr GUID LIBID_{lib.name} = make_guid("{lib.uuid}");')
    declared = parser.outside + lib.types
    interfaces = [t for t in declared if isinstance(t, Interface)]
    enums = [t for t in declared if isinstance(t, Enum)]
    classes = [t for t in declared if isinstance(t, CoClass)]
    if interfaces:
        out.append("")
        for i in interfaces:
            out.append(f'PLATFORM_INTERFACE_IID({i.name}, "{i.uuid}");')
    for e in enums:
        out.append("")
        out.append(f"enum {e.name} : LONG {{")
        for name, value, _, _ in e.consts:
            out.append(f"    {name} = {value},")
        out.append("};")
    # bases before derived types
    done, ordered = set(), []

    def visit(i):
        if i.name in done or i.lib is not lib:
            return
        done.add(i.name)
        if i.base is not None:
            visit(i.base)
        ordered.append(i)
    for i in interfaces:
        visit(i)
    for i in ordered:
        out.append("")
        if i.help:
            out.append(f"// {i.help}")
        out.append(f"struct {i.name} : {i.base.name} {{")
        for m in i.methods:
            params = ", ".join(f"{cxx_type(p.type)} {cxx_name(p.name)}" for p in m.params)
            out.append(f"    STDMETHOD({m.cxx_name()})({params}) PURE;")
        out.append("")
        out.append("protected:")
        out.append(f"    ~{i.name}() = default;")
        out.append("};")
    if classes:
        out.append("")
        for c in classes:
            out.append(f'inline constexpr CLSID CLSID_{c.name} = make_guid("{c.uuid}");')
    out.append("")
    out.append(f"// The library's type information, announced to the platform when the module loads.")
    out.append(f"extern const TypeLibRecord {lib.name}_TypeLibRecord;")
    out.append("")
    out.append(f"#endif  // {guard_name(lib)}")
    return "\n".join(out) + "\n"


def record_types(lib):
    """The library's own types, then the ones declared outside any library that they use."""
    types = list(lib.types)
    seen = {id(t) for t in types}

    def pull(t):
        if t is not None and t.outside and id(t) not in seen:
            seen.add(id(t))
            types.append(t)
    i = 0
    while i < len(types):
        t = types[i]
        if isinstance(t, Interface):
            pull(t.base)
            for m in t.methods:
                for p in m.params:
                    target = p.type.target
                    pull(param_interface(p.type) if isinstance(target, CoClass) else target)
        elif isinstance(t, CoClass):
            for itf, _ in t.resolved_impls:
                pull(itf)
        i += 1
    return types


class SourceWriter:
    def __init__(self, lib):
        self.lib = lib
        self.types = record_types(lib)
        self.guid_names = {}
        self.guid_lines = []
        self.externals = []
        self.local_index = {id(t): n for n, t in enumerate(self.types)}

    def guid(self, text):
        if text not in self.guid_names:
            name = f"k_guid{len(self.guid_names)}"
            self.guid_names[text] = name
            self.guid_lines.append(f'constexpr GUID {name} = make_guid("{text}");')
        return "&" + self.guid_names[text]

    def href(self, t):
        if id(t) in self.local_index:
            return str(self.local_index[id(t)])
        key = (t.lib.uuid, t.lib.major, t.lib.minor, t.uuid or "00000000-0000-0000-0000-000000000000")
        if key not in self.externals:
            self.externals.append(key)
        return f"TYPELIB_HREF_EXTERNAL | {self.externals.index(key)}u"

    def text(self, source_name):
        lib = self.lib
        body = []
        for t in self.types:
            if isinstance(t, Interface):
                body.extend(self.interface(t))
            elif isinstance(t, Enum):
                body.extend(self.enum(t))
            else:
                body.extend(self.coclass(t))
        types = []
        for t in self.types:
            types.append(self.type_record(t))
        externals = [f"    {{{self.guid(l)}, {ma}, {mi}, {self.guid(g)}}}," for l, ma, mi, g in self.externals]
        libid = self.guid(lib.uuid)
        out = [f"// Generated by idlgen from {source_name}; do not edit.",
               f'#include "{lib.base}.h"', "", "namespace {", ""]
        out.extend(self.guid_lines)
        out.append("")
        out.extend(body)
        out.append("constexpr TypeLibTypeRecord k_types[] = {")
        out.extend(types)
        out.append("};")
        if externals:
            out.append("")
            out.append("constexpr TypeLibExternalRef k_externals[] = {")
            out.extend(externals)
            out.append("};")
        out.append("")
        out.append("}  // namespace")
        out.append("")
        out.append(f"extern const TypeLibRecord {lib.name}_TypeLibRecord = {{")
        out.append(f"    {cxx_string(lib.name)}, {libid}, {lib.major}, {lib.minor}, 0x{lib.lcid:X}u, "
                   f"{lib.flags}, {cxx_string(lib.help)},")
        out.append(f"    k_types, {len(self.types)}, {'k_externals' if externals else 'nullptr'}, "
                   f"{len(self.externals)},")
        out.append("};")
        out.append("")
        out.append("namespace {")
        out.append("struct Announcement {")
        out.append(f"    Announcement() {{ PlatformRegisterTypeLibRecords(&{lib.name}_TypeLibRecord); }}")
        out.append(f"    ~Announcement() {{ PlatformUnregisterTypeLibRecords(&{lib.name}_TypeLibRecord); }}")
        out.append("    Announcement(const Announcement&) = delete;")
        out.append("    Announcement& operator=(const Announcement&) = delete;")
        out.append("} const g_announcement;")
        out.append("}  // namespace")
        return "\n".join(out) + "\n"

    def flattened(self, t):
        funcs = []
        for owner in t.chain():
            if owner.builtin:
                continue
            funcs.extend(owner.methods)
        first_own = len(funcs) - len(t.methods)
        return funcs, first_own

    def interface(self, t):
        out = [f"// {t.name}"]
        funcs, first_own = self.flattened(t)
        slot_base = {}
        slots = 0
        for owner in t.chain():
            slot_base[owner.name] = slots
            slots += owner.builtin_slots if owner.builtin else len(owner.methods)
        recs = []
        for n, m in enumerate(funcs):
            prefix = f"{t.name}_{n}"
            if m.dispatchable:
                out.extend(self.thunk(t, m, prefix))
            if m.params:
                out.append(f"constexpr TypeLibParamRecord {prefix}_params[] = {{")
                for p in m.params:
                    out.append("    " + self.param_record(p) + ",")
                out.append("};")
            slot = slot_base[m.owner.name] + m.index
            flags = m.flags
            recs.append(f"    {{{cxx_string(m.name)}, {m.memid}, {m.kind}, 0x{flags:X}, {cxx_string(m.help)}, "
                        f"{prefix + '_params' if m.params else 'nullptr'}, {len(m.params)}, {slot}, VT_HRESULT, "
                        f"{prefix + '_call' if m.dispatchable else 'nullptr'}}},")
        if recs:
            out.append(f"constexpr TypeLibFuncRecord {t.name}_funcs[] = {{")
            out.extend(recs)
            out.append("};")
        out.append(f"IUnknown* {t.name}_unknown(void* self) {{ return static_cast<{t.name}*>(self); }}")
        out.append("")
        t.slot_count = slots
        t.first_own = first_own
        t.func_count = len(funcs)
        return out

    def thunk(self, t, m, prefix):
        pre, args, post = [], [], []
        for i, p in enumerate(m.params):
            kind = value_kind(p.type)
            if kind in ('scalar', 'variant', 'unk', 'disp'):
                ct = SCALARS[p.type.base][0] if kind in ('scalar', 'variant') else p.type.target.name + '*'
                if p.byref:
                    args.append(f"static_cast<{ct}*>(a[{i}])")
                else:
                    args.append(f"*static_cast<{ct}*>(a[{i}])")
            elif kind == 'enum':
                e = p.type.target.name
                if p.byref:
                    pre.append(f"    {e} t{i} = static_cast<{e}>(*static_cast<LONG*>(a[{i}]));")
                    args.append(f"&t{i}")
                    post.append(f"    *static_cast<LONG*>(a[{i}]) = static_cast<LONG>(t{i});")
                else:
                    args.append(f"static_cast<{e}>(*static_cast<LONG*>(a[{i}]))")
            else:
                itf = param_interface(p.type)
                slot = 'IDispatch' if itf.is_dispatch() else 'IUnknown'
                if p.byref and p.attrs.get('in'):
                    # [in, out]: the method sees the caller's object as the declared interface; when
                    # it puts another one in its place, that one replaces the caller's.
                    pre.append(f"    {slot}** s{i} = static_cast<{slot}**>(a[{i}]);")
                    pre.append(f"    {itf.name}* t{i} = nullptr;")
                    pre.append(f"    if (*s{i}) (*s{i})->QueryInterface(uuidof<{itf.name}>(), "
                               f"reinterpret_cast<void**>(&t{i}));")
                    pre.append(f"    {itf.name}* const in{i} = t{i};")
                    args.append(f"&t{i}")
                    post.append(f"    if (t{i} == in{i}) {{")
                    post.append(f"        if (t{i}) t{i}->Release();")
                    post.append(f"    }} else {{")
                    post.append(f"        if (*s{i}) (*s{i})->Release();")
                    post.append(f"        *s{i} = t{i};")
                    post.append(f"    }}")
                elif p.byref:
                    pre.append(f"    {itf.name}* t{i} = nullptr;")
                    args.append(f"&t{i}")
                    post.append(f"    *static_cast<{slot}**>(a[{i}]) = t{i};")
                else:
                    args.append(f"static_cast<{itf.name}*>(a[{i}])")
        signature = f"HRESULT {prefix}_call(void* self, void* const*{' a' if m.params else ''})"
        call = f"static_cast<{t.name}*>(self)->{m.cxx_name()}({', '.join(args)})"
        if not post:
            return [f"{signature} {{", *pre, f"    return {call};", "}"]
        return [f"{signature} {{", *pre, f"    const HRESULT hr = {call};", *post, "    return hr;", "}"]

    def param_record(self, p):
        a = p.attrs
        flags = []
        for key, flag in (('in', 'PARAMFLAG_FIN'), ('out', 'PARAMFLAG_FOUT'), ('retval', 'PARAMFLAG_FRETVAL'),
                          ('optional', 'PARAMFLAG_FOPT')):
            if a.get(key):
                flags.append(flag)
        if 'defaultvalue' in a:
            flags.append('PARAMFLAG_FHASDEFAULT')
        kind = value_kind(p.type)
        href, iid = "TYPELIB_NOREF", "nullptr"
        if kind == 'opaque':
            return (f"{{{cxx_string(p.name)}, {param_vt(p.type)}, 0, {' | '.join(flags) or '0'}, "
                    f"TYPELIB_NOREF, nullptr, {{VT_EMPTY, 0, 0.0, nullptr}}}}")
        if kind == 'enum' or kind == 'iface':
            href = self.href(p.type.target)
        if kind == 'iface':
            iid = self.guid(param_interface(p.type).uuid)
        if 'defaultvalue' in a:
            vt, i, d, s = p.default
            dv = f"{{{vt}, {i}LL, {d!r}, {cxx_string(s)}}}"
        else:
            dv = "{VT_EMPTY, 0, 0.0, nullptr}"
        return (f"{{{cxx_string(p.name)}, {param_vt(p.type)}, {p.byref}, {' | '.join(flags) or '0'}, "
                f"{href}, {iid}, {dv}}}")

    def enum(self, e):
        out = []
        if e.consts:
            out.append(f"constexpr TypeLibConstRecord {e.name}_consts[] = {{")
            for name, value, help_, _ in e.consts:
                out.append(f"    {{{cxx_string(name)}, {value}, {cxx_string(help_)}}},")
            out.append("};")
            out.append("")
        return out

    def coclass(self, c):
        out = []
        if c.resolved_impls:
            out.append(f"constexpr TypeLibImplRecord {c.name}_impls[] = {{")
            for i, attrs in c.resolved_impls:
                flags = 0
                for key, bit in (('default', 1), ('source', 2), ('restricted', 4), ('defaultvtable', 8)):
                    if key in attrs:
                        flags |= bit
                out.append(f"    {{{self.href(i)}, {flags}}},")
            out.append("};")
            out.append("")
        return out

    def type_record(self, t):
        if isinstance(t, Interface):
            flags = 0
            if 'dual' in t.attrs:
                flags |= 0x40 | 0x100
            if 'oleautomation' in t.attrs:
                flags |= 0x100
            if 'hidden' in t.attrs:
                flags |= 0x10
            if 'nonextensible' in t.attrs:
                flags |= 0x80
            if 'restricted' in t.attrs:
                flags |= 0x200
            if t.is_dispatch():
                flags |= 0x1000
            funcs = f"{t.name}_funcs" if t.func_count else "nullptr"
            return (f"    {{TKIND_INTERFACE, {cxx_string(t.name)}, {self.guid(t.uuid)}, 0x{flags:X}, "
                    f"{cxx_string(t.help)}, {self.href(t.base)}, {funcs}, {t.func_count}, {t.first_own}, "
                    f"{t.slot_count}, {t.name}_unknown, nullptr, 0, nullptr, 0}},")
        if isinstance(t, Enum):
            guid = self.guid(t.uuid) if t.uuid else "&GUID_NULL"
            consts = f"{t.name}_consts" if t.consts else "nullptr"
            return (f"    {{TKIND_ENUM, {cxx_string(t.name)}, {guid}, 0x{t.flags:X}, {cxx_string(t.help)}, "
                    f"TYPELIB_NOREF, nullptr, 0, 0, 0, nullptr, {consts}, {len(t.consts)}, nullptr, 0}},")
        flags = 0
        for key, bit in (('appobject', 0x1), ('licensed', 0x4), ('hidden', 0x10), ('control', 0x20),
                         ('restricted', 0x200), ('aggregatable', 0x400)):
            if key in t.attrs:
                flags |= bit
        if 'noncreatable' not in t.attrs:
            flags |= 0x2
        impls = f"{t.name}_impls" if t.resolved_impls else "nullptr"
        return (f"    {{TKIND_COCLASS, {cxx_string(t.name)}, {self.guid(t.uuid)}, 0x{flags:X}, "
                f"{cxx_string(t.help)}, TYPELIB_NOREF, nullptr, 0, 0, 0, nullptr, nullptr, 0, {impls}, "
                f"{len(t.resolved_impls)}}},")


# ---------------------------------------------------------------- module tables


def macro_prefix(lib):
    return re.sub(r"[^A-Za-z0-9]", "_", lib.base).upper()


def narrow_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('?', '\\?') + '"'


def continued(lines):
    """Lines of a macro body: every line but the last ends in a backslash."""
    return [line + " \\" for line in lines[:-1]] + lines[-1:]


def enum_tags(e):
    """The default value, default tag and (value, tag) pairs of the tag map of enum e."""
    prefix = e.tag_prefix
    if prefix is None:
        if not (e.name.startswith('Vo') and e.name.endswith('Enum') and len(e.name) > 6):
            fail(e.where, f"enum {e.name}: its name gives no tag prefix; give it a tagprefix")
        prefix = 'vo' + e.name[2:-4]
    pairs, tags = {}, {}
    for name, value, _, where in e.consts:
        kind, text, _ = e.const_tags.get(name, (None, None, None))
        if kind == 'notag':
            continue
        if kind is None:
            if not name.startswith(prefix) or len(name) == len(prefix):
                fail(where, f"constant {name} does not begin with the tag prefix {prefix} of {e.name}: "
                            f"give it a tag or notag, or the enum a tagprefix")
            text = name[len(prefix):]
        if value in pairs:
            fail(where, f"constants {pairs[value][1]} and {name} of {e.name} both tag the value {value}; "
                        f"mark one notag")
        if text in tags:
            fail(where, f"tag {text!r} of {name} is also that of {tags[text]}")
        pairs[value] = (text, name)
        tags[text] = name
    default_value, default_tag = -1, None
    if e.tag_default:
        name, where = e.tag_default
        const = next((c for c in e.consts if c[0] == name), None)
        if const is None:
            fail(where, f"tagdefault: {name} is no constant of {e.name}")
        if pairs.get(const[1], (None, None))[1] != name:
            fail(where, f"tagdefault: constant {name} has no tag")
        default_value, default_tag = const[1], pairs[const[1]][0]
    return default_value, default_tag, sorted((v, t) for v, (t, _) in pairs.items())


class ModuleTables:
    """What the module frame and the framework take from the description: the object map in row
    order, the browser compatibility list, the described-only coclasses (all from the coclasses of
    the main library) and the enum tag maps (from the tagmaps blocks of every file)."""

    def __init__(self, prog, parser):
        lib = parser.library
        self.lib = lib
        classes = [t for t in lib.types if isinstance(t, CoClass)]
        rows = {}
        for c in classes:
            if not c.objectmap and not c.described_only:
                fail(c.where, f"coclass {c.name} has neither objectmap nor describedonly")
            if c.objectmap:
                row, _, where = c.objectmap
                if row in rows:
                    fail(where, f"object map row {row} of {c.name} is also that of {rows[row].name}")
                rows[row] = c
        for n in range(1, len(rows) + 1):
            if n not in rows:
                fail(lib.where, f"object map row {n} is missing: the rows run from 1 to {len(rows)}")
        self.rows = [rows[n] for n in range(1, len(rows) + 1)]
        self.described = [c for c in classes if c.described_only]
        self.compat = self.compatibility(lib, classes)
        self.tagmaps = self.tag_maps(prog)

    @staticmethod
    def compatibility(lib, classes):
        """(CLSID, coclass or None): the listed coclasses in name order, letters compared without
        regard to case; then each compatibilityafter class and compatibilityclsid CLSID right
        after its coclass (several after one coclass keep the order of their declarations)."""
        by_name = {c.name: c for c in classes}
        listed = [c for c in classes if not c.no_compat]
        placed = [(c.uuid, c.name) for c in sorted((c for c in listed if not c.compat_after),
                                                 key=lambda c: c.name.lower())]
        pending = [(c.uuid, c.name, c.compat_after[0], c.compat_after[1]) for c in listed if c.compat_after]
        by_clsid = {c.uuid: c for c in classes}
        for guid, after, where in lib.compat_extra:
            if guid in by_clsid:
                fail(where, f"compatibilityclsid {guid} is the CLSID of coclass {by_clsid[guid].name}")
            pending.append((guid, None, after, where))
        for c in classes:
            if c.no_compat and c.compat_after:
                fail(c.compat_after[1], f"coclass {c.name} has both nocompatibility and compatibilityafter")
        for _, name, after, where in pending:
            if after not in by_name:
                fail(where, f"{after}, which {name or 'the CLSID'} follows in the compatibility list, is no coclass")
            if by_name[after].no_compat:
                fail(where, f"{after}, which {name or 'the CLSID'} follows, is not in the compatibility list")
        last_after = {}  # coclass -> CLSID of the last entry placed after it
        while pending:
            progress = False
            for item in list(pending):
                guid, name, after, _ = item
                anchor = last_after.get(after) or next((g for g, n in placed if n == after), None)
                if anchor is None:
                    continue
                at = next(i for i, (g, _) in enumerate(placed) if g == anchor)
                placed.insert(at + 1, (guid, name))
                last_after[after] = guid
                pending.remove(item)
                progress = True
            if not progress:
                fail(pending[0][3], "the compatibilityafter classes " +
                     ", ".join(p[1] for p in pending if p[1]) + " follow each other round")
        seen = set()
        for guid, name in placed:
            if guid in seen:
                fail(lib.where, f"CLSID {guid} stands twice in the compatibility list")
            seen.add(guid)
        return placed

    @staticmethod
    def tag_maps(prog):
        """(map class, enum or None, default value, default tag, pairs) in the order of the blocks."""
        maps, seen, mapped = [], {}, set()
        for p in prog.order:
            for name, ename, where in p.tagmaps:
                if name in seen:
                    fail(where, f"tag map {name} is listed twice")
                seen[name] = where
                if ename is None:
                    maps.append((name, None, -1, None, []))
                    continue
                e = prog.types.get(ename)
                if not isinstance(e, Enum):
                    fail(where, f"{ename}, the enum of tag map {name}, is no enum")
                mapped.add(id(e))
                maps.append((name, e) + enum_tags(e))
        for p in prog.order:
            for t in p.outside + p.library.types:
                if isinstance(t, Enum) and id(t) not in mapped and (t.tag_prefix or t.tag_default or t.const_tags):
                    fail(t.where, f"enum {t.name} has tag attributes but no tag map")
        return maps

    def classes_text(self, source_name):
        p = macro_prefix(self.lib)
        out = [f"// Generated by idlgen from {source_name}; do not edit.",
               "// The classes of the module: its object map, its browser compatibility list and the coclasses",
               "// that the type library only describes.",
               "#pragma once", "",
               "// X(coclass, CLSID, registry script, help string), in the order of the object map.",
               f"#define {p}_CLASS_TABLE(X)"]
        rows = []
        for c in self.rows:
            help_ = c.registry_help if c.registry_help is not None else c.name + " Class"
            rows.append(f'    X({c.name}, "{c.uuid}", {c.objectmap[1]}, {narrow_string(help_)})')
        out[-1:] = continued(out[-1:] + rows)
        out += ["", "// X(CLSID text, coclass or nullptr for a CLSID of no class), in the order in which",
                "// registration and unregistration walk them.", f"#define {p}_COMPATIBILITY_LIST(X)"]
        entries = [f'    X(L"{g}", {narrow_string(n) if n else "nullptr"})' for g, n in self.compat]
        out[-1:] = continued(out[-1:] + entries)
        out += ["", "// X(coclass, CLSID) of the coclasses that the module does not implement.",
                f"#define {p}_DESCRIBED_ONLY_CLASSES(X)"]
        out[-1:] = continued(out[-1:] + [f'    X({c.name}, "{c.uuid}")' for c in self.described])
        return "\n".join(out) + "\n"

    def tagmaps_text(self, source_name):
        p = macro_prefix(self.lib)
        out = [f"// Generated by idlgen from {source_name}; do not edit.",
               "// The enum tag maps of the tagmaps blocks, in the order in which the module builds them.",
               "#pragma once", "",
               "// X(map class, default value, default tag).",
               f"#define {p}_XML_TAG_MAPS(X)"]
        out[-1:] = continued(out[-1:] + [f"    X({name}, {dv}, {cxx_string(dt)})"
                                        for name, _, dv, dt, _ in self.tagmaps])
        out += ["", "// The pairs of each map, in ascending value order: P(value, tag)."]
        for name, e, _, _, pairs in self.tagmaps:
            out.append("")
            out.append(f"// {name}: " + (f"{e.name}." if e else "no enum described; built empty."))
            out.extend(continued([f"#define {p}_XML_TAG_PAIRS_{name}(P)"] +
                                 [f"    P({v}, {cxx_string(t)})" for v, t in pairs]))
        return "\n".join(out) + "\n"


def write(path, text, always):
    if not always and os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description="type-library compiler")
    ap.add_argument("input")
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("-I", dest="include", action="append", default=[])
    ap.add_argument("--depfile")
    ap.add_argument("--tables", action="store_true",
                    help="also write <base>_classes.h and <base>_tagmaps.h for the module")
    args = ap.parse_args(argv)
    try:
        prog = Program(args.include)
        main_parser = prog.load(args.input)
        prog.resolve()
        os.makedirs(args.out_dir, exist_ok=True)
        lib = main_parser.library
        header = os.path.join(args.out_dir, lib.base + ".h")
        source = os.path.join(args.out_dir, lib.base + "_tlb.cpp")
        for p in prog.order:
            if p is main_parser:
                continue
            write(os.path.join(args.out_dir, p.library.base + ".h"),
                  header_text(p, os.path.basename(p.filename)), always=False)
        name = os.path.basename(args.input)
        outputs = [header]
        tables = ModuleTables(prog, main_parser) if args.tables else None
        write(header, header_text(main_parser, name), always=True)
        write(source, SourceWriter(lib).text(name), always=True)
        if tables:
            for suffix, text in (("_classes.h", tables.classes_text(name)), ("_tagmaps.h", tables.tagmaps_text(name))):
                path = os.path.join(args.out_dir, lib.base + suffix)
                write(path, text, always=True)
                outputs.append(path)
        if args.depfile:
            deps = " ".join(p.filename.replace(" ", "\\ ") for p in prog.order)
            targets = " ".join(os.path.abspath(o).replace(' ', chr(92) + ' ') for o in outputs)
            write(args.depfile, f"{targets}: {deps}\n", always=True)
    except IdlError as e:
        print(e, file=sys.stderr)
        return 1
    except OSError as e:
        print(f"idlgen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
