// The reader's view of XML text: it checks a whole text for what the platform's XML DOM refuses,
// then hands out its tokens in place, so that the reader walks the caller's text without a tree
// and without a copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sax {

class Scanner {
public:
    // text must stay alive and unchanged while the scanner is used; a leading byte order mark
    // is no part of the document.
    Scanner(const wchar_t* text, size_t size, LONG maxDepth);

    // Whether the text is a document that the XML DOM accepts: well-formed, one root, no
    // document type declaration, no entity but the predefined ones, characters XML allows,
    // no duplicate attribute and no nesting deeper than maxDepth.
    bool Check();
    // Where a checked text nests objects too deep (kNone when it does not): an element that
    // refers to an object read before ("ref") stands for that object with all it holds, as a
    // save writes it out again, and an object ("type") spans kObjectLevels below it, so that a
    // text of few levels cannot describe a graph deeper than a text may be.
    size_t TooDeepObject() const { return tooDeep_; }
    // Its members one level down, and the members of what a member creates on first use (a
    // document's identifier bag, made by a comparison) one more: what a save may write.
    static constexpr LONG kObjectLevels = 2;

    // ---- tokens of a checked text

    static constexpr size_t kNone = ~size_t(0);

    struct Attribute {
        std::wstring_view name;
        std::wstring_view raw;  // between the quotes, references not yet replaced
    };
    struct Token {
        enum Type { Start, End, Text, CData, Other, Done } type = Done;
        std::wstring_view name;  // Start, End
        std::wstring_view text;  // Text: raw; CData: the section's content
        bool empty = false;      // Start: <name/>
        size_t next = 0;         // where the token after this one starts
    };

    // The characters of the text.
    size_t Size() const { return n_; }
    // Where the root element's start tag is.
    size_t RootStart() const { return root_; }
    // The token at pos; a start tag's attributes go to attributes (cleared first) when asked.
    Token Read(size_t pos, std::vector<Attribute>* attributes) const;
    // Where an element ends (after its end tag), given where its content starts.
    size_t Skip(size_t content, bool empty) const;
    // Whether an end tag starts at pos.
    // The line and column (from 1) of pos, for messages.
    void LineColumn(size_t pos, LONG* line, LONG* column) const;
    bool EndTagAt(size_t pos) const { return pos + 1 < n_ && t_[pos] == L'<' && t_[pos + 1] == L'/'; }

    // ---- values

    // The value of an attribute: references replaced, white space as spaces, line ends as one.
    // The view is raw itself when that needs no change, else points into scratch.
    static std::wstring_view AttributeValue(std::wstring_view raw, std::wstring& scratch);
    // Appends text as the DOM reads it: line ends as "\n", references replaced, a UTF-16 pair
    // as one character.
    static void AppendText(std::wstring& out, std::wstring_view raw);
    // Appends a CDATA section's content (line ends as "\n", pairs as one character).
    static void AppendCData(std::wstring& out, std::wstring_view raw);
    // Appends a name, a UTF-16 pair as one character.
    static void AppendName(std::wstring& out, std::wstring_view raw);
    static bool IsWhiteSpaceOnly(std::wstring_view raw);
    // Whether text reads as it stands (AppendText would append it unchanged).
    static bool IsPlainText(std::wstring_view raw);

private:

    // Where the marker abc (ab) found from from on ends; kNone when there is none.
    size_t Find(size_t from, wchar_t a, wchar_t b, wchar_t c) const;
    size_t FindPair(size_t from, wchar_t a, wchar_t b) const;
    size_t NameEnd(size_t pos) const;
    // The end of a start tag's name in a checked text, where white space, ">" or "/" follows it.
    size_t CheckedNameEnd(size_t pos) const;
    size_t SkipSpace(size_t pos) const;
    // pos at the first character after the tag's name; answers the position after the tag, 0
    // for a malformed one. A declaration ends with "?>", a start tag with ">" or "/>".
    size_t Attributes(size_t pos, bool declaration, bool* empty, std::vector<Attribute>* attributes) const;
    bool CheckReferences(std::wstring_view raw) const;
    bool CheckCharacters() const;

    const wchar_t* t_;
    size_t n_;
    LONG maxDepth_;
    size_t root_ = 0;
    size_t tooDeep_ = kNone;
    bool checked_ = false;  // Check passed: tokens are read without looking at what it saw
};

}  // namespace sax
