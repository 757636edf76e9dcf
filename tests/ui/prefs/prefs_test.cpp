/*
 * Covers the settings record from its text form to its place on disk. The first tests turn a
 * record into JSON and back, the next write real files in a scratch folder and look at what is
 * left there, and the last work out the file's location, the reviewer's name and the line of tags.
 * Reading is all or nothing, and the other steps build on that: a file that cannot be read is kept
 * when writing and passed over for the defaults when loading.
 */
#include "ui/kit/prefs/prefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ui/kit/toolkit/app_context.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::FolderTest;

// Compared byte for byte, so spacing, member order and the missing final line break belong to the
// format. The defaults have no side-panel-width and no tag-colours member, whereas the absent open
// project is written out as null.
constexpr const char* kDefaultsFile = R"({
  "appearance": "system",
  "folder-pane": true,
  "change-author": "",
  "track-formatting": true,
  "redline-suffix": "-redline",
  "layout": "page",
  "only-changes": false,
  "show-comments": true,
  "show-formatting": true,
  "reviewer": "",
  "tags": [
    "Technical",
    "Pricing",
    "Liability",
    "Term",
    "For client"
  ],
  "recent-projects": [],
  "open-project": null
})";

// Compares the written forms instead of the fields, so a difference the file does not carry, such
// as a path left out because it is not text, goes unnoticed.
bool same_prefs(const Prefs& a, const Prefs& b) { return prefs_json(a) == prefs_json(b); }

TEST(PrefsFile, TheDefaultsAreWrittenExactlySoWithoutAFinalLineBreak) {
    EXPECT_EQ(prefs_json(default_prefs()), kDefaultsFile);
    Result<Prefs> read = read_prefs(kDefaultsFile);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_TRUE(same_prefs(*read, default_prefs()));
}

TEST(PrefsFile, AFullRecordComesBackAndIsWrittenInFieldOrder) {
    // Keys out of order, an unknown member and escapes: read, then written back
    // in the record's order, the unknown member gone.
    const std::string text = R"({"open-project": "/m/deal.vantorel", "x-unknown": {"deep": [1, 2]},
        "tag-colours": {"pricing": "teal", "for client": "Olive"}, "recent-projects": ["/m/deal.vantorel", "/n/b.vantorel"],
        "tags": ["Pricing", "For client"], "reviewer": "Ann \"Q\"\t", "show-formatting": false,
        "show-comments": false, "only-changes": true, "layout": "side-by-side", "redline-suffix": "",
        "track-formatting": false, "change-author": "Jörg", "side-panel-width": 312, "folder-pane": false,
        "appearance": "dark"})";
    Result<Prefs> read = read_prefs(text);
    ASSERT_TRUE(read) << read.error().to_string();
    const Prefs& p = *read;
    EXPECT_EQ(p.appearance, Appearance::Dark);
    EXPECT_FALSE(p.folder_pane);
    EXPECT_EQ(p.side_panel_width, 312u);
    EXPECT_EQ(p.change_author, "Jörg");
    EXPECT_EQ(p.layout, Layout::SideBySide);
    EXPECT_EQ(p.reviewer, "Ann \"Q\"\t");
    EXPECT_EQ(p.tag_colours.at("for client"), "Olive");  // colour words are not checked on reading
    EXPECT_EQ(p.recent_projects.size(), 2u);
    EXPECT_EQ(p.open_project, fs::path("/m/deal.vantorel"));
    // The colours come out sorted by tag, "for client" before "pricing", though the input had them
    // the other way round, as they are held in a std::map. The quote and the tab are escaped
    // again, the umlaut is not.
    EXPECT_EQ(prefs_json(p), R"({
  "appearance": "dark",
  "folder-pane": false,
  "side-panel-width": 312,
  "change-author": "Jörg",
  "track-formatting": false,
  "redline-suffix": "",
  "layout": "side-by-side",
  "only-changes": true,
  "show-comments": false,
  "show-formatting": false,
  "reviewer": "Ann \"Q\"\t",
  "tags": [
    "Pricing",
    "For client"
  ],
  "tag-colours": {
    "for client": "Olive",
    "pricing": "teal"
  },
  "recent-projects": [
    "/m/deal.vantorel",
    "/n/b.vantorel"
  ],
  "open-project": "/m/deal.vantorel"
})");
    Result<Prefs> again = read_prefs(prefs_json(p));
    ASSERT_TRUE(again);
    EXPECT_EQ(prefs_json(*again), prefs_json(p));
}

TEST(PrefsFile, WhatReadsAndWhatMakesTheWholeFileUnreadable) {
    struct Case {
        std::string text;
        bool readable;
    };
    // One bad member spoils the whole text; it is not replaced by its default. Words must match in
    // letter case, so "Page" fails where "page" reads, and the width must be a whole number of
    // zero or more. Blanks around the object are accepted, a byte order mark is not. A repeated
    // known member is refused even when both values agree, while an unknown one may repeat.
    const Case cases[] = {
        {"", false},
        {" \n\t ", false},
        {"null", false},
        {"12", false},
        {"[]", false},
        {"{} x", false},
        {"\xEF\xBB\xBF{}", false},
        {" \r\n{}\n ", true},
        {R"({"layout": "side"})", false},
        {R"({"layout": "line"})", false},
        {R"({"layout": "Page"})", false},
        {R"({"layout": ""})", false},
        {R"({"layout": {"page": null}})", false},
        {R"({"appearance": "Light"})", false},
        {R"({"only-changes": "true"})", false},
        {R"({"only-changes": 1})", false},
        {R"({"reviewer": null})", false},
        {R"({"tags": ["a", 1]})", false},
        {R"({"tag-colours": {"a": 1}})", false},
        {R"({"open-project": 3})", false},
        {R"({"side-panel-width": "300"})", false},
        {R"({"side-panel-width": -1})", false},
        {R"({"side-panel-width": 300.5})", false},
        {R"({"side-panel-width": 300})", true},
        {R"({"layout": "page", "layout": "page"})", false},
        {R"({"x": 1, "x": [true]})", true},
    };
    for (const Case& c : cases) EXPECT_EQ(read_prefs(c.text).has_value(), c.readable) << c.text;
}

TEST(PrefsFile, AbsentMembersTakeTheirDefaultsAndListsAreTakenAsTheyStand) {
    Result<Prefs> only_layout = read_prefs(R"({"layout": "redline"})");
    ASSERT_TRUE(only_layout);
    Prefs expected = default_prefs();
    expected.layout = Layout::Redline;
    EXPECT_TRUE(same_prefs(*only_layout, expected));

    // Present but empty is not the same as absent: the tags stay empty instead of becoming the
    // five defaults. Paths are not tidied on reading, so the blank and the repeated one are kept.
    Result<Prefs> lists = read_prefs(R"({"tags": [], "open-project": null, "recent-projects": ["", "a", "a"]})");
    ASSERT_TRUE(lists);
    EXPECT_TRUE(lists->tags.empty());
    EXPECT_FALSE(lists->open_project);
    EXPECT_TRUE(lists->tag_colours.empty());
    EXPECT_EQ(lists->recent_projects, (std::vector<fs::path>{"", "a", "a"}));
}

TEST(PrefsFile, PathsThatAreNotTextAreLeftOutOfTheFile) {
    Prefs prefs = default_prefs();
    // The byte 0xff never occurs in UTF-8, so this path cannot stand in JSON text. The dot ends
    // the hex escape; a following hex digit, such as the letter a, would be read as part of it.
    prefs.recent_projects = {"/m/\xff.vantorel", "/m/ok.vantorel"};
    prefs.open_project = fs::path("/m/\xff.vantorel");
    Result<Prefs> read = read_prefs(prefs_json(prefs));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->recent_projects, (std::vector<fs::path>{"/m/ok.vantorel"}));
    EXPECT_FALSE(read->open_project);
}

class PrefsWriteTest : public FolderTest {};

TEST_F(PrefsWriteTest, WritesThroughATemporaryFileCreatingTheFolder) {
    const fs::path path = root_ / "new" / "deeper" / "settings.json";
    ASSERT_TRUE(write_prefs(default_prefs(), path));
    EXPECT_EQ(read(path), kDefaultsFile);
    Prefs changed = default_prefs();
    changed.reviewer = "Ann";
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(write_prefs(changed, path));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The old file still exists while its replacement is written, so both hold an inode at the
    // same time and the numbers must differ.
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not the old one rewritten
    EXPECT_EQ(read_prefs(read(path))->reviewer, "Ann");
    EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST_F(PrefsWriteTest, ADamagedFileIsLeftAsItWasAndTheWriteFails) {
    const fs::path path = root_ / "settings.json";
    const std::string damaged = "{\"layout\": \"page\", \"reviewer\": \"Ann\", ";
    write(path, damaged);
    // The text breaks off after a comma and cannot be read. Writing looks at the existing file
    // before replacing it and gives up here, so the name Ann in it can still be rescued by hand.
    Status written = write_prefs(default_prefs(), path);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "could not write " + path.string());
    // The messages run from the outermost failure inwards: what could not be done, then why.
    EXPECT_EQ(written.error().messages.at(1), "the file there cannot be read and is kept as it is");
    EXPECT_EQ(read(path), damaged);
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"settings.json"});

    // Something that is no file cannot be read either.
    const fs::path fifo = root_ / "fifo.json";
    // Opening a FIFO for reading normally waits for a process that opens it for writing. The call
    // has to return an error without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(write_prefs(default_prefs(), fifo));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(PrefsWriteTest, AnEmptyOrBlankFileHoldsNothingAndIsReplaced) {
    for (const char* blank : {"", " \n"}) {
        const fs::path path = root_ / "settings.json";
        // read_prefs refuses both texts, yet they hold nothing that could be lost, so writing goes
        // ahead as if there were no file. The second round puts its text over the file the first
        // one wrote.
        write(path, blank);
        ASSERT_TRUE(write_prefs(default_prefs(), path));
        EXPECT_EQ(read(path), kDefaultsFile);
    }
}

TEST_F(PrefsWriteTest, AFolderThatCannotBeCreatedIsNamed) {
    // A plain file where a folder is needed makes the creation fail whatever rights the test runs
    // with.
    write(root_ / "file", "x");
    Status written = write_prefs(default_prefs(), root_ / "file" / "sub" / "settings.json");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "could not create " + (root_ / "file" / "sub").string());
}

class SettingsLocationTest : public FolderTest {};

TEST_F(SettingsLocationTest, TheSettingsVariableThenBesideTheReviewsFolderThenTheDataFolder) {
    struct Case {
        std::optional<std::string> settings, reviews;
        std::optional<fs::path> expected;
    };
    // The first row has both variables, and the settings one wins. Otherwise the file goes beside
    // the reviews folder, with trailing separators and a final dot ignored: "/t/reviews//." gives
    // "/t/settings.json". A final ".." is not replaced like a folder name, so the file goes inside
    // "/t/..", and the root takes it directly. The last row falls through to the data folder.
    const Case cases[] = {
        {"/s/my.json", "/t/reviews", fs::path("/s/my.json")},
        {"", std::nullopt, fs::path("")},
        {std::nullopt, "/t/reviews", fs::path("/t/settings.json")},
        {std::nullopt, "/t/reviews/", fs::path("/t/settings.json")},
        {std::nullopt, "/t/reviews//.", fs::path("/t/settings.json")},
        {std::nullopt, "/t/..", fs::path("/t/../settings.json")},
        {std::nullopt, "/", fs::path("/settings.json")},
        {std::nullopt, "reviews", fs::path("settings.json")},
        {std::nullopt, "./reviews", fs::path("./settings.json")},
        {std::nullopt, std::nullopt, root_ / "data" / "Vantorel" / "settings.json"},
    };
    for (const Case& c : cases) {
        // APPDATA and LOCALAPPDATA are unset so that values from the machine running the test
        // cannot decide the result.
        Environment env({{"VANTOREL_SETTINGS", c.settings},
                         {"VANTOREL_REVIEWS_DIR", c.reviews},
                         {"APPDATA", std::nullopt},
                         {"LOCALAPPDATA", std::nullopt},
                         {"XDG_DATA_HOME", (root_ / "data").string()}});
        EXPECT_EQ(settings_path(), c.expected) << c.settings.value_or("-") << " " << c.reviews.value_or("-");
    }
    Environment none({{"VANTOREL_SETTINGS", std::nullopt},
                      {"VANTOREL_REVIEWS_DIR", std::nullopt},
                      {"APPDATA", std::nullopt},
                      {"LOCALAPPDATA", std::nullopt},
                      {"XDG_DATA_HOME", std::nullopt},
                      {"HOME", std::nullopt}});
    // With HOME gone too, no folder is left to build a path from, and the answer is an empty
    // optional.
    EXPECT_EQ(settings_path(), std::nullopt);
}

TEST_F(SettingsLocationTest, LoadingFallsBackToTheDefaultsAndLeavesTheFileAlone) {
    const fs::path path = root_ / "settings.json";
    Environment env({{"VANTOREL_SETTINGS", path.string()}});
    {
        // A context for each load, so that a record from an earlier load cannot pass for the
        // result.
        kit::AppContext app_context;
        load_prefs(app_context);  // no file
        EXPECT_TRUE(same_prefs(app_context.global<Prefs>(), default_prefs()));
    }
    write(path, R"({"reviewer": "Ann", "layout": "side"})");
    {
        kit::AppContext app_context;
        load_prefs(app_context);
        // The reviewer is valid by itself, but the bad layout word makes the whole file
        // unreadable, so Ann is not taken over either.
        EXPECT_TRUE(same_prefs(app_context.global<Prefs>(), default_prefs()));
        EXPECT_EQ(read(path), R"({"reviewer": "Ann", "layout": "side"})");
    }
    write(path, R"({"reviewer": "Ann"})");
    kit::AppContext app_context;
    load_prefs(app_context);
    EXPECT_EQ(app_context.global<Prefs>().reviewer, "Ann");
}

TEST(PrefsNames, TheReviewerAndTheUsersName) {
    struct Case {
        std::optional<std::string> username, user;
        std::string reviewer;
        std::string expected;
    };
    // The name is sought in the preference, then USERNAME, then USER, and ends at "Reviewer", with
    // surrounding blanks trimmed. A blank USERNAME still ends the search, so bob is not used
    // there; one that is not UTF-8 counts as absent, so bob is.
    const Case cases[] = {
        {"  Ann  ", "bob", "", "Ann"},
        {"   ", "bob", "", "Reviewer"},  // USER only when USERNAME is absent
        {std::nullopt, " bob ", "", "bob"},
        {"\xff", "bob", "", "bob"},  // not UTF-8
        {std::nullopt, std::nullopt, "", "Reviewer"},
        {"Ann", "bob", "  Carla  ", "Carla"},
        {"Ann", "bob", " \t ", "Ann"},
    };
    for (const Case& c : cases) {
        Environment env({{"USERNAME", c.username}, {"USER", c.user}});
        Prefs prefs = default_prefs();
        prefs.reviewer = c.reviewer;
        EXPECT_EQ(reviewer_name(prefs), c.expected) << c.username.value_or("-") << "/" << c.user.value_or("-");
    }
}

TEST(PrefsTags, TheTagsLineAndBack) {
    Prefs prefs = default_prefs();
    // Split at the commas, the first piece gives Pricing in teal. "pricing (pink)" repeats that
    // tag in other letter case and is dropped with its colour; the empty piece and "(olive)", a
    // colour without a name, are skipped. In "Draft (old)" the brackets hold no colour word and
    // stay part of the name.
    parse_tags_text(prefs, " Pricing (Teal) , pricing (pink),, Term ,(olive), Draft (old) ");
    EXPECT_EQ(prefs.tags, (std::vector<std::string>{"Pricing", "Term", "Draft (old)"}));
    EXPECT_EQ(prefs.tag_colours, (std::map<std::string, std::string>{{"pricing", "teal"}}));
    EXPECT_EQ(tags_text(prefs), "Pricing (teal), Term, Draft (old)");

    // Only the last pair of brackets is taken as a colour. Each call replaces the earlier tags and
    // colours instead of adding to them.
    parse_tags_text(prefs, "A (b) (slate)");
    EXPECT_EQ(prefs.tags, std::vector<std::string>{"A (b)"});
    EXPECT_EQ(prefs.tag_colours, (std::map<std::string, std::string>{{"a (b)", "slate"}}));

    parse_tags_text(prefs, "  ");
    EXPECT_TRUE(prefs.tags.empty());
    EXPECT_TRUE(prefs.tag_colours.empty());

    // A colour that is no colour word, or whose tag is gone, is not shown.
    prefs.tags = {"Éclat", "Term"};
    // Colours are read from a file unchecked, so tags_text does the checking: purple is trimmed
    // and put in lower case, red is no colour word, and "gone" belongs to no tag. Finding "éclat"
    // for "Éclat" needs case folding beyond ASCII.
    prefs.tag_colours = {{"éclat", " PURPLE "}, {"term", "red"}, {"gone", "teal"}};
    EXPECT_EQ(tags_text(prefs), "Éclat (purple), Term");
}

}  // namespace
}  // namespace vantorel
