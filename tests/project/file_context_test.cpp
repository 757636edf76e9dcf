#include "project/file_context.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(FileContext, PassesSuccessAndNamesThePathOnFailure) {
    const std::filesystem::path path = "docs/a b.docx";
    EXPECT_EQ(path_read_context(std::string("bytes\0kept", 10), path), std::string("bytes\0kept", 10));
    EXPECT_EQ(path_read_context(fail("No such file or directory"), path).error().messages,
              (std::vector<std::string>{"cannot read docs/a b.docx", "No such file or directory"}));

    EXPECT_TRUE(write_context(Status{}, path));
    EXPECT_EQ(write_context(fail("Permission denied"), path).error().messages,
              (std::vector<std::string>{"cannot write docs/a b.docx", "Permission denied"}));

    EXPECT_EQ(writing_context(std::nullopt, path), std::nullopt);
    Error cause = Error("No space left on device").context("cannot write x.pdf");
    EXPECT_EQ(writing_context(cause, "out/x.pdf")->messages,
              (std::vector<std::string>{"writing out/x.pdf", "cannot write x.pdf", "No space left on device"}));
}

TEST(FileContext, PathsThatAreNotUtf8AreShownLossily) {
    EXPECT_EQ(display_path("caf\xC3\xA9/r\xE9sum\xE9.docx"), "caf\xC3\xA9/r\xEF\xBF\xBDsum\xEF\xBF\xBD.docx");
    EXPECT_EQ(path_read_context(fail("Is a directory"), "\xFF").error().message(), "cannot read \xEF\xBF\xBD");
    // Overlong forms and surrogates are not UTF-8 either.
    std::string five_replacements;
    for (int i = 0; i < 5; ++i) five_replacements += "\xEF\xBF\xBD";
    EXPECT_EQ(display_path("\xC0\xAF\xED\xA0\x80"), five_replacements);
}

}  // namespace
}  // namespace vantorel
