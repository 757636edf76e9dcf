/*
 * Checks the edits made to a comment file in memory: finding the place a quote names, appending a
 * comment, replying, resolving and tagging. Finding a place changes nothing; it returns an anchor,
 * or an error that tells the user how to narrow the quote, and append_comment stores such an
 * anchor under a new id. The later edits address a comment by that id. Where an edit must have no
 * effect, the tests mostly compare the whole file with a copy taken before.
 */
#include "records/comment_store/comment_edits.h"

#include <gtest/gtest.h>

#include "support/comment_store.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

TEST(AddTextComment, OnePlaceOrAMessageThatSaysWhy) {
    // "pays" stands once in paragraph 0 and twice in paragraph 1, so it is ambiguous alone (3
    // places) and near "Seller" (2), but unique near "Buyer". The last paragraph holds a deleted
    // and an inserted run: only the inserted words can be quoted.
    const DocumentComments store = store_of({
        plain("The Buyer pays the price."),
        plain("The Seller pays the costs and pays them on time."),
        plain("Delivery is free."),
        para({run("Old terms", D), run("New terms", I)}),
    });
    // A blank near counts as none given: "pays" with two spaces still reports all 3 occurrences.
    struct Case {
        std::string quote;
        std::optional<std::string> near;
        std::string expected;  // the anchor's quote and paragraph, or the error
    } cases[] = {
        {"  price ", std::nullopt, "price @0"},
        {"pays", "Buyer", "pays @0"},
        {"costs", "Seller", "costs @1"},
        {"pays", "  ", "\"pays\" occurs 3 times; quote more of the text, or name other words of its paragraph as near"},
        {"pays", "Seller",
         "\"pays\" occurs 2 times; quote more of the text, or name other words of its paragraph as near"},
        {"New terms", std::nullopt, "New terms @3"},
        {"Old terms", std::nullopt, "\"Old terms\" is not in the document"},
        {"price", "Delivery", "\"price\" is not in a paragraph that holds \"Delivery\""},
        {"free", "nowhere", "\"free\" is not in a paragraph that holds \"nowhere\""},
        {"The \"Buyer\"\n\tpays", std::nullopt, "\"The \\\"Buyer\\\"\\n\\tpays\" is not in the document"},
        {" \t ", std::nullopt, "the quote is empty: name the words to comment on"},
    };
    for (const Case& c : cases) {
        // The view borrows the string held by the case, which outlives the call.
        auto anchor =
            add_text_comment(store, c.quote, c.near ? std::optional<std::string_view>(*c.near) : std::nullopt);
        // Anchor and error are folded into one string, so a single column of the table can expect
        // either.
        const std::string got =
            anchor ? anchor->quote + " @" + std::to_string(anchor->paragraph) : anchor.error().to_string();
        EXPECT_EQ(got, c.expected) << c.quote;
    }
    auto anchor = add_text_comment(store, "pays", "Buyer");
    ASSERT_TRUE(anchor);
    // Prefix and suffix keep their spaces: "The Buyer " + "pays" + " the price." gives back the
    // whole paragraph.
    EXPECT_EQ(*anchor, (TextAnchor{0, "pays", "The Buyer ", " the price.", ""}));
}

TEST(AppendComment, IdsUidsTagsAndText) {
    CommentFile file = new_comment_file();
    file.next_id = 5;
    const TextAnchor anchor{0, "price", "", "", ""};
    // Tags are trimmed and matched with the file's list ignoring case, so " pricing" and "PRICING"
    // both become "Pricing". Blank ones are dropped, duplicates are kept, and an unknown tag joins
    // the file's list with its inner spaces collapsed.
    const std::vector<std::string> tags = {" pricing", "", "PRICING", "Scope  creep"};
    EXPECT_EQ(append_comment(file, anchor, "  Too high.  ", tags, "Ann"), 5u);
    EXPECT_EQ(file.next_id, 6u);
    // A reference into the vector, usable only until the next append_comment, which may move the
    // elements.
    const TextComment& c = file.comments.back();
    EXPECT_EQ(c.text, "Too high.");
    EXPECT_EQ(c.tags, (std::vector<std::string>{"Pricing", "Pricing", "Scope creep"}));
    EXPECT_EQ(file.tags.back(), "Scope creep");
    EXPECT_EQ(c.author, "Ann");
    EXPECT_EQ(c.uid.size(), 16u);
    // 20 characters is the length of a UTC time such as "2024-03-01T10:00:00Z".
    EXPECT_EQ(c.created.size(), 20u);
    EXPECT_FALSE(c.resolved || c.carried || !c.replies.empty());

    // The same words, text and author in the same second: still two uids.
    append_comment(file, anchor, "  Too high.  ", tags, "Ann");
    EXPECT_NE(file.comments[0].uid, file.comments[1].uid);
    // A highlight has no text.
    append_comment(file, anchor, " ", {}, "Ann");
    EXPECT_EQ(file.comments.back().text, "");
}

TEST(RepliesAndResolution, UnknownIdsAndBlankRepliesChangeNothing) {
    CommentFile file = new_comment_file();
    const std::uint32_t id = append_comment(file, TextAnchor{}, "Check", {}, "Ann");
    EXPECT_FALSE(add_reply(file, id, "Bob", "   "));
    EXPECT_FALSE(add_reply(file, id + 1, "Bob", "Fine"));
    EXPECT_TRUE(add_reply(file, id, "Bob", "  Fine  "));
    ASSERT_EQ(file.comments[0].replies.size(), 1u);
    EXPECT_EQ(file.comments[0].replies[0].text, "Fine");
    EXPECT_EQ(file.comments[0].replies[0].author, "Bob");

    // Everything up to the next resolution must leave the file equal to this copy, including
    // reopening a comment that is already open.
    const CommentFile before = file;
    set_comment_resolved(file, id + 1, "Bob");
    EXPECT_EQ(file, before);
    set_comment_resolved(file, id, std::nullopt);  // reopening an open comment
    EXPECT_EQ(file, before);
    set_comment_resolved(file, id, "Bob");
    // Resolving a resolved comment is not ignored: the later name replaces the earlier one.
    set_comment_resolved(file, id, "Cy");
    ASSERT_TRUE(file.comments[0].resolved);
    EXPECT_EQ(file.comments[0].resolved->by, "Cy");
    set_comment_resolved(file, id, std::nullopt);
    EXPECT_FALSE(file.comments[0].resolved);
}

TEST(CommentTags, OnlyListedTagsGoOnOnceAndComeOffEverywhere) {
    CommentFile file = new_comment_file();  // Technical, Pricing, Liability, Term, For client
    const std::uint32_t id = append_comment(file, TextAnchor{}, "Check", {}, "Ann");
    const CommentFile before = file;
    // Tag names must match exactly here, unlike in append_comment, which ignores case and adds new
    // tags to the list.
    toggle_comment_tag(file, id, "pricing", true);  // another case: not the listed tag
    toggle_comment_tag(file, id, "Scope", true);
    toggle_comment_tag(file, id + 1, "Pricing", true);
    EXPECT_EQ(file, before);

    toggle_comment_tag(file, id, "Pricing", true);
    toggle_comment_tag(file, id, "Term", true);
    // The last argument is the state wanted, not a flip: a second true adds no second "Pricing".
    toggle_comment_tag(file, id, "Pricing", true);
    EXPECT_EQ(file.comments[0].tags, (std::vector<std::string>{"Pricing", "Term"}));
    file.comments[0].tags.push_back("Pricing");  // as a hand-edited file may hold it
    // Both copies of "Pricing" go, not just the first one.
    toggle_comment_tag(file, id, "Pricing", false);
    EXPECT_EQ(file.comments[0].tags, std::vector<std::string>{"Term"});
}

}  // namespace
}  // namespace vantorel
