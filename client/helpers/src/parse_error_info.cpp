/*
 * Reads the parse error of a document and passes it on as a structure, as the thread's error
 * information and as a failure code.
 */
#include "parse_error_info.h"

#include <string>

#include "atl/atl.h"
#include "platform/errorinfo.h"

namespace tabulon_client {

HRESULT ReportParseError(IXMLDOMDocument* document, XmlParseFailure* failure) {
    ATL::CComPtr<IXMLDOMParseError> error;
    LONG code = 0, line = 0, column = 0;
    ATL::CComBSTR reason;
    if (document && SUCCEEDED(document->get_parseError(&error)) && error) {
        error->get_errorCode(&code);
        error->get_line(&line);
        error->get_linepos(&column);
        error->get_reason(&reason);
    }
    // Filled even when the document gives no parse error; line and column are then 0.
    if (failure) {
        failure->line = line;
        failure->column = column;
        failure->reason = Narrow(reason);
    }
    std::wstring description = L"line " + std::to_wstring(line) + L", column " + std::to_wstring(column) + L": " +
                               (reason.Length() ? static_cast<const wchar_t*>(reason) : L"malformed XML");
    ATL::CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        create->SetDescription(description.data());
        create->SetSource(const_cast<LPOLESTR>(L"xmldom"));
        ATL::CComQIPtr<IErrorInfo> info(create);
        if (info) SetErrorInfo(0, info);
    }
    // A parse error with code 0 or above would read as success, so it becomes E_FAIL: the answer
    // is a failure in each case.
    return code < 0 ? HRESULT(code) : E_FAIL;
}

}  // namespace tabulon_client
