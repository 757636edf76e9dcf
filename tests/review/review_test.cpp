/*
 * Builds small display documents in memory, takes the fingerprints of their changes and checks
 * that stored review entries find those changes again. Expected fingerprints are recomputed from
 * bytes spelled out by hand, so a change of layout or hash shows up here. The loading cases pass
 * JSON text and a list of current fingerprints to load_review and look at where each entry lands,
 * what is dropped and what counts as unmatched. The last cases work on real files: the review's
 * file name comes from the content of both documents, so those must be written before a review can
 * be found.
 */
#include "records/review/review.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "document/view/changes.h"

namespace vantorel {
namespace {

// FNV-1a 64 written out here on its own, to check the module against.
std::uint64_t reference_fnv(const std::string& bytes) {
    // An empty input returns this starting value unchanged, which is why the name for "a" and ""
    // below ends in cbf29ce484222325.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The loop variable must be unsigned: the fingerprint bytes contain 0xFF, and a signed char
    // would sign-extend it and flip the upper 56 bits of the hash as well.
    for (unsigned char c : bytes) {
        // The xor comes before the multiplication; the other order is plain FNV-1 and gives
        // different digests. The product wraps modulo 2^64, which is well defined for an unsigned
        // type.
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The defaults describe unchanged text, so a case names a mark or the formatting flag just where
// it matters.
DisplayRun run(std::string text, RevisionMark mark = RevisionMark::None, bool formatting = false) {
    DisplayRun r;
    r.text = std::move(text);
    r.mark = mark;
    r.formatting_changed = formatting;
    return r;
}

// The paragraph's own mark and properties flag are separate from those of its runs: a paragraph
// can be unmarked and still hold inserted text.
DisplayParagraph paragraph(std::vector<DisplayRun> runs, RevisionMark mark = RevisionMark::None,
                           bool properties = false) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    p.mark = mark;
    p.properties_changed = properties;
    return p;
}

// The document has a single story, so fingerprints taken from it through change_fingerprints carry
// story index 0.
DisplayDocument body(std::vector<DisplayBlock> blocks) {
    DisplayDocument d;
    Story s;
    s.name = "Document";
    s.blocks = std::move(blocks);
    d.stories.push_back(std::move(s));
    return d;
}

// hash_hex pads with zeros to 16 digits, so 0xabc becomes 0000000000000abc and both halves of a
// review file name have a fixed width. The original's hash stands before the dash, the revised
// one's after it.
TEST(ContentHash, PublishedVectors) {
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(reference_fnv("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(hash_hex(0xabcull), "0000000000000abc");
    EXPECT_EQ(review_file_name("a", ""), "af63dc4c8601ec8c-cbf29ce484222325.json");
}

TEST(ChangeFingerprint, ParagraphOverTheDocumentedBytes) {
    DisplayParagraph p =
        paragraph({run("The "), run("new", RevisionMark::Inserted), run(" rent", RevisionMark::None, true)},
                  RevisionMark::Inserted, true);
    // Layout: the story index in eight bytes, "p", the paragraph's mark and properties flag, then
    // for each run its mark, its formatting flag and its text, and one 0xFF after the last run.
    // The pieces with zero bytes are given their lengths, since a plain literal would be cut at
    // the first zero: "\0\0The " is two bytes and four characters, hence 6. The byte 0xFF cannot
    // occur in UTF-8 text, so it cannot be mistaken for part of a run.
    std::string bytes = std::string("\x01\0\0\0\0\0\0\0", 8) + "p" + "\x01\x01" + std::string("\0\0The ", 6) +
                        std::string("\x01\0new", 5) + std::string("\0\x01 rent", 7) + "\xFF";
    EXPECT_EQ(change_fingerprint(1, p, std::nullopt), fmt::format("{:016x}", reference_fnv(bytes)));
    // The part number is zero-based as an argument and one-based in the suffix, so 1 gives ".2".
    // It is not hashed: the digits are the same as without it.
    EXPECT_EQ(change_fingerprint(1, p, 1), fmt::format("{:016x}.2", reference_fnv(bytes)));
    // The story index takes all eight bytes, least significant first.
    std::string far = bytes;
    // Bytes 02 01, five zeros and 01 spell 0x0100000000000102. The set top byte would be lost if
    // the index were narrowed to 32 bits before hashing.
    far.replace(0, 8, std::string("\x02\x01\0\0\0\0\0\x01", 8));
    EXPECT_EQ(change_fingerprint(0x0100000000000102ull, p, std::nullopt), fmt::format("{:016x}", reference_fnv(far)));
}

// A row is hashed as a whole, with its cells in order and the nested table reduced to the
// paragraphs it contains.
TEST(ChangeFingerprint, TableRowOverTheDocumentedBytes) {
    DisplayTable nested;
    DisplayRow inner;
    DisplayCell inner_cell;
    inner_cell.mark = RevisionMark::Deleted;  // nested cells add only their paragraphs
    inner_cell.blocks.push_back(paragraph({run("B")}));
    inner.cells.push_back(inner_cell);
    nested.rows.push_back(inner);

    DisplayRow row;
    row.mark = RevisionMark::Deleted;
    DisplayCell first;
    first.blocks.push_back(paragraph({run("A", RevisionMark::Deleted)}));
    DisplayCell second;
    second.mark = RevisionMark::Inserted;
    // The nested table stands before paragraph C, so the expected bytes also fix that blocks are
    // taken in document order: B, then C.
    second.blocks.push_back(nested);
    second.blocks.push_back(paragraph({run("C")}, RevisionMark::MovedTo));
    row.cells = {first, second};

    // After the story index come "r" and the row's mark (2, deleted), then for each cell "c" and
    // its mark, followed by its paragraphs. These have the same form as above but without the "p".
    // The inner row and cell add no "r", "c" or mark of their own, so B follows directly on the
    // second cell's mark.
    std::string bytes = std::string(8, '\0') + "r" + "\x02" + "c" + std::string("\0", 1) +
                        std::string("\0\0\x02\0A\xFF", 6) + "c" + "\x01" + std::string("\0\0\0\0B\xFF", 6) +
                        std::string("\x04\0\0\0C\xFF", 6);
    EXPECT_EQ(change_fingerprint(0, row), fmt::format("{:016x}", reference_fnv(bytes)));
}

TEST(ChangeFingerprint, SeparateChangesOfOneParagraphShareTheDigits) {
    // The unchanged " middle " keeps the two marked runs apart, which makes them two changes of
    // one paragraph.
    DisplayParagraph split = paragraph(
        {run("Keep "), run("new", RevisionMark::Inserted), run(" middle "), run("old", RevisionMark::Deleted)});
    DisplayDocument doc = body({split, paragraph({run("x", RevisionMark::Inserted)})});
    std::string whole = change_fingerprint(0, split, std::nullopt);
    auto prints = change_fingerprints(doc);
    // Two changes come from the split paragraph and one from the second paragraph.
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[0], whole + ".1");
    EXPECT_EQ(prints[1], whole + ".2");
    // The sole change of a paragraph gets no suffix, so its print is just the 16 hex digits.
    EXPECT_EQ(prints[2].size(), 16u);
    // A changed run's text, mark or formatting flag, and an unchanged run's text, all count.
    auto differs = [&](DisplayParagraph other) { return change_fingerprint(0, other, std::nullopt) != whole; };
    // Each copy differs from split in a single property, so a failure points at the one that
    // dropped out of the hash.
    DisplayParagraph a = split;
    a.runs[0].text = "Kept ";
    DisplayParagraph b = split;
    b.runs[1].mark = RevisionMark::MovedTo;
    DisplayParagraph c = split;
    c.runs[3].formatting_changed = true;
    DisplayParagraph e = split;
    e.mark = RevisionMark::Deleted;
    EXPECT_TRUE(differs(a));
    EXPECT_TRUE(differs(b));
    EXPECT_TRUE(differs(c));
    EXPECT_TRUE(differs(e));
    // The story index is hashed too, so the same paragraph in another story has another
    // fingerprint.
    EXPECT_NE(change_fingerprint(1, split, std::nullopt), whole);
}

TEST(MatchFingerprint, Cases) {
    // "a" stands at 0, 2 and 5, so the hint has to choose among equals; "c" appears just as two
    // numbered parts.
    const std::vector<std::string> current = {"a", "b", "a", "c.1", "c.2", "a"};
    struct Case {
        std::uint64_t hint;
        std::string stored;
        std::vector<std::size_t> expected;
    };
    // For hint 4 the distances to 0, 2 and 5 are 4, 2 and 1, so 5 wins. The largest 64-bit hint
    // must also give 5, which a distance calculation that overflowed could miss. A hint past the
    // end does not rule out a match, as "b" with 9 shows. A numbered part that is gone, "c.3",
    // does not fall back to its siblings, and an empty stored print matches nothing.
    const Case cases[] = {
        {2, "a", {2}},  // at its place
        {1, "a", {0}},  // 0 and 2 equally near: the lower
        {4, "a", {5}},  {18446744073709551615ull, "a", {5}},
        {9, "b", {1}},  {0, "c", {3, 4}},  // now listed separately: all parts
        {0, "c.3", {}}, {0, "", {}},
        {0, "z", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_fingerprint(current, c.hint, c.stored), c.expected) << c.hint << " " << c.stored;
}

// A review file whose "changes" are `changes`, plus optional more top-level keys.
std::string review_text(const std::string& changes, const std::string& more = "") {
    // The version digit is at offset 12 of this text, and the newer-version case below replaces it
    // by position. Changing the start of the literal would break that case.
    return "{\"version\": 1, \"original\": \"a.docx\", \"revised\": \"b.docx\", \"saved\": \"s\"" + more +
           ", \"changes\": [" + changes + "]}";
}

std::string entry(std::size_t change, const std::string& fingerprint, const std::string& note) {
    // Doubled braces are fmt's escape for literal ones. The note is inserted without JSON
    // escaping, so it must not hold quotes, backslashes or control characters.
    return fmt::format("{{\"change\": {}, \"fingerprint\": \"{}\", \"note\": \"{}\"}}", change, fingerprint, note);
}

TEST(LoadReview, EntriesFollowTheirChangesAfterAnEarlierInsertion) {
    DisplayTable table;
    DisplayRow row;
    DisplayCell cell;
    cell.blocks.push_back(paragraph({run("cell", RevisionMark::Inserted)}));
    row.cells.push_back(cell);
    table.rows.push_back(row);
    // The intro is unchanged and gets no number, so the changes are 0 for the rent, 1 for the
    // deleted paragraph and 2 for the table row.
    std::vector<DisplayBlock> blocks = {paragraph({run("Intro")}),
                                        paragraph({run("The "), run("rent", RevisionMark::Inserted)}),
                                        paragraph({run("old", RevisionMark::Deleted)}), table};
    DisplayDocument before = body(blocks);
    auto stored = change_fingerprints(before);
    ASSERT_EQ(stored.size(), 3u);
    std::string text = review_text(entry(0, stored[0], "rent") + ", " + entry(1, stored[1], "old") + ", " +
                                   entry(2, stored[2], "row"));

    auto same = load_review(text, stored);
    ASSERT_TRUE(same) << same.error().to_string();
    EXPECT_EQ(same->unmatched, 0u);
    EXPECT_EQ(same->review.entries.at(0).note, "rent");
    EXPECT_EQ(same->review.entries.at(2).note, "row");

    std::vector<DisplayBlock> shifted = blocks;
    // The new clause becomes change 0 and pushes the others up by one. Their prints stay the same,
    // because the hash covers the story index and the content but not the position within the
    // story.
    shifted.insert(shifted.begin(), paragraph({run("New clause", RevisionMark::Inserted)}, RevisionMark::Inserted));
    auto now = change_fingerprints(body(shifted));
    ASSERT_EQ(now.size(), 4u);
    auto loaded = load_review(text, now);
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    EXPECT_EQ(loaded->unmatched, 0u);
    ASSERT_EQ(loaded->review.entries.size(), 3u);
    // The entry stored for index 0 moved to 1 with its print; the new clause must not inherit it
    // just because it now has that number.
    EXPECT_FALSE(loaded->review.entries.contains(0));
    EXPECT_EQ(loaded->review.entries.at(1).note, "rent");
    EXPECT_EQ(loaded->review.entries.at(2).note, "old");
    EXPECT_EQ(loaded->review.entries.at(3).note, "row");
    EXPECT_EQ(loaded->original, "a.docx");
    EXPECT_EQ(loaded->revised, "b.docx");
    EXPECT_EQ(loaded->saved, "s");

    // A change edited again no longer matches.
    std::vector<DisplayBlock> edited = blocks;
    // Going from "rent" to "rents" changes the paragraph's hash. Change 0 still exists, but an
    // entry with a fingerprint does not fall back to its stored index, so it is counted as
    // unmatched.
    edited[1] = paragraph({run("The "), run("rents", RevisionMark::Inserted)});
    auto later = load_review(text, change_fingerprints(body(edited)));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->unmatched, 1u);
    EXPECT_FALSE(later->review.entries.contains(0));
    EXPECT_EQ(later->review.entries.at(1).note, "old");
}

TEST(LoadReview, PlacementPrecedence) {
    // Identical fingerprints: the entry whose stored index holds one stays
    // there and wins over the one that arrives there by nearness.
    auto dup = load_review(review_text(entry(5, "x", "near") + ", " + entry(2, "x", "exact")), {"x", "y", "x"});
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->review.entries.size(), 1u);
    EXPECT_EQ(dup->review.entries.at(2).note, "exact");
    // An entry that loses its place to another did find its change, so it does not count as
    // unmatched.
    EXPECT_EQ(dup->unmatched, 0u);

    // One change that is now three: the entry covers every part not already taken.
    auto parts =
        load_review(review_text(entry(0, "h", "all") + ", " + entry(1, "h.2", "second")), {"h.1", "h.2", "h.3"});
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->review.entries.at(0).note, "all");
    EXPECT_EQ(parts->review.entries.at(1).note, "second");
    EXPECT_EQ(parts->review.entries.at(2).note, "all");

    // Without a fingerprint the stored index is used while it exists.
    auto plain = load_review(review_text("{\"change\": 1, \"note\": \"n\"}, {\"change\": 3, \"note\": \"gone\"}"),
                             {"p", "q", "r"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->review.entries.at(1).note, "n");
    EXPECT_EQ(plain->unmatched, 1u);
}

TEST(LoadReview, TagsColoursGroupsAndDroppedEntries) {
    // Tags are trimmed, inner spacing is collapsed, and later spellings that differ in case are
    // dropped along with blank ones. Colours are matched to tags in the same folded way; an
    // unknown tag or colour name drops that colour. Of the groups, id 0 and the second 3 are
    // dropped, while 9 stays without its unrecognised colour.
    const std::string more =
        ", \"tags\": [\"  For \\t  client \", \"for client\", \"\\u00c4rger\", \"   \", \"RISK\", \"Risk\"]"
        ", \"tag_colours\": {\"for  CLIENT\": \" Teal \", \"Unknown\": \"pink\", \"\\u00e4rger\": \"nope\","
        " \"risk\": \"olive\", \"RISK\": \"brown\"}"
        ", \"groups\": [{\"id\": 3, \"title\": \"Money\", \"colour\": \" PINK\"}, {\"id\": 0, \"title\": \"zero\"},"
        " {\"id\": 3, \"title\": \"again\"}, {\"id\": 9, \"title\": \"Dates\", \"rationale\": \"r\", \"colour\": "
        "\"red\"}]";
    // These entries have no fingerprint, so they are placed by index. Entry 2 refers to group 7,
    // which does not exist, and loses the group but keeps its note and tags.
    const std::string changes =
        "{\"change\": 0, \"reviewed\": false, \"note\": \" \\n \"},"
        "{\"change\": 1, \"group\": 7},"
        "{\"change\": 2, \"group\": 7, \"note\": \"kept\", \"tags\": [\" \", \"new  tag\", \"risk\"]},"
        "{\"change\": 3, \"group\": 9, \"decision\": \"decline\"}";
    auto loaded = load_review(review_text(changes, more), {"a", "b", "c", "d"});
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const Review& r = loaded->review;
    // "new tag" was not in the stored catalogue; the entry that uses it adds it at the end, while
    // "risk" resolves to the existing "RISK".
    EXPECT_EQ(r.tags, (std::vector<std::string>{"For client", "\xC3\x84rger", "RISK", "new tag"}));
    // "risk" and "RISK" both name "RISK": the later name in byte order wins.
    EXPECT_EQ(r.tag_colours,
              (std::map<std::string, TagColour>{{"For client", TagColour::Teal}, {"RISK", TagColour::Olive}}));
    EXPECT_EQ(r.groups, (std::vector<GroupEntry>{{3, "Money", "", TagColour::Pink}, {9, "Dates", "r", std::nullopt}}));
    // The next id is one above the highest kept id, 9.
    EXPECT_EQ(r.next_group_id, 10u);
    // Entries 0 and 1 found their changes and were dropped for being empty, which is not the same
    // as unmatched.
    EXPECT_EQ(loaded->unmatched, 0u);
    ASSERT_EQ(r.entries.size(), 2u);  // 0: nothing left; 1: only a group that does not exist
    EXPECT_EQ(r.entries.at(2), (ChangeEntry{{"new tag", "RISK"}, "kept", std::nullopt, false, std::nullopt}));
    EXPECT_EQ(r.entries.at(3), (ChangeEntry{{}, "", 9, false, ChangeDecision::Decline}));
    EXPECT_EQ(group_changes(r, 9), (std::vector<std::size_t>{3}));

    // An older version number and a missing list of changes are both accepted and give a new,
    // empty review.
    auto none = load_review("{\"version\": 0}", {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->review, new_review());
    EXPECT_EQ(none->review.next_group_id, 1u);

    // 4294967295 is the largest 32-bit value. The next id stays there instead of wrapping to 0, an
    // id that loading drops.
    auto top = load_review("{\"version\": 1, \"groups\": [{\"id\": 4294967295, \"title\": \"t\"}]}", {});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->review.next_group_id, 4294967295u);
}

TEST(LoadReview, Failures) {
    // Offset 12 is the version digit, so this turns version 1 into 2 and leaves the rest valid.
    auto newer = load_review(review_text(entry(0, "a", "n")).replace(12, 1, "2"), {"a"});
    ASSERT_FALSE(newer);
    EXPECT_EQ(newer.error().to_string(), "the review was saved by a newer version of the app");
    auto bad = load_review("{}", {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "not a review file: missing field `version` at line 1 column 2");
    // message() gives the outermost message alone, while to_string() appends the cause after a
    // colon.
    EXPECT_EQ(bad.error().message(), "not a review file");
}

TEST(InternReviewTag, FoldsSpacingAndCase) {
    Review r = new_review();
    // The no-break space counts as spacing, so the mixed run between the words becomes one plain
    // space.
    EXPECT_EQ(intern_review_tag(r, "  Key \u00a0  term\t"), "Key term");
    // The first spelling is stored and returned for later ones that differ in case; no second tag
    // is added.
    EXPECT_EQ(intern_review_tag(r, "KEY TERM"), "Key term");
    EXPECT_EQ(intern_review_tag(r, "\xC3\xA9T\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    // É and é are two-byte characters in UTF-8, so a lower-casing that handled ASCII alone would
    // store a second tag here.
    EXPECT_EQ(intern_review_tag(r, "\xC3\x89T\xC3\x89"), "\xC3\xA9T\xC3\xA9");  // full Unicode lower case
    EXPECT_EQ(intern_review_tag(r, " \n "), std::nullopt);
    EXPECT_EQ(r.tags, (std::vector<std::string>{"Key term", "\xC3\xA9T\xC3\xA9"}));
}

TEST(GroupsWithChanges, ListsGroupsInOrderWithTheirChanges) {
    Review r = new_review();
    // The order 9, 3, 5 is not sorted by id, which shows that the result follows the review's own
    // list. Group 5 has no changes and is left out of the listing.
    r.groups = {{9, "Nine", "", std::nullopt}, {3, "Three", "", std::nullopt}, {5, "Empty", "", std::nullopt}};
    // Change 4 is assigned before change 0, yet the indices must come back in ascending order.
    r.entries[4].group = 3;
    r.entries[0].group = 3;
    r.entries[2].group = 9;
    r.entries[1].note = "no group";
    EXPECT_EQ(group_changes(r, 3), (std::vector<std::size_t>{0, 4}));
    EXPECT_TRUE(group_changes(r, 5).empty());
    auto listed = groups_with_changes(r);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].group.id, 9u);
    EXPECT_EQ(listed[0].changes, (std::vector<std::size_t>{2}));
    EXPECT_EQ(listed[1].group.id, 3u);
    EXPECT_EQ(listed[1].changes, (std::vector<std::size_t>{0, 4}));
}

// Each case works in a folder named after itself, so cases do not see each other's review files.
class ComparisonReviewFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) /
               fmt::format("review-{}", testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left this folder behind, and an old review file in it
        // would spoil the cases that expect none.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "reviews");
        write(dir_ / "a.docx", "original bytes");
        write(dir_ / "b.docx", "revised bytes");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are on file
        // before the next call reads them. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::filesystem::path review_path() const {
        // These two strings must equal the contents written in SetUp; otherwise the review lands
        // under a name that the loader does not look for.
        return dir_ / "reviews" / review_file_name("original bytes", "revised bytes");
    }
    std::optional<Review> load(const std::vector<std::string>& current) const {
        return load_comparison_review(dir_ / "reviews", dir_ / "a.docx", dir_ / "b.docx", current);
    }

    std::filesystem::path dir_;
};

TEST_F(ComparisonReviewFiles, FoundByBothDocumentsContent) {
    EXPECT_EQ(load({"f"}), std::nullopt);  // no review file
    write(review_path(), review_text(entry(0, "f", "hello")));
    auto review = load({"f"});
    ASSERT_TRUE(review);
    EXPECT_EQ(review->entries.at(0).note, "hello");
    // Over the redline's preview.
    DisplayDocument doc = body({paragraph({run("x", RevisionMark::Inserted)})});
    // This replaces the earlier file. The overload taking a document has to derive the same
    // fingerprints from the preview as change_fingerprints does here.
    write(review_path(), review_text(entry(0, change_fingerprints(doc)[0], "from preview")));
    auto from_preview = load_comparison_review(dir_ / "reviews", dir_ / "a.docx", dir_ / "b.docx", doc);
    ASSERT_TRUE(from_preview);
    EXPECT_EQ(from_preview->entries.at(0).note, "from preview");
    // Documents in the other order name another file.
    EXPECT_EQ(load_comparison_review(dir_ / "reviews", dir_ / "b.docx", dir_ / "a.docx", std::vector<std::string>{"f"}),
              std::nullopt);
}

TEST_F(ComparisonReviewFiles, EveryFailureGivesNoReview) {
    // A valid review is in place first, so the missing document alone explains the empty result.
    write(review_path(), review_text(entry(0, "f", "x")));
    EXPECT_EQ(
        load_comparison_review(dir_ / "reviews", dir_ / "missing.docx", dir_ / "b.docx", std::vector<std::string>{"f"}),
        std::nullopt);
    // One entry without its fields fails the whole file; it is not skipped while the rest loads.
    write(review_path(), "{\"version\": 1, \"changes\": [{}]}");
    EXPECT_EQ(load({"f"}), std::nullopt);
    write(review_path(), "{\"version\": 2}");
    EXPECT_EQ(load({"f"}), std::nullopt);
    write(review_path(), "{\"version\": 1, \"saved\": \"\xFF\"}");
    EXPECT_EQ(load({"f"}), std::nullopt);
    // The same shape with valid UTF-8 loads, so the stray 0xFF byte was what made the previous
    // file fail.
    write(review_path(), "{\"version\": 1, \"saved\": \"\xC3\xA9\"}");
    EXPECT_TRUE(load({"f"}).has_value());
}

}  // namespace
}  // namespace vantorel
