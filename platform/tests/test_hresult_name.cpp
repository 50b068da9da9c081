/*
 * Checks how an HRESULT becomes readable text: PlatformHresultName gives the constant's name or
 * null, and DescribeHresult joins the hexadecimal code, the name if there is one, and a message
 * after a colon. One table puts both functions to the same codes, and a second test replaces the
 * message with the caller's own.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/hresult_name.h"
#include "platform/xmldom.h"

TEST(HresultName, NamesTheCodesAPersonMeets) {
    struct Case {
        HRESULT hr;
        const char* name;  // NULL: unknown
        std::string described;
    };
    // HRESULT_FROM_WIN32 puts the Win32 code in the low 16 bits under 0x80070000:
    // ERROR_MOD_NOT_FOUND is 126, or 0x7E, which gives 0x8007007E.
    const Case cases[] = {
        {S_OK, "S_OK", "0x00000000 S_OK"},
        // A success has no message: the Win32 text of code 1 would mislead.
        {S_FALSE, "S_FALSE", "0x00000001 S_FALSE"},
        {E_POINTER, "E_POINTER", "0x80004003 E_POINTER: The pointer is not valid."},
        {DISP_E_BADINDEX, "DISP_E_BADINDEX", "0x8002000B DISP_E_BADINDEX: The index is out of range."},
        {TYPE_E_REGISTRYACCESS, "TYPE_E_REGISTRYACCESS",
         "0x8002801C TYPE_E_REGISTRYACCESS: The registry could not be accessed."},
        {E_ACCESSDENIED, "E_ACCESSDENIED", "0x80070005 E_ACCESSDENIED: Access was denied."},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)",
         "0x8007007E HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND): The module could not be found."},
        // Named, but without a text in the message table.
        {XML_E_UNCLOSED_ELEMENT, "XML_E_UNCLOSED_ELEMENT", "0x80040E09 XML_E_UNCLOSED_ELEMENT"},
        {SELFREG_E_CLASS, "SELFREG_E_CLASS", "0x80040201 SELFREG_E_CLASS"},
        // Neither name nor text.
        {HRESULT(0x80041234), nullptr, "0x80041234"},
        {HRESULT(2), nullptr, "0x00000002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.described);
        if (c.name) {
            ASSERT_NE(PlatformHresultName(c.hr), nullptr);
            // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(PlatformHresultName(c.hr), c.name);
        } else {
            EXPECT_EQ(PlatformHresultName(c.hr), nullptr);
        }
        EXPECT_EQ(DescribeHresult(c.hr), c.described);
    }
}

TEST(HresultName, ADetailTakesThePlaceOfTheSystemMessage) {
    EXPECT_EQ(DescribeHresult(XML_E_UNCLOSED_ELEMENT, "line 1, column 34: The text ends."),
              "0x80040E09 XML_E_UNCLOSED_ELEMENT: line 1, column 34: The text ends.");
    // Here the detail replaces a system message, while the codes before and after it have none of
    // their own to replace.
    EXPECT_EQ(DescribeHresult(E_POINTER, "no document"), "0x80004003 E_POINTER: no document");
    EXPECT_EQ(DescribeHresult(S_FALSE, "not found"), "0x00000001 S_FALSE: not found");
}
