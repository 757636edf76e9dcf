/*
 * Pins, byte for byte, how a comment file is rendered as a Markdown listing and as JSON, and the
 * order in which its comments come out. The comments are built in memory by two helpers, so no
 * document is opened; the JSON test assembles its store by hand and derives the paragraphs from a
 * preview before rendering. The boolean given to the listing calls decides whether resolved
 * comments are included. Comments are stored out of order on purpose, so the expected texts also
 * check the sorting by paragraph, then id.
 */
#include "records/comment_store/listings.h"

#include <gtest/gtest.h>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// Paragraph numbers are zero-based here but printed one-based: paragraph 5 is listed as "Paragraph
// 6". Clause, context, tags, replies, resolution and carried state stay at their defaults, so each
// test sets only what it checks. The uid follows from the id, so distinct ids give distinct uids.
TextComment comment(std::uint32_t id, std::uint64_t paragraph, std::string quote, std::string text) {
    TextComment c;
    c.id = id;
    c.uid = "u" + std::to_string(id);
    c.anchor.paragraph = paragraph;
    c.anchor.quote = std::move(quote);
    c.text = std::move(text);
    c.author = "Ann";
    c.created = "2024-03-01T10:00:00Z";
    return c;
}

// The stored order is 7, 3, 4, 9. Sorted, it becomes 9 (paragraph 0), 4 and 7 (both paragraph 2,
// lower id first), then 3 (paragraph 5).
CommentFile brief_file() {
    CommentFile file = new_comment_file();
    // The doubled space, the line break and the outer spaces must not reach the listing, where the
    // quote has to stay on its single "> " line.
    TextComment seven = comment(7, 2, "pays  the\nprice", "  Lower the price.  ");
    seven.anchor.clause = "5.1 (5 Payment)";
    seven.tags = {"Pricing", "Term"};
    // The second reply has no date. The listing prints only author and text, so it appears like
    // the first one.
    seven.replies = {Reply{"Bob", "2024-03-02T10:00:00Z", " Agreed. "}, Reply{"Cy", "", "No"}};
    seven.carried = Carried{"0123456789abcdef", "v1.docx", CarriedState::Changed};
    // A blank quote leaves out the "> " block altogether, and an empty text is shown as
    // "(highlighted)", here after the tag.
    TextComment three = comment(3, 5, "  ", "");
    three.tags = {"Pricing"};
    TextComment four = comment(4, 2, "Delivery", "Too late.");
    // A clause takes the place of "Paragraph N" in the heading.
    four.anchor.clause = "6 Delivery";
    four.resolved = Resolved{"Bob", "2024-03-03T10:00:00Z"};
    // The highest id in the lowest paragraph: it has to come first, which sorting by id alone
    // would get wrong.
    TextComment zero = comment(9, 0, "Whole", "");
    file.comments = {seven, three, four, zero};
    file.next_id = 10;
    return file;
}

TEST(FormatCommentList, TheBriefByteForByte) {
    const CommentFile file = brief_file();
    // Without resolved comments, number 4 disappears and the count line covers open comments only,
    // followed by the instruction to make the changes.
    EXPECT_EQ(format_comment_list(file, "contract.docx", false),
              "# Comments on contract.docx\n"
              "\n"
              "3 open comments. Make the changes each one asks for in the document.\n"
              "\n"
              "## 9. Paragraph 1\n"
              "\n"
              "> Whole\n"
              "\n"
              "(highlighted)\n"
              "\n"
              "## 7. 5.1 (5 Payment)\n"
              "\n"
              "> pays the price\n"
              "\n"
              "[Pricing, Term] Lower the price.\n"
              "\n"
              "_Text changed since the previous version._\n"
              "\n"
              "- Bob: Agreed.\n"
              "- Cy: No\n"
              "\n"
              "## 3. Paragraph 6\n"
              "\n"
              "[Pricing] (highlighted)\n");
    // With resolved comments, the count line gives both numbers and drops the instruction. Comment
    // 4 comes before 7 because they share a paragraph.
    EXPECT_EQ(format_comment_list(file, "contract.docx", true),
              "# Comments on contract.docx\n"
              "\n"
              "4 comments, 3 open.\n"
              "\n"
              "## 9. Paragraph 1\n"
              "\n"
              "> Whole\n"
              "\n"
              "(highlighted)\n"
              "\n"
              "## 4. 6 Delivery\n"
              "\n"
              "> Delivery\n"
              "\n"
              "Too late.\n"
              "\n"
              "_Resolved by Bob._\n"
              "\n"
              "## 7. 5.1 (5 Payment)\n"
              "\n"
              "> pays the price\n"
              "\n"
              "[Pricing, Term] Lower the price.\n"
              "\n"
              "_Text changed since the previous version._\n"
              "\n"
              "- Bob: Agreed.\n"
              "- Cy: No\n"
              "\n"
              "## 3. Paragraph 6\n"
              "\n"
              "[Pricing] (highlighted)\n");
}

TEST(FormatCommentList, CountLines) {
    CommentFile file = new_comment_file();
    EXPECT_EQ(format_comment_list(file, "a.docx", true), "# Comments on a.docx\n\nNo comments.\n");
    file.comments = {comment(1, 0, "x", "One")};
    // One comment takes the singular "1 open comment", while the rest of the sentence stays the
    // same.
    EXPECT_EQ(format_comment_list(file, "a.docx", false),
              "# Comments on a.docx\n\n1 open comment. Make the changes each one asks for in the document.\n\n"
              "## 1. Paragraph 1\n\n> x\n\nOne\n");
    // An empty date still counts as resolved, so the listing of open comments reads the same as
    // that of an empty file.
    file.comments[0].resolved = Resolved{"Ann", ""};
    EXPECT_EQ(format_comment_list(file, "a.docx", false), "# Comments on a.docx\n\nNo comments.\n");
}

TEST(ListedComments, ByParagraphThenId) {
    CommentFile file;
    file.comments = {comment(7, 2, "a", ""), comment(3, 5, "b", ""), comment(4, 2, "c", "")};
    std::vector<std::uint32_t> ids;
    for (const TextComment* c : listed_comments(file, true)) ids.push_back(c->id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{4, 7, 3}));
}

TEST(CommentsJson, CountsTheWholeFileAndLocatesEachComment) {
    DocumentComments store;
    store.path = "/m/contract.docx";
    store.folder = "/m/.vantorel/reviews";
    store.key = "bytes";
    store.preview =
        document({story("Document", StoryKind::Body, {plain("The price is due."), plain("Delivery is late.")})});
    // Paragraph indexes in the anchors refer to this list, taken from the revised side of the
    // preview, so it must be built before the comments are rendered.
    store.paragraphs = comment_paragraphs(store.preview, CommentSide::Revised);
    store.file = new_comment_file();
    TextComment found = comment(1, 1, "late", "Why?");
    found.anchor.prefix = "Delivery is ";
    found.replies = {Reply{"Bob", "2024-03-02T10:00:00Z", "Traffic"}};
    // "Payment" occurs in neither paragraph, so "found" is false; the JSON still gives the text of
    // the stored paragraph 0, to show where the comment stood.
    TextComment gone = comment(2, 0, "Payment", "");
    gone.carried = Carried{"0123456789abcdef", "", CarriedState::Deleted};
    TextComment resolved = comment(3, 0, "price", "");
    resolved.resolved = Resolved{"Bob", "2024-03-03T10:00:00Z"};
    store.file.comments = {found, gone, resolved};

    const nlohmann::ordered_json json = comments_json(store, false);
    // The expected text is parsed and dumped again to drop its layout, while ordered_json keeps
    // the key order, so the order of the keys is checked too. "open" and "total" count the whole
    // file: 2 and 3, though only two comments are listed.
    EXPECT_EQ(json.dump(), nlohmann::ordered_json::parse(R"({
        "document": "/m/contract.docx",
        "comments_file": ")" + comment_file_path(store.folder, store.key).string() +
                                                         R"(",
        "open": 2, "total": 3,
        "comments": [
          {"id": 2, "status": "open", "clause": "", "quote": "Payment", "before": "", "after": "", "text": "",
           "tags": [], "author": "Ann", "created": "2024-03-01T10:00:00Z", "replies": [],
           "since_previous_version": "deleted", "found": false, "paragraph": "The price is due."},
          {"id": 1, "status": "open", "clause": "", "quote": "late", "before": "Delivery is ", "after": "",
           "text": "Why?", "tags": [], "author": "Ann", "created": "2024-03-01T10:00:00Z",
           "replies": [{"author": "Bob", "date": "2024-03-02T10:00:00Z", "text": "Traffic"}],
           "found": true, "paragraph": "Delivery is late."}
        ]})")
                               .dump());

    // With a null second argument there is nothing to locate the comment in, so both location keys
    // are left out instead of being given empty values.
    const nlohmann::ordered_json alone = comment_json(resolved, nullptr);
    EXPECT_EQ(alone["resolved_by"], "Bob");
    EXPECT_FALSE(alone.contains("found"));
    EXPECT_FALSE(alone.contains("paragraph"));
    EXPECT_EQ(comments_json(store, true)["comments"].size(), 3u);
}

TEST(CarryReportJson, FourCountsInOrder) {
    // Four different numbers, so two swapped fields would show.
    EXPECT_EQ(carry_report_json(CarryReport{6, 3, 2, 1}).dump(),
              R"({"carried":6,"not_changed":3,"changed":2,"deleted":1})");
}

}  // namespace
}  // namespace vantorel
