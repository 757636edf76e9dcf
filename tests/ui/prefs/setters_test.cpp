/*
 * Checks that a settings change reaches both the shared record and the file. A change is made by
 * one of the helpers and handed to update_prefs, which applies it to the Prefs kept as a global of
 * the app context and saves only when the record really differs. The environment decides where the
 * file goes, so the fixture points it into a scratch folder, and some tests redirect or unset it
 * to make saving fail or impossible. When a save fails, the change stays in memory and a warning
 * goes to standard error.
 */
#include "ui/kit/prefs/setters.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/base/paths.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::FolderTest;

class SettersTest : public FolderTest {
protected:
    // The order counts: the base class comes first because path_ is built from its folder, the
    // variable must be set before the first save, or a setter could write to the real settings of
    // whoever runs the test, and the record must be in the context before prefs() or update_prefs
    // ask for it.
    void SetUp() override {
        FolderTest::SetUp();
        path_ = root_ / "settings.json";
        env_.set({{"VANTOREL_SETTINGS", path_.string()}});
        app_context_.set_global(default_prefs());
    }

    // Runs the setter and tells whether it wrote the file.
    bool wrote(const std::function<void(kit::AppContext&)>& setter) {
        // Removing the file first makes its existence afterwards the answer. It also means that no
        // file is left when the setter had nothing to save.
        fs::remove(path_);
        setter(app_context_);
        return fs::exists(path_);
    }

    Prefs& prefs() { return app_context_.global<Prefs>(); }

    fs::path path_;
    Environment env_;
    kit::AppContext app_context_;
};

TEST_F(SettersTest, EverySetterSavesOnARealChangeOnly) {
    struct Case {
        const char* name;
        std::function<void(kit::AppContext&)> change;
        std::function<bool(const Prefs&)> holds;
    };
    // The rows share one context and build on each other: "clear project" needs the project opened
    // by the row before it and expects it to stay among the recent ones. Each row must differ from
    // what the record holds at that point, or nothing would be saved.
    const Case cases[] = {
        {"reviewer", [](auto& app_context) { update_prefs(app_context, reviewer_change(" Ann ")); },
         [](const Prefs& p) { return p.reviewer == " Ann "; }},
        {"tags", [](auto& app_context) { update_prefs(app_context, tags_change("Pricing (teal), Term")); },
         [](const Prefs& p) { return p.tags.size() == 2 && p.tag_colours.at("pricing") == "teal"; }},
        {"appearance", [](auto& app_context) { update_prefs(app_context, appearance_change("dark")); },
         [](const Prefs& p) { return p.appearance == Appearance::Dark; }},
        {"change author", [](auto& app_context) { update_prefs(app_context, change_author_change("Legal")); },
         [](const Prefs& p) { return p.change_author == "Legal"; }},
        {"redline suffix", [](auto& app_context) { update_prefs(app_context, redline_suffix_change("-rl")); },
         [](const Prefs& p) { return p.redline_suffix == "-rl"; }},
        {"track formatting", [](auto& app_context) { update_prefs(app_context, track_formatting_change(false)); },
         [](const Prefs& p) { return !p.track_formatting; }},
        {"layout", [](auto& app_context) { update_prefs(app_context, layout_change(Layout::Redline)); },
         [](const Prefs& p) { return p.layout == Layout::Redline; }},
        {"folder pane", [](auto& app_context) { update_prefs(app_context, folder_pane_change(false)); },
         [](const Prefs& p) { return !p.folder_pane; }},
        {"only changes", [](auto& app_context) { update_prefs(app_context, only_changes_change(true)); },
         [](const Prefs& p) { return p.only_changes; }},
        {"show comments", [](auto& app_context) { update_prefs(app_context, show_comments_change(false)); },
         [](const Prefs& p) { return !p.show_comments; }},
        {"show formatting", [](auto& app_context) { update_prefs(app_context, show_formatting_change(false)); },
         [](const Prefs& p) { return !p.show_formatting; }},
        {"remember project",
         [](auto& app_context) { update_prefs(app_context, remember_open_project_change("/m/deal.vantorel")); },
         [](const Prefs& p) { return p.open_project == fs::path("/m/deal.vantorel"); }},
        {"clear project", [](auto& app_context) { update_prefs(app_context, clear_open_project_change()); },
         [](const Prefs& p) { return !p.open_project && p.recent_projects.size() == 1; }},
    };
    for (const Case& c : cases) {
        // The same change runs twice in each round. The first run must leave a file; the one at
        // the end of the loop finds the value already set and must not.
        EXPECT_TRUE(wrote(c.change)) << c.name;
        EXPECT_TRUE(c.holds(prefs())) << c.name;
        // The file holds the record as it now is.
        EXPECT_EQ(prefs_json(*read_prefs(read(path_))), prefs_json(prefs())) << c.name;
        EXPECT_FALSE(wrote(c.change)) << c.name << " again";
    }
}

TEST_F(SettersTest, WordsThatAreNotLightOrDarkMeanSystem) {
    update_prefs(app_context_, appearance_change("dark"));
    for (const char* word : {"Light", "", "system", "DARK"}) {
        // Back to dark before each word, so that System comes from that word and not from the one
        // before. The match is exact, so "DARK" gives System. A wrong word in the settings file is
        // treated differently: there it makes the whole file unreadable.
        update_prefs(app_context_, appearance_change("dark"));
        update_prefs(app_context_, appearance_change(word));
        EXPECT_EQ(prefs().appearance, Appearance::System) << word;
    }
}

TEST_F(SettersTest, TheSameTagsInOtherWordsAreNoChange) {
    // What counts is the record after parsing, not the typed line. The second text also yields
    // Pricing in teal and Term: blanks and the colour's letter case do not matter, and "term
    // (pink)" is dropped as a repeat.
    update_prefs(app_context_, tags_change("Pricing (teal), Term"));
    EXPECT_FALSE(
        wrote([](auto& app_context) { update_prefs(app_context, tags_change(" Pricing (TEAL),Term, term (pink) ")); }));
}

TEST_F(SettersTest, AFailedSaveWarnsEachTimeAndKeepsTheChange) {
    write(root_ / "file", "x");
    // A plain file stands where the settings folder should be, so each save fails at creating the
    // folder.
    env_.set({{"VANTOREL_SETTINGS", (root_ / "file" / "settings.json").string()}});
    for (Layout layout : {Layout::Redline, Layout::SideBySide}) {
        ::testing::internal::CaptureStderr();
        update_prefs(app_context_, layout_change(layout));
        const std::string warned = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(warned, "warning: could not save the settings: could not create " + (root_ / "file").string() +
                              ": Not a directory\n");
        EXPECT_EQ(prefs().layout, layout);
    }
    ::testing::internal::CaptureStderr();
    // The layout is already side by side, so no save is attempted and no warning printed. An
    // earlier failed save is not made up for by setting the same value again.
    update_prefs(app_context_, layout_change(Layout::SideBySide));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(SettersTest, ADamagedSettingsFileIsNeverOverwritten) {
    write(path_, "{\"reviewer\": ");
    ::testing::internal::CaptureStderr();
    update_prefs(app_context_, reviewer_change("Ann"));
    const std::string warned = ::testing::internal::GetCapturedStderr();
    // Only the start is compared, as a further reason follows the last colon.
    EXPECT_TRUE(warned.starts_with("warning: could not save the settings: could not write " + path_.string() +
                                   ": the file there cannot be read and is kept as it is: "))
        << warned;
    EXPECT_EQ(read(path_), "{\"reviewer\": ");
    EXPECT_EQ(prefs().reviewer, "Ann");
}

TEST_F(SettersTest, WithoutALocationChangesStayInMemory) {
    // With these unset no location can be worked out. That does not count as a failed save, so the
    // change is made without a warning.
    Environment none({{"VANTOREL_SETTINGS", std::nullopt},
                      {"VANTOREL_REVIEWS_DIR", std::nullopt},
                      {"APPDATA", std::nullopt},
                      {"LOCALAPPDATA", std::nullopt},
                      {"XDG_DATA_HOME", std::nullopt},
                      {"HOME", std::nullopt}});
    ::testing::internal::CaptureStderr();
    update_prefs(app_context_, only_changes_change(true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(prefs().only_changes);
}

TEST_F(SettersTest, RecentProjectsKeepTheLastEightNewestFirst) {
    // Nine projects for eight places: p9 ends up first, p1 is pushed out and p2 is the oldest one
    // left.
    for (int i = 1; i <= 9; ++i)
        update_prefs(app_context_, remember_open_project_change("/m/p" + std::to_string(i) + ".vantorel"));
    ASSERT_EQ(prefs().recent_projects.size(), 8u);
    EXPECT_EQ(prefs().recent_projects.front(), fs::path("/m/p9.vantorel"));
    EXPECT_EQ(prefs().recent_projects.back(), fs::path("/m/p2.vantorel"));
    EXPECT_EQ(prefs().open_project, fs::path("/m/p9.vantorel"));

    // The first again, already open: nothing changes.
    EXPECT_FALSE(
        wrote([](auto& app_context) { update_prefs(app_context, remember_open_project_change("/m/p9.vantorel")); }));
    // The third, spelled with a doubled separator or backslashes, moves to the front.
    EXPECT_TRUE(
        wrote([](auto& app_context) { update_prefs(app_context, remember_open_project_change("/m//p7.vantorel")); }));
    EXPECT_EQ(prefs().recent_projects.size(), 8u);
    EXPECT_TRUE(same_path_text(prefs().recent_projects.front(), fs::path("/m/p7.vantorel")));
    EXPECT_TRUE(
        wrote([](auto& app_context) { update_prefs(app_context, remember_open_project_change("\\m\\p8.vantorel")); }));
    EXPECT_EQ(prefs().recent_projects.size(), 8u);
    // A folder's letter case makes another entry.
    EXPECT_TRUE(
        wrote([](auto& app_context) { update_prefs(app_context, remember_open_project_change("/M/p8.vantorel")); }));
    EXPECT_EQ(prefs().recent_projects.size(), 8u);
    // "/M/p8" is now in front as a project of its own. The entry behind it shows that the list
    // takes over the latest spelling: "/m/p8" became "\m\p8" when it was opened that way.
    EXPECT_EQ(prefs().recent_projects.at(1), fs::path("\\m\\p8.vantorel"));

    // Closed, then opened again: saved both times.
    EXPECT_TRUE(wrote([](auto& app_context) { update_prefs(app_context, clear_open_project_change()); }));
    EXPECT_FALSE(wrote([](auto& app_context) { update_prefs(app_context, clear_open_project_change()); }));
    // The project is still first among the recent ones, so only open_project changes, and that
    // alone is enough for a save.
    EXPECT_TRUE(
        wrote([](auto& app_context) { update_prefs(app_context, remember_open_project_change("/M/p8.vantorel")); }));
}

}  // namespace
}  // namespace vantorel
