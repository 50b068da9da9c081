// Every document of the end-to-end tests saves along both paths as the text kept in
// tests/endtoend/saved, so a change inside the model cannot alter a stored file unnoticed.
// TABULON_WRITE_SAVED_TEXTS=1 writes the files anew (only for a change that means to alter them).
#include <cstdlib>

#include "endtoend_support.h"

namespace endtoend {
namespace {

class SavedTexts : public EndToEndTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(SavedTexts, BothPathsSaveTheKeptText) {
    const bool write = std::getenv("TABULON_WRITE_SAVED_TEXTS") != nullptr;
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> document = Build(GetParam());
        ASSERT_TRUE(document);
        const std::wstring text = Save(path, document);
        const std::string file = std::string(TABULON_SAVED_TEXTS) + "/" + GetParam().name + "." +
                                 (path == Path::Dom ? "dom" : "sax") + ".xml";
        if (write) {
            ASSERT_TRUE(WriteTextFile(file, text)) << file;
        }
        std::wstring kept;
        ASSERT_TRUE(ReadTextFile(file, &kept)) << file;
        EXPECT_SAME_TEXT(text, kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, SavedTexts, ::testing::ValuesIn(kDocuments), CaseName);

}  // namespace
}  // namespace endtoend
