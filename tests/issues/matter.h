#pragma once
// A matter folder with a project whose one document gets versions made
// from Word bodies, for the tests that compare versions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/docx.h"
#include "support/temp_dir.h"
#include "package/package.h"
#include "project/documents.h"
#include "project/edits.h"
#include "project/project.h"

namespace vantorel::test {

class Matter {
public:
    Matter() {
        auto created = create_project_file(dir_.path / "matter", "Matter");
        EXPECT_TRUE(created) << created.error().to_string();
        if (created) project_ = std::move(*created);
    }

    // Adds a version of the document "Lease" made from the body; its file name.
    std::string add_version(const std::string& name, const std::string& body) {
        const std::filesystem::path staged = dir_.path / name;
        EXPECT_TRUE(save_package(docx(body), staged));
        auto added = commit_new_version(project_, "Lease", staged.string(), true, false, {});
        EXPECT_TRUE(added) << added.error().to_string();
        return project_.documents.at(0).versions.back().file;
    }

    Project& project() { return project_; }
    const std::string& folder() const { return project_.documents.at(0).folder; }
    const std::filesystem::path& root() const { return dir_.path; }

private:
    TempDir dir_;
    Project project_;
};

}  // namespace vantorel::test
