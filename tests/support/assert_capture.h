// Collects the assertions raised while it lives.
#pragma once

#include <string>
#include <vector>

#include "norlib500/sassert.h"

// Puts its own hook in place of NorLib500's assert hook and restores the previous one at the end,
// so nested captures must end in reverse order. Hook and readers share one static list, which each
// new capture empties and which stays readable after the capture is gone.
class AssertCapture {
public:
    struct Raised {
        std::string file;
        int line;
        std::string expression;
    };

    AssertCapture() : m_previous(NorLib500::SetAssertHook(&AssertCapture::hook)) { raised().clear(); }
    ~AssertCapture() { NorLib500::SetAssertHook(m_previous); }
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    static std::vector<Raised>& raised() {
        static std::vector<Raised> list;
        return list;
    }
    // The expression texts raised so far, in order.
    static std::vector<std::string> expressions() {
        std::vector<std::string> out;
        for (const auto& r : raised()) out.push_back(r.expression);
        return out;
    }

private:
    static void hook(const char* file, int line, const char* expression) {
        // A null file or expression is stored as an empty string.
        raised().push_back({file ? file : "", line, expression ? expression : ""});
    }
    NorLib500::AssertHook m_previous;
};
