/*
 * Pins the JSON form of a comment file byte for byte, in both directions. One sample value feeds
 * the exact-layout test and the save, load, save test, so a field added to the sample changes the
 * expected text of the first and is checked for loss by the second. The reading tests go from
 * short texts to either the value they must give or the whole error message with its line and
 * column. The last test checks colour names on their own, since the file reader keeps colours as
 * plain strings.
 */
#include "records/text_comments/comment_file.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

// Two comments at opposite ends: the first fills nearly every field, the second sets only its id,
// uid and an empty anchor. Together they show which keys are written when there is something to
// say and which are left out.
CommentFile sample_file() {
    CommentFile file;
    file.document = "Lease \"final\".docx";
    file.saved = "2026-03-01T10:00:00Z";
    file.tags = {"Pricing", "For client"};
    // Listed here with Pricing first, but written in name order, so "For client" comes first in
    // the expected text. The tags above keep the order they were given.
    file.tag_colours = {{"Pricing", "teal"}, {"For client", "olive"}};
    file.next_id = 3;
    TextComment full;
    full.id = 1;
    full.uid = "c1";
    // The paragraph is 2^64 - 1, the largest 64-bit unsigned value. A writer or reader that passed
    // it through a double would round it and fail the tests.
    full.anchor = {18446744073709551615ull, "rent", "the ", " is due", "4.2 (Rent)"};
    full.text = "Too high\nsee \\ note\x01";
    full.tags = {"Pricing"};
    full.author = "Ann";
    full.created = "2026-03-01T09:00:00Z";
    full.resolved = Resolved{"Bob", "2026-03-02T09:00:00Z"};
    // The slash and the two UTF-8 bytes of é must come out as they are, without escapes.
    full.replies = {Reply{"Bob", "2026-03-01T11:00:00Z", "Agreed / \xC3\xA9"}};
    // The middle string is empty, so the written "carried" has only "from" and "state".
    full.carried = Carried{"0123456789abcdef", "", CarriedState::Changed};
    TextComment highlight;
    highlight.id = 2;
    highlight.uid = "c2";
    highlight.anchor = {0, "", "", "", ""};
    file.comments = {full, highlight};
    return file;
}

TEST(CommentFileWrite, ExactLayoutOrderAndOmittedKeys) {
    const char* expected = R"json({
  "version": 1,
  "document": "Lease \"final\".docx",
  "saved": "2026-03-01T10:00:00Z",
  "tags": [
    "Pricing",
    "For client"
  ],
  "tag_colours": {
    "For client": "olive",
    "Pricing": "teal"
  },
  "next_id": 3,
  "comments": [
    {
      "id": 1,
      "uid": "c1",
      "anchor": {
        "paragraph": 18446744073709551615,
        "quote": "rent",
        "prefix": "the ",
        "suffix": " is due",
        "clause": "4.2 (Rent)"
      },
      "text": "Too high\nsee \\ note\u0001",
      "tags": [
        "Pricing"
      ],
      "author": "Ann",
      "created": "2026-03-01T09:00:00Z",
      "resolved": {
        "by": "Bob",
        "at": "2026-03-02T09:00:00Z"
      },
      "replies": [
        {
          "author": "Bob",
          "date": "2026-03-01T11:00:00Z",
          "text": "Agreed / é"
        }
      ],
      "carried": {
        "from": "0123456789abcdef",
        "state": "changed"
      }
    },
    {
      "id": 2,
      "uid": "c2",
      "anchor": {
        "paragraph": 0,
        "quote": ""
      },
      "text": "",
      "author": "",
      "created": ""
    }
  ]
})json";
    EXPECT_EQ(comment_file_json(sample_file()), expected);

    // No colours: no "tag_colours"; empty lists still written.
    CommentFile empty;
    EXPECT_EQ(comment_file_json(empty),
              "{\n  \"version\": 1,\n  \"document\": \"\",\n  \"saved\": \"\",\n  \"tags\": [],\n"
              "  \"next_id\": 0,\n  \"comments\": []\n}");
}

TEST(CommentFileRead, SaveLoadSaveGivesIdenticalBytes) {
    const std::string first = comment_file_json(sample_file());
    auto loaded = parse_comment_file(first);
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    // Comparing bytes alone would miss a field that the writer drops, because both saves would
    // lack it. Comparing the loaded value with the sample catches that.
    EXPECT_EQ(*loaded, sample_file());
    EXPECT_EQ(comment_file_json(*loaded), first);

    // A hand-written file in the other accepted forms settles after one save.
    const std::string hand =
        "\r\n\t{\"comments\": [[7, \"u7\", [3, \"q\"], \"t\", [\"A\"], \"me\", \"now\", null, [[\"r\", \"d\", \"x\"]],"
        " {\"from\": \"k\", \"state\": {\"deleted\": null}}]], \"extra\": {\"a\": [1, {\"b\": null}]},"
        " \"tag_colours\": {\"A\": \"pink\", \"A\": \"Teal \"}, \"version\": 9} ";
    // The comment is given as an array, its ten values in field order, and its anchor as a shorter
    // array whose missing strings become empty. The state is an object with a null value, and the
    // unknown key "extra" is skipped with all its nested content.
    auto a = parse_comment_file(hand);
    ASSERT_TRUE(a) << a.error().to_string();
    const std::string saved = comment_file_json(*a);
    auto b = parse_comment_file(saved);
    ASSERT_TRUE(b) << b.error().to_string();
    EXPECT_EQ(comment_file_json(*b), saved);
    // Reading keeps the version it finds, 9, but saving writes 1. The two loaded values therefore
    // differ, which is why the check above compares saved texts.
    EXPECT_EQ(a->version, 9u);
    EXPECT_EQ(b->version, 1u);
    EXPECT_EQ(a->tag_colours.at("A"), "Teal ");  // the last of a repeated name; any string is taken
    ASSERT_EQ(a->comments.size(), 1u);
    const TextComment& c = a->comments[0];
    EXPECT_EQ(c.anchor, (TextAnchor{3, "q", "", "", ""}));
    EXPECT_EQ(c.replies, (std::vector<Reply>{{"r", "d", "x"}}));
    EXPECT_FALSE(c.resolved.has_value());
    EXPECT_EQ(c.carried, (Carried{"k", "", CarriedState::Deleted}));
}

// A minimal valid file around one comment whose fields are `comment`.
std::string with_comment(const std::string& comment) {
    // The argument is pasted straight after the anchor, so it must begin with a comma. The text
    // before it is 62 characters long, which gives the columns expected below: in `, "id": 2` the
    // second key ends at 62 + 6 = 68.
    return "{\"version\": 1, \"comments\": [{\"id\": 1, \"uid\": \"u\", \"anchor\": {}" + comment + "}]}";
}

TEST(CommentFileRead, LenientReadings) {
    // Returns the first comment, or a blank one when the text is refused or holds no comments. It
    // uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    auto one = [](const std::string& text) {
        auto f = parse_comment_file(text);
        EXPECT_TRUE(f) << text << ": " << f.error().to_string();
        return f && !f->comments.empty() ? f->comments[0] : TextComment{};
    };
    // Null means not resolved, while an empty object means resolved with an empty name and date.
    EXPECT_FALSE(one(with_comment(", \"resolved\": null")).resolved.has_value());
    EXPECT_EQ(one(with_comment(", \"resolved\": {}")).resolved, (Resolved{"", ""}));
    EXPECT_EQ(one(with_comment(", \"resolved\": [\"x\"]")).resolved, (Resolved{"x", ""}));
    EXPECT_FALSE(one(with_comment(", \"carried\": null")).carried.has_value());
    // Key names are case-sensitive: "Text" counts as an unknown key and leaves the text empty. The
    // "Author" below is skipped the same way, so its number is no type error.
    EXPECT_EQ(one(with_comment(", \"Text\": \"hidden\"")).text, "");
    EXPECT_EQ(one(with_comment(", \"carried\": {\"from\": \"k\", \"state\": {\"changed\": null}}")).carried->state,
              CarriedState::Changed);
    EXPECT_EQ(one(with_comment(", \"carried\": [\"k\", \"old.docx\", \"not_changed\"]")).carried,
              (Carried{"k", "old.docx", CarriedState::NotChanged}));
    EXPECT_EQ(one(with_comment(", \"replies\": [{\"text\": \"t\", \"Author\": 5}]")).replies,
              (std::vector<Reply>{{"", "", "t"}}));

    auto file = parse_comment_file("{\"version\": 1}");
    ASSERT_TRUE(file);
    // Only the version is required in an object; the rest falls back to empty or 0. An array may
    // also stop early, as the next case does after two values.
    EXPECT_EQ(*file, (CommentFile{1, "", "", {}, {}, 0, {}}));
    auto arrays = parse_comment_file("[4, \"d.docx\"]");
    ASSERT_TRUE(arrays) << arrays.error().to_string();
    EXPECT_EQ(arrays->version, 4u);
    EXPECT_EQ(arrays->document, "d.docx");
}

TEST(CommentFileRead, RefusedFilesAndTheirMessages) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns count from 1. A wrong scalar is reported at its last character: null in columns 28
    // to 31 gives 31. A wrong array or object is reported just before its opening bracket: `[` in
    // column 31 gives 30. A missing field is reported at the closing brace, and trailing text at
    // its first character. 4294967296 is 2^32, one more than a u32 holds. In the nesting case the
    // 129th bracket is refused, and that error wins over the wrong type of the first element.
    const Case cases[] = {
        {"{}", "missing field `version` at line 1 column 2"},
        {"{\"version\": 1, \"version\": 1}", "duplicate field `version` at line 1 column 24"},
        {"{\"version\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {"{\"version\": 1, \"next_id\": 4294967296}",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 36"},
        {"{\"version\": \"1\"}", "invalid type: string \"1\", expected u32 at line 1 column 15"},
        {"{\"version\": 1, \"document\": null}", "invalid type: null, expected a string at line 1 column 31"},
        {"{\"version\": 1, \"tags\": \"x\"}", "invalid type: string \"x\", expected a sequence at line 1 column 26"},
        {"{\"version\": 1, \"tags\": [1]}", "invalid type: integer `1`, expected a string at line 1 column 25"},
        {"{\"version\": 1, \"tag_colours\": []}", "invalid type: sequence, expected a map at line 1 column 30"},
        {"{\"version\": 1, \"comments\": {}}", "invalid type: map, expected a sequence at line 1 column 27"},
        {"{\"version\": 1, \"comments\": [true]}",
         "invalid type: boolean `true`, expected struct TextComment at line 1 column 32"},
        {"[]", "invalid length 0, expected struct CommentFile with 7 elements at line 1 column 2"},
        {"[1, \"\", \"\", [], {}, 0, [], 8]", "trailing characters at line 1 column 28"},
        {"\"x\"", "invalid type: string \"x\", expected struct CommentFile at line 1 column 3"},
        {"{\"version\": 1} {}", "trailing characters at line 1 column 16"},
        {"\xEF\xBB\xBF{\"version\": 1}", "expected value at line 1 column 1"},
        {std::string(129, '[') + std::string(129, ']'), "recursion limit exceeded at line 1 column 129"},
        // Inside a comment.
        {"{\"version\": 1, \"comments\": [{\"id\": 1, \"anchor\": {}}]}", "missing field `uid` at line 1 column 51"},
        {"{\"version\": 1, \"comments\": [[1, \"u\"]]}",
         "invalid length 2, expected struct TextComment with 10 elements at line 1 column 36"},
        {with_comment(", \"id\": 2"), "duplicate field `id` at line 1 column 68"},
        {"{\"version\": 1, \"comments\": [{\"id\": 1.0, \"uid\": \"u\", \"anchor\": {}}]}",
         "invalid type: floating point `1.0`, expected u32 at line 1 column 38"},
        {"{\"version\": 1, \"comments\": [{\"id\": 1, \"uid\": \"u\", \"anchor\": {\"paragraph\": -2}}]}",
         "invalid value: integer `-2`, expected usize at line 1 column 76"},
        {"{\"version\": 1, \"comments\": [{\"id\": 1, \"uid\": \"u\", \"anchor\": \"p\"}]}",
         "invalid type: string \"p\", expected struct TextAnchor at line 1 column 63"},
        {"{\"version\": 1, \"comments\": [{\"id\": 1, \"uid\": \"u\", \"anchor\": [0, \"q\", \"\", \"\", \"\", 6]}]}",
         "trailing characters at line 1 column 82"},
        {with_comment(", \"text\": null"), "invalid type: null, expected a string at line 1 column 76"},
        {with_comment(", \"resolved\": 5"), "invalid type: integer `5`, expected struct Resolved at line 1 column 77"},
        {with_comment(", \"replies\": [{\"author\": \"a\"}]"), "missing field `text` at line 1 column 91"},
        {with_comment(", \"replies\": [[\"a\"]]"),
         "invalid length 1, expected struct Reply with 3 elements at line 1 column 81"},
        {with_comment(", \"carried\": {}"), "missing field `from` at line 1 column 77"},
        {with_comment(", \"carried\": {\"from\": \"k\"}"), "missing field `state` at line 1 column 88"},
        {with_comment(", \"carried\": [\"k\"]"),
         "invalid length 1, expected struct Carried with 3 elements at line 1 column 80"},
        {with_comment(", \"carried\": \"k\""),
         "invalid type: string \"k\", expected struct Carried at line 1 column 78"},
        {with_comment(", \"carried\": {\"from\": \"k\", \"state\": \"Changed\"}"),
         "unknown variant `Changed`, expected one of `not_changed`, `changed`, `deleted` at line 1 column 107"},
        {with_comment(", \"carried\": {\"from\": \"k\", \"state\": {\"changed\": 1}}"),
         "invalid type: integer `1`, expected unit at line 1 column 111"},
        // Multi-line text: the position counts lines and the columns within one.
        {"{\n  \"version\": 1,\n  \"comments\": [\n    {\"id\": 1}\n  ]\n}", "missing field `uid` at line 4 column 13"},
    };
    for (const Case& c : cases) {
        auto f = parse_comment_file(c.text);
        // ASSERT, because error() is read next; a text that is wrongly accepted ends the test, and
        // the cases after it do not run.
        ASSERT_FALSE(f) << c.text;
        EXPECT_EQ(f.error().to_string(), c.error) << c.text;
    }
}

TEST(TagColours, NamesAndParsing) {
    // Case is ignored and surrounding space is trimmed, including the no-break space (C2 A0) and
    // the ideographic space (E3 80 80) around Olive. A space inside the name is not removed, so
    // "pur ple" is no colour.
    const std::pair<std::string, std::optional<TagColour>> cases[] = {
        {"purple", TagColour::Purple}, {" TEAL\t", TagColour::Teal}, {"\xC2\xA0Olive\xE3\x80\x80", TagColour::Olive},
        {"Slate", TagColour::Slate},   {"red", std::nullopt},        {"", std::nullopt},
        {"pur ple", std::nullopt},
    };
    for (const auto& [text, colour] : cases) EXPECT_EQ(parse_tag_colour(text), colour) << text;
    // Covers the enum values 0 to 6; a colour with a higher value is tested only once this bound
    // is raised.
    for (int i = 0; i < 7; ++i) {
        auto colour = static_cast<TagColour>(i);
        EXPECT_EQ(parse_tag_colour(tag_colour_name(colour)), colour);
    }
    // The loop would still pass if two names were swapped in both functions, so one spelling is
    // fixed here, in lower case.
    EXPECT_EQ(tag_colour_name(TagColour::Brown), "brown");
}

}  // namespace
}  // namespace vantorel
