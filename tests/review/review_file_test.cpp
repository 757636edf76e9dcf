/*
 * Checks how the saved review file is read from its JSON text: what is accepted, what each value
 * becomes, and the exact message when a file is refused. Most cases vary a single change entry,
 * which with_entry wraps in the smallest file that parses; entry_of then reads it back. The first
 * test covers the lenient side, with missing, unknown and repeated keys and the shorter ways to
 * write groups and decisions. The second compares whole messages with line and column, so the
 * place where a fault is noticed is part of what is tested.
 */
#include "records/review/review_file.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

// A file of one entry whose keys after "change" are `rest`.
std::string with_entry(const std::string& rest) {
    // The extra keys have to start with a comma, or be empty. They begin at column 40, which the
    // columns in the messages below build on.
    return "{\"version\": 1, \"changes\": [{\"change\": 2" + rest + "}]}";
}

ChangeEntry entry_of(const std::string& text) {
    // The message behind EXPECT_TRUE is put together only on failure, so the error is not read
    // from a good result. ASSERT_TRUE cannot be used here, as it needs a function that returns
    // nothing.
    auto f = parse_review_file(text);
    EXPECT_TRUE(f) << text << ": " << f.error().to_string();
    // A failed parse or a file without changes gives an empty entry; without this the next line
    // would read a change that is not there.
    if (!f || f->changes.empty()) return {};
    return f->changes[0].entry;
}

TEST(ReviewFileRead, WholeFileAndLenientForms) {
    // The version is the one key a file must have. The others become empty texts, lists and maps.
    auto only_version = parse_review_file("{\"version\": 1}");
    ASSERT_TRUE(only_version);
    EXPECT_EQ(*only_version, (ReviewFile{1, "", "", "", {}, {}, {}, {}}));

    // Three lenient points meet here. Risk has two colours and the later one wins, because the
    // colours are a free map and not fixed fields. A group may be an object or a list, and a list
    // may stop after the title. Unknown keys are dropped, even when repeated as "x" is, and "Note"
    // is unknown because capitals count.
    const std::string text = R"({
  "version": 1, "original": "a.docx", "revised": "b.docx", "saved": "2026-01-02T03:04:05Z",
  "tags": ["Risk", "Price"], "tag_colours": {"Risk": "teal", "Risk": "pink"},
  "groups": [{"id": 3, "title": "Money", "rationale": "why", "colour": null, "Extra": 1},
             [4, "Dates", "", "olive"], [5, "Plain"]],
  "changes": [{"fingerprint": "00000000000000ff.2", "change": 7, "tags": ["Risk"], "note": "n",
               "reviewed": true, "group": 3, "decision": "accept", "Note": "dropped", "x": 1, "x": 2}]
})";
    auto f = parse_review_file(text);
    ASSERT_TRUE(f) << f.error().to_string();
    EXPECT_EQ(f->original, "a.docx");
    EXPECT_EQ(f->saved, "2026-01-02T03:04:05Z");
    EXPECT_EQ(f->tag_colours.at("Risk"), "pink");
    ASSERT_EQ(f->groups.size(), 3u);
    EXPECT_EQ(f->groups[0], (StoredGroupEntry{3, "Money", "why", std::nullopt}));
    EXPECT_EQ(f->groups[1], (StoredGroupEntry{4, "Dates", "", "olive"}));
    EXPECT_EQ(f->groups[2], (StoredGroupEntry{5, "Plain", "", std::nullopt}));
    ASSERT_EQ(f->changes.size(), 1u);
    EXPECT_EQ(f->changes[0], (StoredChangeEntry{7, "00000000000000ff.2",
                                                ChangeEntry{{"Risk"}, "n", 3, true, ChangeDecision::Accept}}));

    EXPECT_EQ(entry_of(with_entry("")), ChangeEntry{});
    EXPECT_EQ(entry_of(with_entry(", \"decision\": null")).decision, std::nullopt);
    // A decision may also be written as an object with one key, whose value has to be null or an
    // empty object.
    EXPECT_EQ(entry_of(with_entry(", \"decision\": {\"decline\": null}")).decision, ChangeDecision::Decline);
    EXPECT_EQ(entry_of(with_entry(", \"decision\": {\"accept\": {}}")).decision, ChangeDecision::Accept);
    EXPECT_EQ(entry_of(with_entry(", \"group\": null")).group, std::nullopt);
    // The largest group id that fits in 32 bits; one more is refused in the next test.
    EXPECT_EQ(entry_of(with_entry(", \"group\": 4294967295")).group, 4294967295u);
    EXPECT_EQ(entry_of(with_entry(", \"Note\": \"x\"")).note, "");
    // Colour names outside the seven still read as text here.
    auto odd = parse_review_file("{\"version\": 1, \"groups\": [{\"id\": 1, \"title\": \"t\", \"colour\": \"red\"}]}");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->groups[0].colour, "red");
}

TEST(ReviewFileRead, RefusedFilesAndTheirMessages) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns count from 1 and tell where reading stood when the fault was noticed. A missing
    // field shows at the closing brace, so {"tags": []} fails at column 12, its last character. A
    // repeated "version" shows at the end of the second key, column 24. Faults in an entry's other
    // keys wait for its closing brace: "reviewed": 1 ends at column 54 and is reported at 55.
    // Groups may be lists, but changes may not.
    const Case cases[] = {
        {"{\"tags\": []}", "missing field `version` at line 1 column 12"},
        {"{\"version\": 1, \"version\": 1}", "duplicate field `version` at line 1 column 24"},
        {"{\"version\": 1, \"saved\": 5}", "invalid type: integer `5`, expected a string at line 1 column 25"},
        {"{\"version\": 1, \"tag_colours\": [\"x\"]}", "invalid type: sequence, expected a map at line 1 column 30"},
        {"{\"version\": 1, \"groups\": {}}", "invalid type: map, expected a sequence at line 1 column 25"},
        {"[1, \"\", \"\", \"\", [], {}, [], [], 0]", "trailing characters at line 1 column 33"},
        {"[]", "invalid length 0, expected struct ReviewFile with 8 elements at line 1 column 2"},
        {"true", "invalid type: boolean `true`, expected struct ReviewFile at line 1 column 4"},
        // Groups.
        {"{\"version\": 1, \"groups\": [{\"id\": 1}]}", "missing field `title` at line 1 column 35"},
        {"{\"version\": 1, \"groups\": [[1]]}",
         "invalid length 1, expected struct GroupEntry with 4 elements at line 1 column 29"},
        {"{\"version\": 1, \"groups\": [[1, \"t\", \"r\", null, 5]]}", "trailing characters at line 1 column 47"},
        {"{\"version\": 1, \"groups\": [{\"id\": -3, \"title\": \"t\"}]}",
         "invalid value: integer `-3`, expected u32 at line 1 column 35"},
        {"{\"version\": 1, \"groups\": [{\"id\": 1, \"title\": \"t\", \"colour\": 2}]}",
         "invalid type: integer `2`, expected a string at line 1 column 61"},
        {"{\"version\": 1, \"groups\": [7]}",
         "invalid type: integer `7`, expected struct GroupEntry at line 1 column 27"},
        // Entries: "change" and "fingerprint" where they stand, the rest at the entry's closing brace.
        {"{\"version\": 1, \"changes\": [[2, \"f\"]]}",
         "invalid type: sequence, expected struct ChangeEntry at line 1 column 27"},
        {"{\"version\": 1, \"changes\": [{\"note\": \"n\"}]}", "missing field `change` at line 1 column 40"},
        {"{\"version\": 1, \"changes\": [{\"change\": -1}]}",
         "invalid value: integer `-1`, expected usize at line 1 column 40"},
        {"{\"version\": 1, \"changes\": [{\"change\": 1, \"change\": 1}]}",
         "duplicate field `change` at line 1 column 49"},
        {"{\"version\": 1, \"changes\": [{\"change\": 1, \"fingerprint\": 9}]}",
         "invalid type: integer `9`, expected a string at line 1 column 57"},
        {with_entry(", \"note\": \"a\", \"note\": \"b\", \"x\": 0"), "duplicate field `note` at line 1 column 74"},
        {with_entry(", \"reviewed\": null"), "invalid type: null, expected a boolean at line 1 column 58"},
        {with_entry(", \"reviewed\": 1"), "invalid type: integer `1`, expected a boolean at line 1 column 55"},
        {with_entry(", \"tags\": \"Risk\""), "invalid type: string \"Risk\", expected a sequence at line 1 column 56"},
        {with_entry(", \"group\": 4294967296"),
         "invalid value: integer `4294967296`, expected u32 at line 1 column 61"},
        {with_entry(", \"group\": -1"), "invalid value: integer `-1`, expected u32 at line 1 column 53"},
        {with_entry(", \"decision\": \"Accept\""),
         "unknown variant `Accept`, expected `accept` or `decline` at line 1 column 62"},
        {with_entry(", \"decision\": {\"accept\": null, \"decline\": null}"),
         "invalid value: map, expected map with a single key at line 1 column 87"},
        {with_entry(", \"decision\": {}"), "invalid value: map, expected map with a single key at line 1 column 56"},
        {with_entry(", \"decision\": {\"decline\": true}"),
         "invalid type: boolean `true`, expected unit at line 1 column 71"},
        {with_entry(", \"decision\": 1"), "invalid type: integer `1`, expected string or map at line 1 column 55"},
    };
    for (const Case& c : cases) {
        auto f = parse_review_file(c.text);
        // Stops the test if a file is accepted after all, since there would be no error for the
        // next line to read.
        ASSERT_FALSE(f) << c.text;
        EXPECT_EQ(f.error().to_string(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace vantorel
