// The use cases' own refusals: what each says is missing and which value it
// concerns, so that a front end can word the hint; and the warnings of the
// versions passed over, which the use cases give with their results.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/comment_store/store.h"
#include "records/project/versions.h"
#include "support/docx.h"
#include "support/matter.h"
#include "use_cases/comments_case/comments_case.h"
#include "use_cases/documents_report_case/documents_report_case.h"
#include "use_cases/project_case/project_case.h"
#include "use_cases/turn_case/turn_case.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {
namespace {

using test::p;

// Each refusal is compared by kind, by full text and by subject. Two versions are added so that
// the check cannot fail for want of something to compare.
TEST(UseCaseRefusals, EachNamesWhatIsMissingAndTheValueItConcerns) {
    test::Matter matter;
    matter.add_version("v1.docx", p("one"));
    matter.add_version("v2.docx", p("two"));
    const Project& project = matter.project();
    struct Case {
        const char* name;
        std::optional<Error> error;
        ErrorKind refusal;
        std::string statement;
        std::string subject;
    };
    auto check = prepare_project_check(project, ProjectCheckRequest{});
    // A copy is emptied, so the report finds nothing to compare while the matter's own project
    // stays whole.
    Project empty = project;
    empty.documents.clear();
    auto report = documents_to_report(empty, {});
    auto comment = require_comment(CommentFile{}, 7);
    // The three results hold different value types, so each is reduced to an optional error. A
    // call that wrongly succeeds becomes nullopt and fails in the loop, and error() is not called
    // on a value.
    const Case cases[] = {
        {"a check with no party of ours", check ? std::nullopt : std::optional(check.error()), ErrorKind::OurPartyUnset,
         "the project does not say which party we act for", ""},
        {"a report with nothing to compare", report ? std::nullopt : std::optional(report.error()),
         ErrorKind::NothingToCompare, "no document has two versions to compare", ""},
        {"a comment that is not there", comment ? std::nullopt : std::optional(comment.error()),
         ErrorKind::NoSuchComment, "there is no comment 7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.error);
        EXPECT_EQ(c.error->kind, c.refusal);
        EXPECT_EQ(c.error->to_string(), c.statement);
        EXPECT_EQ(c.error->subject, c.subject);
    }
}

TEST(UseCaseRefusals, AnErrorOfWhatAUseCaseCallsIsNoRefusal) {
    test::Matter matter;
    matter.add_version("v1.docx", p("one"));
    // "v9" matches nothing in a matter that holds v1.docx alone. No party of ours is set here
    // either, yet the kind is None, so the version error comes before the OurPartyUnset refusal.
    auto check = prepare_project_check(matter.project(), ProjectCheckRequest{.received = "v9", .against = "1"});
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().kind, ErrorKind::None);
    EXPECT_TRUE(check.error().subject.empty());
}

TEST(PassedOver, TheChoiceOfVersionsGivesItsWarningsWithItsVersions) {
    test::Matter matter;
    for (const char* name : {"v1.docx", "v2.docx", "v3.docx"}) matter.add_version(name, p(name));
    const Project& project = matter.project();
    auto chosen = choose_compared_versions(project, 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(chosen) << chosen.error().to_string();
    // Indices count from zero: with no version named, the last of the three, v3.docx, is index 2.
    EXPECT_EQ(chosen->versions.revised, 2u);
    EXPECT_EQ(chosen->passed_over, passed_over_in_choice(project, 0, chosen->versions.original, 2, true, true));
    // Versions are named from one, so "1" is index 0. v2.docx lies between the two named, but a
    // choice made by name gives no warning about it.
    auto named = choose_compared_versions(project, 0, std::string("1"), std::string("3"));
    ASSERT_TRUE(named) << named.error().to_string();
    EXPECT_EQ(named->versions.original, 0u);
    EXPECT_TRUE(named->passed_over.empty());
    auto same = choose_compared_versions(project, 0, std::string("2"), std::string("2"));
    ASSERT_FALSE(same);
    EXPECT_EQ(same.error().to_string(), "choose two different versions to compare");
}

}  // namespace
}  // namespace vantorel
