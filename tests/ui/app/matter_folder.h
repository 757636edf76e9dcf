#pragma once
// A matter folder with one document "Offer" whose versions are, in order,
// the files named; they alternate between the two fixture drafts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app_fixtures.h"
#include "fake_services.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "ui_fixture.h"

namespace vantorel::testing {

class MatterFolderTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        matter_ = root_ / "Matter";
        offer_ = matter_ / "Offer";
    }

    // The project as created, then given its parties and written.
    Project make_project(const std::vector<std::string>& files, const std::vector<std::string>& parties,
                         const std::string& our_party) {
        std::filesystem::create_directories(offer_);
        for (std::size_t i = 0; i < files.size(); ++i)
            std::filesystem::copy_file(kFixtures / (i % 2 == 0 ? "offer-original.docx" : "offer-revised.docx"),
                                       offer_ / files[i]);
        Result<Project> created = create_project_file(matter_, "Matter");
        EXPECT_TRUE(created) << created.error().to_string();
        Project project = std::move(*created);
        std::vector<Version>& versions = project.documents.at(0).versions;
        // Listed in the order given, whatever the modification times say.
        std::sort(versions.begin(), versions.end(), [&](const Version& a, const Version& b) {
            return std::find(files.begin(), files.end(), a.file) < std::find(files.begin(), files.end(), b.file);
        });
        for (std::size_t i = 0; i < parties.size(); ++i) versions[i].party = parties[i];
        project.our_party = our_party;
        EXPECT_TRUE(store_project(project));
        return project;
    }

    std::filesystem::path project_file() const { return matter_ / "Matter.vantorel"; }

    // The texts of the window's notifications of one kind, in order.
    static std::vector<std::string> texts(const FakeWindow& window, kit::NotificationKind kind) {
        std::vector<std::string> out;
        for (const kit::Notification& n : window.shown)
            if (n.kind == kind) out.push_back(n.text);
        return out;
    }

    Environment env_;
    std::filesystem::path matter_;
    std::filesystem::path offer_;
};

}  // namespace vantorel::testing
