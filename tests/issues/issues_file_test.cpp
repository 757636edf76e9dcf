// The issues file: where it lies, reading it with its defaults and repairs,
// refusing what is not a list of issues, and the bytes it is saved as.

#include "records/issues/issues_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "records/issues/issue_edits.h"
#include "support/base/file.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Gives the raw text, so that a test can check the bytes saved and not only what they parse to.
std::string read_text(const fs::path& path) { return read_file(path).value(); }

// GoogleTest builds a new fixture object for each test, so every test starts with its own dir_ and
// one test's issues file is not seen by the next.
class IssuesFileTest : public ::testing::Test {
protected:
    fs::path file() const { return dir_.path / ".vantorel" / "issues.json"; }
    // May be called repeatedly in a test: an existing folder is left alone and the file gets the
    // new text. A failed ASSERT leaves only this function, not the test that called it.
    void put(const std::string& text) {
        fs::create_directories(file().parent_path());
        ASSERT_TRUE(write_file(file(), text));
    }
    // Replaces the file and reads it back. It returns a value, so it cannot use ASSERT; on failure
    // it records the error and hands back an empty list, and the test runs on.
    IssueList load(const std::string& text) {
        put(text);
        auto list = load_issues(file());
        EXPECT_TRUE(list) << list.error().to_string();
        return list ? *list : IssueList{};
    }
    test::TempDir dir_;
};

// Keeps the order of the list, so a comparison also shows that repairs do not move issues.
std::vector<std::uint32_t> ids(const IssueList& list) {
    std::vector<std::uint32_t> out;
    for (const Issue& issue : list.issues) out.push_back(issue.id);
    return out;
}

TEST(IssuesPath, BesideTheProjectFile) {
    EXPECT_EQ(issues_path("/m/Lease.vantorel"), fs::path("/m/.vantorel/issues.json"));
    EXPECT_EQ(issues_path("Lease.vantorel"), fs::path(".vantorel/issues.json"));
    // Paths compare part by part without being normalised, so the leading "./" for an empty
    // project path is a different result from the one for a bare file name above.
    EXPECT_EQ(issues_path(""), fs::path("./.vantorel/issues.json"));
}

TEST_F(IssuesFileTest, AMissingFileIsTheDefaultListAndItsFirstSaveWritesTheDefaults) {
    auto list = load_issues(file());
    ASSERT_TRUE(list) << list.error().to_string();
    EXPECT_EQ(list->path, file());
    EXPECT_EQ(list->statuses, default_statuses());
    EXPECT_TRUE(list->issues.empty());
    EXPECT_EQ(list->next_id, 1u);
    // No decision status is set by default, which differs from one set to an empty string; the
    // saved form below accordingly has no such key.
    EXPECT_FALSE(list->decision_status);
    EXPECT_FALSE(fs::exists(file()));  // loading never writes

    // The test has not made the .vantorel folder, so the save has to create it as well as the
    // file.
    ASSERT_TRUE(save_issues(*list));
    // Built by hand to pin the layout byte for byte: two spaces a level, "closed" only where it is
    // true, an empty list on one line and a newline at the end.
    std::string want = "{\n  \"format\": \"vantorel-issues\",\n  \"version\": 1,\n  \"statuses\": [\n";
    for (const IssueStatus& status : default_statuses()) {
        want += "    {\n      \"name\": \"" + status.name + "\"";
        if (status.closed) want += ",\n      \"closed\": true";
        want += "\n    }";
        // "reserved" is the last default status and so the only one without a comma after it. A
        // status added behind it in the defaults has to be named here instead.
        want += status.name == "reserved" ? "\n" : ",\n";
    }
    want += "  ],\n  \"next_id\": 1,\n  \"issues\": []\n}\n";
    EXPECT_EQ(read_text(file()), want);
}

TEST_F(IssuesFileTest, RepairsOfIssueNumbers) {
    struct Case {
        const char* issues;
        int next_id;
        std::vector<std::uint32_t> want_ids;
        std::uint64_t want_next;
    };
    // In the first case the first 3 keeps its number. The stored next number 2 is too low, so the
    // repairs start at 4: the second 3 becomes 4, the 0 becomes 5, and 6 is next. A stored number
    // that is high enough stays, as 9 does. In the fourth case the issue without a number comes
    // first but gets 2, because 1 is taken by a later issue.
    const Case cases[] = {
        {R"([{"id": 3, "topic": "a"}, {"id": 3, "topic": "b"}, {"id": 0, "topic": "c"}])", 2, {3, 4, 5}, 6},
        {R"([{"id": 1, "topic": "a"}, {"id": 2, "topic": "b"}])", 0, {1, 2}, 3},
        {R"([{"id": 5, "topic": "a"}])", 9, {5}, 9},
        {R"([{"topic": "no id"}, {"id": 1, "topic": "taken"}])", 0, {1, 2}, 3},
        {R"([])", 0, {}, 1},
    };
    for (const Case& c : cases) {
        const std::string text =
            R"({"version": 1, "next_id": )" + std::to_string(c.next_id) + R"(, "issues": )" + c.issues + "}";
        IssueList list = load(text);
        EXPECT_EQ(ids(list), c.want_ids) << text;
        EXPECT_EQ(list.next_id, c.want_next) << text;
        // Loading does not write the repairs; the next save does, and they hold.
        EXPECT_EQ(read_text(file()), text);
        ASSERT_TRUE(save_issues(list));
        auto again = load_issues(file());
        ASSERT_TRUE(again);
        EXPECT_EQ(ids(*again), c.want_ids);
        EXPECT_EQ(again->next_id, c.want_next);
    }
    // The saved form of the damaged file of the first case.
    IssueList damaged =
        load(R"({"version":1,"next_id":2,"issues":[{"id":3,"topic":"a"},{"id":3,"topic":"b"},{"id":0,"topic":"c"}]})");
    ASSERT_TRUE(save_issues(damaged));
    const std::string saved = read_text(file());
    EXPECT_NE(saved.find("\"next_id\": 6,"), std::string::npos) << saved;
    // Finds number and topic together, which the list of numbers cannot show: "b", the second
    // holder of 3, became 4, and "a" was left as it was.
    EXPECT_NE(saved.find("\"id\": 4,\n      \"topic\": \"b\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"id\": 5,\n      \"topic\": \"c\""), std::string::npos) << saved;
}

TEST_F(IssuesFileTest, NumbersNeverWrapPastTheLast32BitNumber) {
    // The last issue number taken: the next number is kept, not wrapped to 0.
    IssueList list = load(R"({"version": 1, "next_id": 0, "issues": [{"id": 4294967295, "topic": "last"}]})");
    // The next number needs more than 32 bits: after 4294967295 it stands at 4294967296, which
    // means that none is left.
    EXPECT_EQ(list.next_id, 4294967296u);
    ASSERT_TRUE(save_issues(list));
    EXPECT_NE(read_text(file()).find("\"next_id\": 4294967296,"), std::string::npos);
    auto reread = load_issues(file());
    ASSERT_TRUE(reread) << reread.error().to_string();
    EXPECT_EQ(reread->next_id, 4294967296u);
    // Even with that issue removed, its number is not given out again.
    ASSERT_TRUE(remove_issue_and_save(list, 4294967295u));
    reread = load_issues(file());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->next_id, 4294967296u);
    // Taken before the failing edit, to show that a refused issue leaves the file's bytes alone.
    const std::string before = read_text(file());
    IssueUpdate topic;
    topic.topic = "one more";
    auto created = create_issue_and_save(list, topic, std::nullopt);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().to_string(),
              "no issue number is left: the numbers up to 4294967295 have all been given out");
    EXPECT_EQ(read_text(file()), before);

    // The last number itself is still given out, once.
    IssueList nearly = load(R"({"version": 1, "next_id": 4294967295})");
    // Works on the list in memory only. The first call takes 4294967295 and moves the next number
    // one past it; the second finds none left and must not add a half-made issue.
    auto last = create_issue(nearly, topic);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, 4294967295u);
    EXPECT_EQ(nearly.next_id, 4294967296u);
    EXPECT_FALSE(create_issue(nearly, topic));
    EXPECT_EQ(nearly.issues.size(), 1u);

    // A repair that would need a number past the last is refused, not wrapped.
    put(R"({"version": 1, "issues": [{"id": 4294967295, "topic": "a"}, {"id": 4294967295, "topic": "b"}]})");
    auto refused = load_issues(file());
    ASSERT_FALSE(refused);
    // Messages run from the outside in: first what is wrong with the file, then the cause.
    EXPECT_EQ(
        refused.error().messages,
        (std::vector<std::string>{fs::path(file()).string() + " is not a list of issues",
                                  "no issue number is left: the numbers up to 4294967295 have all been given out"}));
}

TEST_F(IssuesFileTest, WhatIsNotAListOfIssuesIsRefused) {
    const std::string path = file().string();
    struct Case {
        const char* text;
        std::string outer;
        const char* cause;  // start of the reader's message; null for none
    };
    const std::string not_a_list = path + " is not a list of issues";
    // Most rows pair the general refusal with the reader's cause. A foreign format and a newer
    // version come with one message only, and the newer version has its own wording. 4294967296 is
    // the first number too large for an issue, the word for a priority must match in case, and a
    // byte order mark is not skipped.
    const Case cases[] = {
        {"{}", not_a_list, "missing field `version`"},
        {R"({"version": 1, "format": "vantorel-project"})", not_a_list, nullptr},
        {R"({"version": 2})", path + " was saved by a newer version of Vantorel", nullptr},
        {R"({"version": 1, "issues": [{"priority": "High"}]})", not_a_list, "unknown variant `High`"},
        {R"({"version": 1, "issues": [{"topic": "a", "topic": "b"}]})", not_a_list, "duplicate field `topic`"},
        {R"({"version": 1, "statuses": [{"closed": true}]})", not_a_list, "missing field `name`"},
        {R"({"version": 1, "issues": [{"id": -1}]})", not_a_list, "invalid value: integer `-1`"},
        {R"({"version": 1, "issues": [{"id": 1.5}]})", not_a_list, "invalid type: floating point `1.5`"},
        {R"({"version": 1, "issues": [{"id": 4294967296}]})", not_a_list, "invalid value: integer `4294967296`"},
        {R"({"version": 1, "issues": [{"topic": null}]})", not_a_list, "invalid type: null, expected a string"},
        {R"({"version": 1, "issues": ["topic"]})", not_a_list, "invalid type: string \"topic\", expected struct Issue"},
        {R"({"version": 1, "issues": [{"links": [3]}]})", not_a_list,
         "invalid type: integer `3`, expected struct Link"},
        {R"({"version": 1, "issues": [{"drift": []}]})", not_a_list, "invalid type: sequence, expected struct Drift"},
        {R"({"version": 1} x)", not_a_list, "trailing characters"},
        {"\xEF\xBB\xBF{\"version\": 1}", not_a_list, "expected value"},
        {"not json", not_a_list, ""},  // the parser's own wording
    };
    for (const Case& c : cases) {
        put(c.text);
        auto list = load_issues(file());
        // Has to stop here on success, since the lines below read the error.
        ASSERT_FALSE(list) << c.text;
        EXPECT_EQ(list.error().message(), c.outer) << c.text;
        if (!c.cause) {
            EXPECT_EQ(list.error().messages.size(), 1u) << list.error().to_string();
        } else {
            ASSERT_EQ(list.error().messages.size(), 2u) << list.error().to_string();
            // An empty cause fits any text, so the "not json" row asks only that a second message
            // exists.
            EXPECT_TRUE(list.error().messages[1].starts_with(c.cause)) << list.error().to_string();
        }
    }
    // What is accepted: an empty or absent format, version 0, nulls where allowed, unknown keys.
    IssueList accepted = load(R"({"format": "", "version": 0, "extra": {"x": [1]}, "decision_status": null,
        "issues": [{"id": 1, "topic": "a", "priority": null, "response_type": null, "drift": null, "colour": "red",
                    "links": [{"change": null, "group": null, "unknown": 1}]}]})");
    ASSERT_EQ(accepted.issues.size(), 1u);
    // A null reads the same as a key that is not there: nothing is set.
    EXPECT_FALSE(accepted.decision_status);
    EXPECT_FALSE(accepted.issues[0].priority);
    ASSERT_EQ(accepted.issues[0].links.size(), 1u);
    // The link in the file names no role, so this is the default; its unknown key does not stop it
    // from being read.
    EXPECT_EQ(accepted.issues[0].links[0].role, LinkRole::Raised);
    // An object holding only the version is the default list.
    IssueList defaults = load_issues(dir_.path / "none.json").value();
    // The path is part of the comparison. This list was loaded from a name with no file, so it
    // takes the path of the file that the next line reads.
    defaults.path = file();
    EXPECT_EQ(load(R"({"version": 1})"), defaults);
}

TEST_F(IssuesFileTest, StatusesAreCollapsedAndDeduplicated) {
    IssueList list = load(R"({"version": 1, "statuses": [
        {"name": "  Awaiting \t client  ", "closed": true}, {"name": "awaiting client"}, {"name": " "}]})");
    // Runs of blanks, tabs included, shrink to one space. The second name differs only in case and
    // is dropped, so the first keeps its spelling and its closed flag. The blank name goes as
    // well.
    EXPECT_EQ(list.statuses, (std::vector<IssueStatus>{{"Awaiting client", true}}));
    // A list whose names are all blank ends up empty and does not fall back to the defaults; only
    // an empty array, as in the next check, or a missing key brings them in.
    EXPECT_TRUE(load(R"({"version": 1, "statuses": [{"name": " "}, {"name": ""}]})").statuses.empty());
    EXPECT_EQ(load(R"({"version": 1, "statuses": []})").statuses, default_statuses());
}

TEST_F(IssuesFileTest, SavedFormLeavesOutWhatIsEmptyAndReadsBackEqual) {
    // An issue of nothing but a topic writes id, topic and status only.
    IssueList bare = load(R"({"version": 1, "issues": [{"topic": "Rent"}]})");
    ASSERT_TRUE(save_issues(bare));
    // The status is written even when it is empty, unlike the other empty fields. The number 1
    // comes from the repair on loading.
    EXPECT_NE(read_text(file()).find("  \"issues\": [\n    {\n      \"id\": 1,\n      \"topic\": \"Rent\",\n"
                                     "      \"status\": \"\"\n    }\n  ]\n}\n"),
              std::string::npos)
        << read_text(file());

    IssueList list;
    list.path = file();
    list.statuses = {{"open", false}, {"done", true}};
    // Set, but empty. It has to survive the round trip as "" and not turn into an unset status.
    list.decision_status = std::string();
    list.next_id = 3;
    Issue full;
    full.id = 2;
    full.document = "Lease";
    full.clause = "5.1 (5 Payment)";
    full.context = "Rent is due \"monthly\" \\ quarterly…";
    full.topic = "Rent\tperiod";
    full.our_position = "Monthly\nplease";
    full.their_position = "Quarterly";
    full.priority = IssuePriority::Medium;
    full.owner = "Zoë";
    full.status = "open";
    full.raised = "2025-03-01";
    full.note = std::string("bell\x07");
    full.response_type = ResponseType::AcceptedAsAmended;
    Link change_link;
    change_link.role = LinkRole::Resolved;
    change_link.original = "v1.docx";
    change_link.revised = "v2.docx";
    change_link.change = 4;
    change_link.fingerprint = "00112233aabbccdd";
    change_link.text = "quarterly";
    change_link.added = "2025-03-02";
    // Sets only the group, so the role stays at its default and the two version names are empty;
    // all three are written nevertheless.
    Link group_link;
    group_link.group = 7;
    full.links = {change_link, group_link};
    full.anchored_in = "v2.docx";
    full.drift = Drift{"v3.docx", "", "", "Rent is due monthly", "2025-04-01"};
    list.issues = {full};
    ASSERT_TRUE(save_issues(list));
    const std::string saved = read_text(file());
    // Together the two checks allow exactly one newline at the end.
    EXPECT_TRUE(saved.ends_with("}\n"));
    EXPECT_FALSE(saved.ends_with("\n\n"));
    EXPECT_NE(saved.find("\"decision_status\": \"\""), std::string::npos);
    EXPECT_NE(saved.find(R"("context": "Rent is due \"monthly\" \\ quarterly…")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("topic": "Rent\tperiod")"), std::string::npos);
    EXPECT_NE(saved.find(R"("our_position": "Monthly\nplease")"), std::string::npos);
    EXPECT_NE(saved.find(R"("note": "bell\u0007")"), std::string::npos);
    EXPECT_NE(saved.find(R"("owner": "Zoë")"), std::string::npos);
    // The file joins the words with underscores, while the issue's JSON for display says "accepted
    // as amended".
    EXPECT_NE(saved.find(R"("response_type": "accepted_as_amended")"), std::string::npos);
    // A group link writes its role, both versions and the group, nothing else.
    EXPECT_NE(saved.find("{\n          \"role\": \"raised\",\n          \"original\": \"\",\n"
                         "          \"revised\": \"\",\n          \"group\": 7\n        }"),
              std::string::npos)
        << saved;
    // A taken-out clause keeps its empty text; the empty clause is left out.
    EXPECT_NE(saved.find("\"drift\": {\n        \"version\": \"v3.docx\",\n        \"text\": \"\",\n"),
              std::string::npos)
        << saved;
    // The issue has no closing date, so the key is left out. The status "done" also has a "closed"
    // key, but its value is true and does not match this search.
    EXPECT_EQ(saved.find("\"closed\": \"\""), std::string::npos);
    auto reread = load_issues(file());
    ASSERT_TRUE(reread) << reread.error().to_string();
    // Compares every field together, the path included, which is why the list was given file() as
    // its path above.
    EXPECT_EQ(*reread, list);
}

// An issues file that is there but cannot be read stops every edit, so that
// an edit never replaces issues it could not see.
TEST_F(IssuesFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    IssueUpdate topic;
    topic.topic = "Rent";
    IssueList list;
    list.path = file();

    // Makes issues.json itself a folder. Its parent is created on the way and stays for the steps
    // below.
    fs::create_directories(file());  // a folder in its place
    auto folder = create_issue_and_save(list, topic, std::nullopt);
    ASSERT_FALSE(folder);
    // The second message is the system's own text for reading a folder as a file.
    EXPECT_EQ(folder.error().messages, (std::vector<std::string>{"cannot read " + file().string(), "Is a directory"}));
    EXPECT_TRUE(fs::is_directory(file()));
    // Clears the place for the next obstacle; remove takes away an empty folder as well as a file.
    fs::remove(file());

    // exists() follows a link, so it reports false for this one. A loader that asked only that
    // would take the file for missing, start from the default list and save over the link.
    fs::create_symlink(dir_.path / "elsewhere.json", file());  // a link to nothing
    auto dangling = create_issue_and_save(list, topic, std::nullopt);
    ASSERT_FALSE(dangling);
    EXPECT_EQ(dangling.error().message(), "cannot read " + file().string());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file())));
    // Writing through the link would have created its target.
    EXPECT_FALSE(fs::exists(dir_.path / "elsewhere.json"));
    fs::remove(file());

    // Cut off inside the first issue, as after an incomplete write.
    const std::string damaged = R"({"version": 1, "issues": [{"id": 1, "topic": "kept")";
    put(damaged);
    // The caller's list is empty and in order, yet the edit fails: edit_issues reads the file
    // again first, and the damaged text stops it there.
    auto broken = edit_issues(list, [&](IssueList& fresh) { return edit_issue(fresh, 1, topic, std::nullopt, false); });
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message(), file().string() + " is not a list of issues");
    EXPECT_EQ(read_text(file()), damaged);
    EXPECT_TRUE(list.issues.empty());  // the caller's list is kept as well
}

}  // namespace
}  // namespace vantorel
