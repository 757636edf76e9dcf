#pragma once
// Comparisons of small Word documents for the review tests: the redline as
// the window shows it, and the changes that are decided together.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "office/package/package.h"
#include "outputs/turn/turn.h"
#include "support/docx.h"

namespace vantorel::test {

struct Compared {
    DisplayDocument preview;
    std::vector<std::vector<std::size_t>> decide_together;
};

inline Compared compare_bodies(const Package& original, const Package& revised) {
    const CompareOptions options{"vantorel", "2024-03-01T12:00:00Z", true};
    auto redline = build_redline(original, revised, options, false);
    EXPECT_TRUE(redline) << redline.error().to_string();
    if (!redline) return {};
    auto preview = read_preview(redline->package);
    EXPECT_TRUE(preview) << preview.error().to_string();
    auto linked = linked_changes(redline->package);
    EXPECT_TRUE(linked) << linked.error().to_string();
    if (!preview || !linked) return {};
    return Compared{std::move(*preview), std::move(*linked)};
}

inline void save_docx(const Package& package, const std::filesystem::path& path) {
    auto saved = save_package(package, path);
    ASSERT_TRUE(saved) << saved.error().to_string();
}

}  // namespace vantorel::test
