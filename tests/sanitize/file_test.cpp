// The file-level entry: output naming, the overwrite refusal, writing, and
// the report's JSON form.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "helpers.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::make_package;

// Runs sanitize_file on real files and checks what it returns, what it writes and what it leaves
// alone. Before each fixture test a fresh folder receives offer.docx, built from the default test
// package, and its bytes are kept in original_ so that a test can prove the input unchanged; the
// folder is deleted afterwards. The plain tests after the fixture touch no files and cover the
// output path and the JSON text of the report.
class SanitizeFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("vantorel-sanitize-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could have the same name;
        // stale files in it would upset the count of directory entries.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        auto bytes = package_bytes(make_package({}));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // input.
        ASSERT_TRUE(bytes);
        input_ = folder_ / "offer.docx";
        ASSERT_TRUE(write_file(input_, *bytes));
        original_ = *bytes;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A failed read gives an empty string, so a vanished input shows up as a mismatch with
    // original_.
    std::string input_bytes() const { return read_file(input_).value_or(""); }

    fs::path folder_, input_;
    std::string original_;
};

TEST_F(SanitizeFile, WritesTheCheckedCopy) {
    const fs::path output = folder_ / "copy.docx";
    auto report = sanitize_file(input_, output, {});
    ASSERT_TRUE(report) << report.error().to_string();
    // The default package has nothing to remove, so the report must equal a freshly constructed
    // one.
    EXPECT_EQ(*report, SanitizeReport{});
    auto written = open_package(output);
    ASSERT_TRUE(written);
    // The input had no [Content_Types].xml; the copy is given one, first.
    ASSERT_FALSE(written->parts.empty());
    EXPECT_EQ(written->parts.front().name, "[Content_Types].xml");
    // The added parts are taken out again so that the rest can be compared with the source package
    // as a whole.
    written->parts.erase(written->parts.begin());
    // Nor relationships; the copy is given them, to its document.
    const auto relationships = std::find_if(written->parts.begin(), written->parts.end(),
                                            [](const Part& part) { return part.name == "_rels/.rels"; });
    ASSERT_NE(relationships, written->parts.end());
    EXPECT_NE(relationships->data.find("Target=\"/word/document.xml\""), std::string::npos);
    written->parts.erase(relationships);
    EXPECT_EQ(*written, make_package({}));
    EXPECT_EQ(input_bytes(), original_);
    // Only the copy is left in the folder: the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(SanitizeFile, NeverOverwritesTheInput) {
    const fs::path cwd = fs::current_path();
    // The relative outputs below only name the input while its folder is the working directory.
    fs::current_path(folder_);
    // A hard link is a second name for the same file, with no path to follow back, so comparing
    // path text alone would miss it.
    fs::create_hard_link(input_, folder_ / "linked.docx");
    fs::create_symlink(input_, folder_ / "symlinked.docx");
    const fs::path outputs[] = {
        input_,
        "offer.docx",
        "./sub/../offer.docx",
        folder_.string() + "//offer.docx",
        "linked.docx",
        folder_ / "symlinked.docx",
    };
    // The system looks up sub before it applies the "..", so the folder has to exist for
    // "./sub/../offer.docx" to reach the input.
    fs::create_directories(folder_ / "sub");
    for (const fs::path& output : outputs) {
        SCOPED_TRACE(output.string());
        auto report = sanitize_file(input_, output, {});
        ASSERT_FALSE(report);
        EXPECT_EQ(report.error().to_string(),
                  "the output " + output.string() + " would overwrite the input document; choose another output path");
    }
    // Both given as the same missing path: refused as given.
    auto missing = sanitize_file("sub/missing.docx", "sub//missing.docx", {});
    EXPECT_EQ(missing.error().to_string(),
              "the output sub//missing.docx would overwrite the input document; choose another output path");
    // Leaves the folder before TearDown deletes it, and gives later tests in this process their
    // old working directory back.
    fs::current_path(cwd);
    EXPECT_EQ(input_bytes(), original_);
}

TEST_F(SanitizeFile, Failures) {
    auto unreadable = sanitize_file(folder_ / "none.docx", folder_ / "out.docx", {});
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message(), "cannot read " + (folder_ / "none.docx").string());

    // An author of one space counts as empty. The error holds two messages, the file being
    // processed first and then the cause.
    auto blank = sanitize_file(input_, folder_ / "out.docx", {.author = " "});
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().messages, (std::vector<std::string>{"cannot sanitize " + input_.string(),
                                                                "the replacement author name may not be empty"}));

    // The missing parent folder is not created for the caller; the write fails and names the
    // output path.
    const fs::path nowhere = folder_ / "no-such-folder" / "out.docx";
    auto unwritable = sanitize_file(input_, nowhere, {});
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error().message(), "cannot write " + nowhere.string());
    // The first two calls both aimed at out.docx, and a failed run must not leave an output there.
    EXPECT_FALSE(fs::exists(folder_ / "out.docx"));
}

TEST(SanitizedOutputPath, StemAndFolder) {
    // Only the last extension is dropped, so offer.final.docx keeps ".final". A name that is just
    // ".docx" has no extension by filesystem rules and stays whole as the stem. Without a file
    // name the stem becomes "document". The byte \xff is not valid UTF-8 and is replaced by
    // U+FFFD, whose encoding is \xef\xbf\xbd.
    const std::pair<fs::path, fs::path> cases[] = {
        {"/docs/contract.docx", "/docs/contract-sanitized.docx"},
        {"/docs/offer.final.docx", "/docs/offer.final-sanitized.docx"},
        {"/docs/.docx", "/docs/.docx-sanitized.docx"},
        {"notes", "notes-sanitized.docx"},
        {"/docs/", "/docs/document-sanitized.docx"},
        {"", "document-sanitized.docx"},
        {"/docs/bad\xff.docx", "/docs/bad\xef\xbf\xbd-sanitized.docx"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(sanitized_output_path(input), output) << input;
}

TEST(SanitizeReportJson, EveryKeyInOrder) {
    SanitizeReport report;
    // Compared as text because key order matters here. The order is not alphabetical, which is
    // what nlohmann's default object type would produce, so the function has to use a type that
    // keeps insertion order. An empty report still writes every key, with null for a template that
    // was not set.
    EXPECT_EQ(sanitize_report_json(report).dump(),
              "{\"authors_replaced\":[],\"tracked_changes\":0,\"tracked_changes_accepted\":false,\"comments\":0,"
              "\"comments_removed\":false,\"document_properties\":[],\"custom_properties\":[],"
              "\"document_variables\":[],\"custom_xml_parts\":0,\"attached_template\":null,\"revision_ids\":0,"
              "\"image_metadata\":[],\"image_file_names\":0,\"warnings\":[]}");
    report.authors_replaced = {"Ann"};
    report.tracked_changes = 2;
    report.tracked_changes_accepted = true;
    report.document_properties = {{"Author", "Ann"}};
    report.custom_properties = {{"Client", ""}};
    report.document_variables = {"V"};
    report.attached_template = "Normal.dotm";
    report.image_metadata = {"word/media/image1.png"};
    report.warnings = {"w"};
    // Fields left untouched, such as comments and revision_ids, keep their zero or false next to
    // the filled ones, and the template changes from null to a string.
    EXPECT_EQ(sanitize_report_json(report).dump(),
              "{\"authors_replaced\":[\"Ann\"],\"tracked_changes\":2,\"tracked_changes_accepted\":true,"
              "\"comments\":0,\"comments_removed\":false,\"document_properties\":[{\"name\":\"Author\",\"value\":"
              "\"Ann\"}],\"custom_properties\":[{\"name\":\"Client\",\"value\":\"\"}],\"document_variables\":[\"V\"],"
              "\"custom_xml_parts\":0,\"attached_template\":\"Normal.dotm\",\"revision_ids\":0,"
              "\"image_metadata\":[\"word/media/image1.png\"],\"image_file_names\":0,\"warnings\":[\"w\"]}");
}

TEST(RemovedPropertyJson, NameAndValueAlwaysPresent) {
    EXPECT_EQ(removed_property_json({"Last modified by", "Ann"}).dump(),
              R"({"name":"Last modified by","value":"Ann"})");
    // An empty value is written as "" and not left out, so a reader can rely on both keys.
    EXPECT_EQ(removed_property_json({"Client", ""}).dump(), R"({"name":"Client","value":""})");
}

}  // namespace
}  // namespace vantorel
