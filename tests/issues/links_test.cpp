// Links of issues to the changes and review groups of a comparison of two
// project versions, and their one-line description.

#include "records/issues/links.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "support/matter.h"
#include "use_cases/issues_case/link_lookup.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::heading;
using test::p;

// Three changes hold "the"; the notice change is the only one with "email".
const std::string original_body = heading("Payment") + p("The rent is 100 a month.") + p("The fee is 100.") +
                                  p("The deposit is 100.") + heading("Notices") + p("Notices go by post.");
// Each paragraph differs from the first version in one place and the headings do not differ. That
// gives four changes, counted from 0: rent, fee and deposit under "Payment", and post to email
// under "Notices".
const std::string revised_body = heading("Payment") + p("The rent is 200 a month.") + p("The fee is 200.") +
                                 p("The deposit is 200.") + heading("Notices") + p("Notices go by email.");

// Builds a project with one document in two versions, which the tests address as document 0,
// versions 0 and 1.
class LinksTest : public ::testing::Test {
protected:
    // The order matters: the version added first becomes the original. The returned names are kept
    // because a link stores them.
    void SetUp() override {
        v1_ = matter_.add_version("Lease v1.docx", original_body);
        v2_ = matter_.add_version("Lease v2.docx", revised_body);
    }
    // An omitted from or to leaves the choice to resolve_link, which here compares the first
    // version with the second. Change and group are both passed on as given, so a test can also
    // name both or neither.
    Result<LinkTarget> link(std::optional<std::string_view> from, std::optional<std::string_view> to,
                            std::optional<std::string_view> change, std::optional<std::string_view> group,
                            LinkRole role = LinkRole::Raised) {
        return resolve_link(matter_.project(), 0, from, to, change, group, role);
    }
    // Writes the review of comparing v1 with v2.
    void write_review(const std::string& text) {
        const Project& project = matter_.project();
        // The review's file name is worked out from the contents of both versions, original first.
        // Other contents or the reverse order would not name the review of this comparison.
        const std::string name = review_file_name(read_file(version_path(project, 0, 0)).value(),
                                                  read_file(version_path(project, 0, 1)).value());
        ASSERT_TRUE(write_file_atomically(reviews_dir(project) / name, text));
    }
    test::Matter matter_;
    std::string v1_;
    std::string v2_;
};

TEST_F(LinksTest, AChangeNamedByNumberOrByItsWords) {
    auto comparison = open_comparison(matter_.project(), 0, 0, 1);
    ASSERT_TRUE(comparison) << comparison.error().to_string();
    ASSERT_EQ(comparison->fingerprints.size(), 4u);
    struct Case {
        const char* reference;
        std::optional<std::size_t> index;
        const char* message;
    };
    // References count from 1 and results from 0, so "#3" gives 2. Spaces, a plus sign and
    // repeated # signs before a number are accepted, and words match in any case. A number outside
    // 1 to 4 is an error and is not searched for as text. Words found in several changes are
    // refused with the numbers of those changes.
    const Case cases[] = {
        {"#3", 2, ""},
        {"3", 2, ""},
        {" +3 ", 2, ""},
        {"##4", 3, ""},
        {"EMAIL", 3, ""},
        {"0", std::nullopt, "change 0 is not in the comparison (4 changes)"},
        {"5", std::nullopt, "change 5 is not in the comparison (4 changes)"},
        // Past 64 bits: words, not a number.
        {"123456789012345678901", std::nullopt, "no change contains \"123456789012345678901\""},
        {"fax", std::nullopt, "no change contains \"fax\""},
        {"THE", std::nullopt, "3 changes contain \"THE\" (changes 1, 2, 3); quote more of the text or give the number"},
    };
    for (const Case& c : cases) {
        auto index = resolve_change_ref(*comparison, c.reference);
        if (c.index) {
            EXPECT_EQ(index, *c.index) << c.reference;
        } else {
            // The error is read next, so a reference that wrongly resolves has to end the test
            // here.
            ASSERT_FALSE(index) << c.reference;
            EXPECT_EQ(index.error().to_string(), c.message);
        }
    }
}

TEST_F(LinksTest, AChangeLinkWithItsClauseAndContext) {
    auto target = link(std::nullopt, std::nullopt, "email", std::nullopt, LinkRole::Resolved);
    ASSERT_TRUE(target) << target.error().to_string();
    auto comparison = open_comparison(matter_.project(), 0, 0, 1);
    ASSERT_TRUE(comparison);
    const Link& l = target->link;
    EXPECT_EQ(l.role, LinkRole::Resolved);
    EXPECT_EQ(l.original, v1_);
    EXPECT_EQ(l.revised, v2_);
    EXPECT_EQ(l.change, 3u);
    // Index and fingerprint have to belong to the same change, so the fingerprint is checked
    // against the comparison's entry at 3.
    EXPECT_EQ(l.fingerprint, comparison->fingerprints[3]);
    EXPECT_FALSE(l.group);
    EXPECT_EQ(l.group_title, "");
    EXPECT_EQ(l.text, "Notices go by email.");
    EXPECT_EQ(l.added, today_utc_text());
    // The clause is the heading above the changed paragraph.
    EXPECT_EQ(target->clause, "Notices");
    EXPECT_EQ(target->context, "Notices go by email.");

    // "base", and the from version given by its number, are the same comparison.
    EXPECT_EQ(link(" base ", "latest", "#4", std::nullopt, LinkRole::Resolved), target);
    // Versions are numbered from 1 here, so "1" and "2" mean the project's versions 0 and 1. The
    // comparison covers the whole target, including text, clause and context.
    EXPECT_EQ(link("1", "2", "4", std::nullopt, LinkRole::Resolved), target);

    // The links are resolved while this array is built, and the loop only compares messages. In
    // the first row, from is "2" and to is left out, which means the latest version, also 2, so
    // the two are the same.
    const std::pair<Result<LinkTarget>, std::string> failures[] = {
        {link("2", std::nullopt, "1", std::nullopt), "choose two different versions to compare"},
        {link(std::nullopt, "1", "1", std::nullopt),
         version_display_name(matter_.project(), 0, 0) + " is the first version; name the version to compare it with"},
        {link(std::nullopt, std::nullopt, "1", "Money"), "link a change or a group, not both"},
        {link(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "name the change or the group to link"},
        {link(std::nullopt, std::nullopt, "THE", std::nullopt),
         "3 changes contain \"THE\" (changes 1, 2, 3); quote more of the text or give the number"},
        {link(std::nullopt, std::nullopt, std::nullopt, "Money"),
         "the comparison has no review with groups; group its changes in the desktop app first"},
    };
    for (const auto& [result, message] : failures) {
        ASSERT_FALSE(result) << message;
        EXPECT_EQ(result.error().to_string(), message);
    }
    // Only the start of this message is fixed; what follows it is left open.
    EXPECT_TRUE(link("v9", std::nullopt, "1", std::nullopt).error().to_string().starts_with("Lease has no version v9"));
}

TEST_F(LinksTest, AGroupLinkTakesTheTextAndPlaceOfItsFirstChange) {
    auto comparison = open_comparison(matter_.project(), 0, 0, 1);
    ASSERT_TRUE(comparison);
    // The fingerprints come from the real comparison, so the entries fit its changes. Change 2 is
    // listed before change 1 on purpose of the check below: the group's first change is the first
    // in the document, not in the file.
    write_review(R"({"version": 1, "groups": [{"id": 3, "title": "Money", "rationale": "why"},
        {"id": 4, "title": "Nothing yet"}],
        "changes": [{"change": 2, "fingerprint": ")" +
                 comparison->fingerprints[2] + R"(", "group": 3},
                    {"change": 1, "fingerprint": ")" +
                 comparison->fingerprints[1] + R"(", "group": 3}]})");

    // Titles match without regard to case or outer spaces, while the link stores the title as the
    // review spells it.
    auto money = link(std::nullopt, std::nullopt, std::nullopt, "  MONEY ");
    ASSERT_TRUE(money) << money.error().to_string();
    EXPECT_EQ(money->link.group, 3u);
    EXPECT_EQ(money->link.group_title, "Money");
    EXPECT_FALSE(money->link.change);
    EXPECT_EQ(money->link.fingerprint, "");
    // Change numbers in a review count from 0, so change 1 is the fee paragraph.
    EXPECT_EQ(money->link.text, "The fee is 200.");
    EXPECT_EQ(money->clause, "Payment");
    EXPECT_EQ(money->context, "The fee is 200.");

    // A group without changes can be linked too; with no first change to quote, its text, clause
    // and context stay empty.
    auto empty = link(std::nullopt, std::nullopt, std::nullopt, "nothing yet");
    ASSERT_TRUE(empty) << empty.error().to_string();
    EXPECT_EQ(empty->link.group, 4u);
    EXPECT_EQ(empty->link.text, "");
    EXPECT_EQ(empty->clause, "");
    EXPECT_EQ(empty->context, "");

    // The message names the groups that exist, in the order of the review.
    EXPECT_EQ(link(std::nullopt, std::nullopt, std::nullopt, "Dates").error().to_string(),
              "the comparison's review has no group Dates (Money, Nothing yet)");
}

TEST(DescribeLink, TargetVersionsAndText) {
    // The brackets show that both file names pass through the caller's function and are not
    // printed directly.
    auto name = [](std::string_view file) { return "[" + std::string(file) + "]"; };
    Link change;
    change.original = "a.docx";
    change.revised = "b.docx";
    change.change = 2;
    change.text = "Rent is due quarterly";
    // The stored index 2 is shown as change 3, the number a reader would type to refer to it.
    EXPECT_EQ(describe_link(change, name), "Raised by change 3 ([a.docx] \u2192 [b.docx]): Rent is due quarterly");
    Link group = change;
    group.role = LinkRole::Resolved;
    group.change.reset();
    group.group = 1;
    group.group_title = "Money";
    // Without text the description ends after the versions, with no colon left over.
    group.text.clear();
    EXPECT_EQ(describe_link(group, name), "Resolved by group \u201cMoney\u201d ([a.docx] \u2192 [b.docx])");
    // With neither a change nor a group the description still reads as a sentence, but gives no
    // number.
    Link loose = change;
    loose.change.reset();
    EXPECT_EQ(describe_link(loose, name), "Raised by a change ([a.docx] \u2192 [b.docx]): Rent is due quarterly");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// A link to one of several changes of a paragraph quotes the sentence it
// stands in, as it reads now (as it read before, for words only taken away):
// the changed words alone may be one brace.
TEST(ChangeLink, ALinkedChangeQuotesTheSentenceItStandsIn) {
    // Uses a project of its own, because here one paragraph has to hold several changes.
    test::Matter matter;
    matter.add_version("v1.docx", test::p("The rent is 100 a month. It is due on the first day, net. Fill in name}."));
    matter.add_version("v2.docx", test::p("The rent is 120 a month. It is due on the first day. Fill in {name}."));
    // Change 1 replaces 100 with 120, so the new sentence is quoted. Change 2 only removes ",
    // net", so the old sentence is quoted, as the new one would not show what went. Change 3 adds
    // a single brace, which would say nothing by itself.
    const struct {
        const char* change;
        const char* text;
    } cases[] = {
        {"1", "The rent is 120 a month."},
        {"2", "It is due on the first day, net."},
        {"3", "Fill in {name}."},
    };
    for (const auto& c : cases) {
        auto linked =
            resolve_link(matter.project(), 0, std::nullopt, std::nullopt, c.change, std::nullopt, LinkRole::Raised);
        ASSERT_TRUE(linked) << linked.error().to_string();
        EXPECT_EQ(linked->link.text, c.text) << c.change;
    }
    auto brace = resolve_link(matter.project(), 0, std::nullopt, std::nullopt, "3", std::nullopt, LinkRole::Raised);
    ASSERT_TRUE(brace);
    const std::string described = describe_link(brace->link, [](std::string_view file) { return std::string(file); });
    // Checks the end only, since the role and the version names come before the quoted text.
    EXPECT_TRUE(described.ends_with(": Fill in {name}.")) << described;
}

// A change is found by the words the list shows round it, however the
// reader copied them: as the paragraph reads now or before; and its clause
// is the number typed at the paragraph's start.
TEST(ChangeLink, AChangeFoundByTheWordsRoundItWithTheClauseTypedBeforeIt) {
    test::Matter matter;
    matter.add_version("v1.docx", test::p("1.4 Covered Employees means the covered_employee_period staff."));
    matter.add_version("v2.docx", test::p("1.4 Covered Employees means the covered_customer_period staff."));
    // The first two are the new and the old wording. The third begins in unchanged words and runs
    // into the changed one, so it is found only if the text round the change is searched too.
    for (const char* words : {"covered_customer_period", "covered_employee_period", "means the covered_customer"}) {
        auto linked =
            resolve_link(matter.project(), 0, std::nullopt, std::nullopt, words, std::nullopt, LinkRole::Raised);
        ASSERT_TRUE(linked) << words << ": " << linked.error().to_string();
        EXPECT_EQ(linked->link.change, 0u) << words;
        // The paragraph has no heading above it, so "1.4" can only come from its own first
        // characters.
        EXPECT_EQ(linked->clause, "1.4") << words;
    }
}

}  // namespace
}  // namespace vantorel
