// The operations both front ends share: the earlier versions a project
// comparison names, and the guard that keeps each comparison's outputs off
// its inputs before anything is read.

#include "use_cases/compare_case/compare_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/docx.h"
#include "support/matter.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::p;

TEST(EarlierProjectVersions, TheOriginalThenEachNamedOneNewestFirst) {
    test::Matter matter;
    for (const char* name : {"v1.docx", "v2.docx", "v3.docx", "v4.docx"}) matter.add_version(name, p(name));
    const Project& project = matter.project();
    struct Case {
        const char* name;
        std::size_t original, revised;
        std::vector<std::string> names;
        std::vector<std::size_t> versions;  // empty: refused
        std::string error;
    };
    const Case cases[] = {
        {"none", 1, 3, {}, {1}, ""},
        {"older", 1, 3, {"1"}, {1, 0}, ""},
        {"base", 1, 3, {" BASE "}, {2, 1}, ""},
        {"repeats", 1, 3, {"2", "v2", "base", "base"}, {2, 1}, ""},
        {"the revised one", 1, 3, {"latest"}, {}, "is the version compared; name an earlier one"},
        {"no base", 1, 0, {"base"}, {}, "has no base version"},
        {"unknown", 1, 3, {"v9"}, {}, "v9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto versions = earlier_project_versions(project, 0, c.original, c.revised, c.names);
        if (c.versions.empty()) {
            ASSERT_FALSE(versions);
            EXPECT_NE(versions.error().to_string().find(c.error), std::string::npos) << versions.error().to_string();
        } else {
            ASSERT_TRUE(versions) << versions.error().to_string();
            EXPECT_EQ(*versions, c.versions);
        }
    }
}

TEST(OperationFiles, EachComparisonIsGuardedBeforeAnythingIsRead) {
    test::TempDir dir;
    // Not documents at all: the guard refuses before any of them is opened.
    const auto file = [&](const char* name) {
        std::ofstream(dir.path / name) << "not a package";
        return dir.path / name;
    };
    const fs::path original = file("a.docx"), revised = file("b.docx"), older = file("c.docx");
    const fs::path pdf = dir.path / "r.pdf";
    struct Case {
        const char* name;
        CompareDocumentsRequest request;
        std::string error;
    };
    const Case cases[] = {
        {"redline over the original",
         {.original = original, .revised = revised, .outputs = {original, std::nullopt}},
         "the output " + original.string() + " would overwrite the original document; choose another output path"},
        {"outputs over each other",
         {.original = original, .revised = revised, .outputs = {pdf, pdf}},
         "the PDF report and the redline cannot be the same file"},
        {"report over an earlier version",
         {.original = original,
          .revised = revised,
          .outputs = {std::nullopt, older},
          .earlier = {{original, std::nullopt}, {older, std::nullopt}}},
         "the PDF report " + older.string() + " would overwrite the earlier version " + older.string() +
             "; choose another path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run_comparison(c.request);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), c.error);
    }
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(operation_files(cases[2].request).size(), 2u);
}

// The one entry names the outputs the request leaves unnamed as it says,
// writes what it named, and tells its refusals by kind.
TEST(CompareDocuments, UnnamedOutputsGoWhereTheRequestSays) {
    test::TempDir dir;
    const fs::path original = dir.path / "lease v1.docx", revised = dir.path / "lease v2.docx";
    ASSERT_TRUE(save_package(test::docx(p("One two three.")), original));
    ASSERT_TRUE(save_package(test::docx(p("One two four.")), revised));
    struct Case {
        const char* name;
        UnnamedOutputs unnamed;
        std::optional<fs::path> redline;  // as the outcome names it, and written
    };
    const Case cases[] = {
        {"left", UnnamedOutputs::Left, std::nullopt},
        {"beside the revised file", UnnamedOutputs::BesideRevised, dir.path / "lease v2-redline.docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareDocumentsRequest request{.original = original, .revised = revised, .unnamed = c.unnamed};
        auto outcome = compare_documents(request);
        ASSERT_TRUE(outcome) << outcome.error().to_string();
        EXPECT_EQ(outcome->request.outputs.redline, c.redline);
        EXPECT_FALSE(outcome->request.outputs.pdf);
        EXPECT_EQ(outcome->comparison.summary.insertions, 1u);
        if (c.redline) {
            EXPECT_TRUE(fs::is_regular_file(*c.redline));
        }
    }
    CompareDocumentsRequest several{.original = original, .revised = revised, .earlier = {{original, std::nullopt}}};
    auto refused = compare_documents(several);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::EarlierVersionsNeedReport);
    EXPECT_EQ(refused.error().to_string(), kEarlierVersionsNeedReport);
}

}  // namespace
}  // namespace vantorel
