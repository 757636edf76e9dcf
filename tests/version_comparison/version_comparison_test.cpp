// Two versions of a project document compared, as issues and the memo open them.

#include "use_cases/version_comparison_case/version_comparison_case.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/change_sites/change_sites.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/docx.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using vantorel::test::TempDir;

// Commits two one-paragraph documents as versions of one project document, opens their comparison
// by index, and checks names, range and the change found. It then swaps the stored file of the
// second version for a presentation, and at last removes it, expecting a different error each
// time. The steps share one project and depend on their order. Nothing is committed between the
// calls, so the errors show that open_comparison looks at the stored files each time.
TEST(OpenComparison, TwoVersionsOfAProjectDocument) {
    TempDir dir;
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due monthly.")), dir.path / "v1.docx"));
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due quarterly.")), dir.path / "v2.docx"));
    auto project = create_project_file(dir.path / "matter", "Matter");
    ASSERT_TRUE(project);
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "v1.docx").string(), true, false, {}));
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "v2.docx").string(), false, false, {}));
    auto comparison = open_comparison(*project, 0, 0, 1);
    ASSERT_TRUE(comparison) << comparison.error().to_string();
    EXPECT_EQ(comparison->original, "v1.docx");
    EXPECT_EQ(comparison->revised, "v2.docx");
    EXPECT_EQ(comparison->fingerprints.size(), 1u);
    EXPECT_FALSE(comparison->review);
    EXPECT_EQ(comparison->from, 0u);
    EXPECT_EQ(comparison->to, 1u);
    // "monthly" to "quarterly" is the one edit, so the word is found in the change at index 0.
    EXPECT_EQ(find_change(comparison->preview, "quarterly"), std::vector<std::size_t>{0});

    // A presentation in the place of a Word version.
    const fs::path deck = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures/bullets-revised.pptx";
    // The committed version already lies at this path, and without overwrite_existing the copy
    // would throw.
    fs::copy_file(deck, version_path(*project, 0, 1), fs::copy_options::overwrite_existing);
    auto mixed = open_comparison(*project, 0, 0, 1);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error().message(),
              "cannot compare a Word document with a PowerPoint presentation: both documents must be Word documents "
              "or both PowerPoint presentations");

    fs::remove(version_path(*project, 0, 1));
    auto missing = open_comparison(*project, 0, 0, 1);
    ASSERT_FALSE(missing);
    // Just the start of the message is fixed.
    EXPECT_TRUE(missing.error().message().starts_with("could not open ")) << missing.error().to_string();
}

}  // namespace
}  // namespace vantorel
