#pragma once
// A matter folder with a project whose one document gets versions made
// from Word bodies, for the tests that compare versions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "office/package/package.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/project.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/file.h"
#include "support/docx.h"
#include "support/temp_dir.h"

namespace vantorel::test {

class Matter {
public:
    Matter() {
        auto created = create_project_file(dir_.path / "matter", "Matter");
        EXPECT_TRUE(created) << created.error().to_string();
        if (created) project_ = std::move(*created);
    }

    // Adds a version of the document (by default "Lease", created when
    // missing) made from the body; its file name.
    std::string add_version(const std::string& name, const std::string& body, const std::string& document = "Lease") {
        const std::filesystem::path staged = dir_.path / ("staged " + document) / name;
        std::filesystem::create_directories(staged.parent_path());
        EXPECT_TRUE(save_package(docx(body), staged));
        auto added = commit_new_version(project_, document, staged.string(), true, false, {});
        EXPECT_TRUE(added) << added.error().to_string();
        return project_.documents.at(index_of(document)).versions.back().file;
    }

    // Stores the review of comparing version `from` with version `to` (from 0) of a document.
    void write_review(std::size_t from, std::size_t to, const std::string& text, std::size_t document = 0) {
        const std::string name = review_file_name(read_file(version_path(project_, document, from)).value(),
                                                  read_file(version_path(project_, document, to)).value());
        ASSERT_TRUE(write_file_atomically(reviews_dir(project_) / name, text));
    }

    std::size_t index_of(const std::string& document) const {
        for (std::size_t i = 0; i < project_.documents.size(); ++i)
            if (project_.documents[i].name == document) return i;
        ADD_FAILURE() << "no document " << document;
        return 0;
    }

    Project& project() { return project_; }
    const std::string& folder() const { return project_.documents.at(0).folder; }
    const std::filesystem::path& root() const { return dir_.path; }

private:
    TempDir dir_;
    Project project_;
};

}  // namespace vantorel::test
