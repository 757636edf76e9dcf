#pragma once
// A matter folder "Deal" whose documents get versions made from Word bodies,
// opened in a window on fake services, for the tests of the reports and
// tables the window writes; and the tools users read those files with.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_services.h"
#include "office/package/package.h"
#include "records/project/documents.h"
#include "records/project/project.h"
#include "support/docx.h"
#include "support/lease.h"
#include "support/tools.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/toolkit/notification.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/slots.h"
#include "ui_fixture.h"

namespace vantorel::kit {

// A notice as the failure messages show it.
inline void PrintTo(const Notification& notice, std::ostream* out) {
    const char* kinds[] = {"info", "success", "warning", "error"};
    *out << kinds[static_cast<int>(notice.kind)] << " \"" << notice.text << "\"";
}

}  // namespace vantorel::kit

namespace vantorel::testing {

// A menu's entries as lines: "---" for a separator, "[x] " or "[ ] " before a
// check item, " (off)" after a disabled item.
inline std::vector<std::string> entry_labels(const std::vector<MenuEntryModel>& entries) {
    std::vector<std::string> out;
    for (const MenuEntryModel& entry : entries) {
        std::string label = entry.separator ? "---" : entry.label;
        if (entry.checkable) label = (entry.checked ? "[x] " : "[ ] ") + label;
        if (!entry.separator && !entry.enabled && !entry.label_only) label += " (off)";
        out.push_back(label);
    }
    return out;
}

class ReportsWindow : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        matter_ = root_ / "Deal";
    }

    // The document's versions, "{name} v{n}.docx" in its folder, from the bodies.
    void add_document(const std::string& name, const std::vector<std::string>& bodies) {
        std::filesystem::create_directories(matter_ / name);
        for (std::size_t i = 0; i < bodies.size(); ++i)
            ASSERT_TRUE(save_package(test::docx(bodies[i]), version(name, i + 1)));
    }

    std::filesystem::path version(const std::string& document, std::size_t number) const {
        return matter_ / document / fmt::format("{} v{}.docx", document, number);
    }

    // The project of the documents added, versions in their numbers' order,
    // with the parties given (by document, oldest first) and the labels.
    Project make_project(const std::vector<std::vector<std::string>>& parties, const std::string& our_party,
                         const std::vector<std::string>& labels = {}) {
        Result<Project> created = create_project_file(matter_, "Deal");
        EXPECT_TRUE(created) << created.error().to_string();
        Project project = std::move(*created);
        std::sort(project.documents.begin(), project.documents.end(),
                  [](const Document& a, const Document& b) { return a.name < b.name; });
        for (std::size_t d = 0; d < project.documents.size(); ++d) {
            std::vector<Version>& versions = project.documents[d].versions;
            std::sort(versions.begin(), versions.end(),
                      [](const Version& a, const Version& b) { return natural_order(a.file, b.file) < 0; });
            for (std::size_t v = 0; v < versions.size(); ++v) {
                if (d < parties.size() && v < parties[d].size()) versions[v].party = parties[d][v];
                if (v < labels.size()) versions[v].label = labels[v];
            }
        }
        project.our_party = our_party;
        EXPECT_TRUE(store_project(project));
        return project;
    }

    std::filesystem::path project_file() const { return matter_ / "Deal.vantorel"; }

    // The project opened in the window, its notice put aside.
    void open(FakeWindow& window) {
        open_project_in_pane(window.view, window.services(), project_file());
        window.shown.clear();
    }

    // The comparison of two versions of the document, finished.
    void compare(FakeWindow& window, const std::string& document, std::size_t from, std::size_t to) {
        set_slot_paths(window.view, window.services(), version(document, from), version(document, to));
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
        window.shown.clear();
    }

    // The last save dialog answers.
    static void answer(FakeWindow& window, const std::optional<std::filesystem::path>& chosen) {
        ASSERT_FALSE(window.dialogs.empty());
        window.dialogs.back()(window.view, window.services(), chosen);
    }

    static std::vector<std::string> texts(const FakeWindow& window, kit::NotificationKind kind) {
        std::vector<std::string> out;
        for (const kit::Notification& n : window.shown)
            if (n.kind == kind) out.push_back(n.text);
        return out;
    }

    // What pdftotext reads of the file, in reading order.
    static std::string pdf_text(const std::filesystem::path& pdf) {
        return test::run_command("pdftotext " + test::shell_quoted(pdf) + " -").out;
    }

    // Every font pdffonts lists is embedded.
    static void expect_fonts_embedded(const std::filesystem::path& pdf) {
        const test::CommandOutput fonts = test::run_command("pdffonts " + test::shell_quoted(pdf));
        ASSERT_EQ(fonts.status, 0) << fonts.out;
        std::istringstream lines(fonts.out);
        std::string line;
        int listed = 0;
        for (int n = 0; std::getline(lines, line); ++n) {
            if (n < 2 || line.empty()) continue;
            ++listed;
            EXPECT_NE(line.find(" yes yes "), std::string::npos) << "not embedded: " << line;
        }
        EXPECT_GT(listed, 0) << fonts.out;
    }

    static bool have_poppler() { return test::have_command("pdftotext") && test::have_command("pdffonts"); }

    Environment env_;
    std::filesystem::path matter_;
};

}  // namespace vantorel::testing
