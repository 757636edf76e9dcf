/*
 * A fixture that builds two versions of one lease in a matter, compares them and keeps the
 * fingerprints the comparison gives. Those fingerprints are the shared state: the review text and
 * the links copy them, so both name real changes of the stored texts. SetUp has to succeed first,
 * since the other helpers index the fingerprints without a check. Changes are named by their
 * position, which ties the helpers to the order of the paragraphs.
 */
#pragma once
// One round of a lease: eight changed paragraphs under three clauses, the
// stored review of the round and the issues that name it.

#include <gtest/gtest.h>

#include <string>

#include "records/issues/issues_file.h"
#include "support/matter.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel::test {

// The headings are the same in both texts and each paragraph differs from its partner, which gives
// changes 0 and 1 under Rent, 2 and 3 under Term and 4 to 7 under Notices.
inline const std::string round_original =
    heading("Rent") + p("The rent is 100 a month.") + p("Rent is reviewed every year.") + heading("Term") +
    p("The term is five years.") + p("Either party may end it early.") + heading("Notices") + p("Notices go by post.") +
    p("Notices are in English.") + p("The landlord pays for repairs.") + p("The tenant insures the contents.");
// Keep the paragraphs in step with the original: review_text() picks changes by number, so one
// added or moved here would shift its tags and notes onto other clauses.
inline const std::string round_revised =
    heading("Rent") + p("The rent is 120 a month.") + p("Rent is reviewed every quarter.") + heading("Term") +
    p("The term is ten years.") + p("Either party may end it late.") + heading("Notices") + p("Notices go by email.") +
    p("Notices are in French.") + p("The tenant pays for repairs.") + p("The tenant insures the building.");

class Round : public ::testing::Test {
protected:
    // The result is checked before it is read, and the count guards indexes 0 to 7. A fatal
    // failure here makes gtest skip the test body.
    void SetUp() override {
        v1_ = matter_.add_version("Lease v1.docx", round_original);
        v2_ = matter_.add_version("Lease v2.docx", round_revised);
        auto opened = open_comparison(matter_.project(), 0, 0, 1);
        ASSERT_TRUE(opened) << opened.error().to_string();
        ASSERT_EQ(opened->fingerprints.size(), 8u);
        fingerprints_ = opened->fingerprints;
    }

    // The two rent changes grouped under Pricing with a rationale, the
    // term change for the client, the notices changes technical.
    std::string review_text() const {
        // Joins the number, the live fingerprint and the remaining fields into one JSON object. A
        // comma always precedes rest, so it must hold at least one field.
        auto entry = [&](std::size_t change, const std::string& rest) {
            return "{\"change\": " + std::to_string(change) + ", \"fingerprint\": \"" + fingerprints_[change] + "\", " +
                   rest + "}";
        };
        // Changes 3, 6 and 7 get no entry. "For  client" with two spaces and "technical" in lower
        // case differ on purpose from the spelling in the tag list. In a raw string \n stays a
        // JSON escape, not a line break.
        return R"({"version": 1, "tags": ["Technical", "Pricing", "Liability", "Term", "For client"],
            "groups": [{"id": 1, "title": "Rent review", "rationale": "The rent rises with the market.\n\nThe landlord asked for quarterly reviews."}],
            "changes": [)" +
               entry(0, R"("tags": ["Pricing"], "group": 1, "reviewed": true)") + ", " +
               entry(1, R"("tags": ["Pricing"], "group": 1)") + ", " +
               entry(2,
                     R"("tags": ["For  client"], "note": "Ten years binds the client for longer.", "reviewed": true)") +
               ", " + entry(4, R"("tags": ["Technical"])") + ", " + entry(5, R"("tags": ["technical"])") + "]}";
    }

    // Opens the pair afresh with SetUp's arguments, because the fixture keeps just the
    // fingerprints.
    VersionComparison opened_versions() {
        auto opened = open_comparison(matter_.project(), 0, 0, 1);
        EXPECT_TRUE(opened) << opened.error().to_string();
        return std::move(*opened);
    }

    // The link carries both version names and the fingerprint beside the number; change must be
    // below 8.
    Link change_link_to(std::size_t change, LinkRole role) const {
        Link link;
        link.role = role;
        link.original = v1_;
        link.revised = v2_;
        link.change = change;
        link.fingerprint = fingerprints_[change];
        return link;
    }

    Issue issue(std::uint32_t id, std::string topic, std::string status, std::vector<Link> links) const {
        Issue i;
        i.id = id;
        i.document = matter_.folder();
        i.topic = std::move(topic);
        i.status = std::move(status);
        i.links = std::move(links);
        return i;
    }

    // Sets the statuses and leaves the rest at its defaults, for a test to fill in.
    IssueList issues() const {
        IssueList list;
        list.statuses = default_statuses();
        return list;
    }

    Matter matter_;
    std::string v1_;
    std::string v2_;
    // Indexed by change number, in the order the comparison lists them.
    std::vector<std::string> fingerprints_;
};

}  // namespace vantorel::test
