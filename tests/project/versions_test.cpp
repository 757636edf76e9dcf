/*
 * Checks how a project's document versions are picked by name, paired for comparison and described
 * in text. Indexes into the version list are zero-based, while the numbers people type or read are
 * one-based, so most expectations sit one apart. The plain tests build a project in memory with no
 * files behind it; the fixture-based ones write real files first, because a version whose file is
 * gone is skipped when a default is chosen. The party name on each version decides which side it
 * came from, and that drives both the pairing and the flag for marking untracked changes.
 */
#include "records/project/versions.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "project_fixture.h"
#include "records/project/documents.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFolderTest;

// The party defaults to blank, which counts as neither ours nor the other side's.
Version version(std::string file, std::string label, std::string party = "") {
    Version v;
    v.file = std::move(file);
    v.label = std::move(label);
    v.party = std::move(party);
    return v;
}

// The path is made up and no version has a file on disk. Name lookup still works, because when
// none of the files exist the versions are chosen as if all of them did.
Project lease_project(std::vector<Version> versions, std::string our_party = "") {
    Project project;
    project.path = "/matters/Acme/deal.vantorel";
    project.our_party = std::move(our_party);
    project.documents.push_back(Document{"Lease", "Lease", std::move(versions), {}});
    return project;
}

// The labels and file names overlap on purpose, so that each lookup shows which rule wins.
TEST(VersionNames, KeywordsNumbersLabelsAndFiles) {
    const Project project =
        lease_project({version("Lease.docx", "2", "Seller"), version("Final.docx", "Theirs", "Buyer"),
                       version("Lease v3.docx", "Final", "seller "), version("x.docx", "", "Buyer")},
                      "Seller");
    struct Case {
        std::string name;
        std::size_t index;
    };
    // A number beats a label: "2" gives index 1 although the version at index 0 is labelled "2". A
    // label beats a file name: "final" gives index 2 by its label, not index 1, whose file is
    // Final.docx; only the full "FINAL.DOCX" reaches that one. Negative numbers count back from
    // the end, so with 4 versions "-1" is index 3 and "-4" is index 0. "sent" gives 2 because
    // "seller " matches "Seller" once trimmed and case-folded.
    const Case found[] = {
        {"LATEST", 3},   {"  newest ", 3},  {"last", 3},      {"first", 0},  {"Oldest", 0}, {"prev", 2},
        {"previous", 2}, {"sent", 2},       {"last sent", 2}, {"ours", 2},   {"2", 1},      {"+2", 1},
        {"V2", 1},       {"v2", 1},         {"-1", 3},        {"-4", 0},     {"v-4", 0},    {"0002", 1},
        {"final", 2},    {"FINAL.DOCX", 1}, {"lease v3", 2},  {"theirs", 1}, {"X", 3},
    };
    for (const Case& c : found) {
        auto index = resolve_version_name(project, 0, c.name);
        ASSERT_TRUE(index) << c.name << ": " << index.error().to_string();
        EXPECT_EQ(*index, c.index) << c.name;
    }
    // Zero, numbers out of range on either side and a bare "v" all fail with the same message,
    // which repeats the name trimmed. The 20-digit number does not fit in 64 bits, and the lowest
    // 64-bit integer has no positive counterpart, so neither may wrap round to a valid index.
    const std::pair<std::string, std::string> missing[] = {
        {"7", "Lease has no version 7 (4 versions)"},
        {" -5 ", "Lease has no version -5 (4 versions)"},
        {"0", "Lease has no version 0 (4 versions)"},
        {"v", "Lease has no version v (4 versions)"},
        {"99999999999999999999", "Lease has no version 99999999999999999999 (4 versions)"},
        {"-9223372036854775808", "Lease has no version -9223372036854775808 (4 versions)"},
        {"draft", "Lease has no version draft (4 versions)"},
    };
    for (const auto& [name, message] : missing)
        EXPECT_EQ(resolve_version_name(project, 0, name).error().messages, std::vector<std::string>{message}) << name;

    // The "sent" names depend on knowing our party, so without one the error asks for it instead
    // of claiming that no such version exists. The hyphenated spelling is accepted too.
    Project no_party = project;
    no_party.our_party.clear();
    EXPECT_EQ(resolve_version_name(no_party, 0, "last-sent").error().message(),
              "the project does not say which party we act for; set it first (our party)");
    // With one version there is nothing before the latest, and the count in the message turns
    // singular.
    const Project single = lease_project({version("a.docx", "a")});
    EXPECT_EQ(resolve_version_name(single, 0, "prev").error().message(), "Lease has no version prev (1 version)");
    EXPECT_EQ(resolve_version_name(single, 0, "sent").error().message(),
              "the project does not say which party we act for; set it first (our party)");
    const Project none = lease_project({}, "Seller");
    EXPECT_EQ(resolve_version_name(none, 0, "latest").error().message(), "Lease has no version latest (0 versions)");
}

TEST(VersionParties, ADraftFromTheOtherSideAnswersOurLastVersion) {
    Project project = lease_project({version("1.docx", "", "Acme"), version("2.docx", "", "Other Co"),
                                     version("3.docx", "", "acme "), version("4.docx", "", "Other Co")},
                                    "Acme");
    // A draft from the other side (index 3) answers our last version before it, index 2. One of
    // ours (index 2) answers whatever came just before, index 1. The first version answers
    // nothing.
    EXPECT_EQ(answered_version(project, 0, 3), 2u);
    EXPECT_EQ(answered_version(project, 0, 2), 1u);
    EXPECT_EQ(answered_version(project, 0, 1), 0u);
    EXPECT_EQ(answered_version(project, 0, 0), std::nullopt);
    EXPECT_TRUE(is_our_party(project, "  ACME "));
    EXPECT_FALSE(is_our_party(project, "Acme Ltd"));
    // The search is strictly before the given index: index 2 is ours but is not its own
    // predecessor, so the result is 0. An index past the end, such as 99, searches the whole list.
    EXPECT_EQ(last_sent_before(project, 0, 2), 0u);
    EXPECT_EQ(last_sent_before(project, 0, 99), 2u);

    // With no party set, nobody can be told apart, so each version answers the one directly before
    // it. A blank name must not match the blank party, or every unattributed version would count
    // as ours.
    project.our_party.clear();
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(answered_version(project, 0, i), i - 1);
    EXPECT_FALSE(is_our_party(project, ""));
    EXPECT_FALSE(is_from_other_side(project, 0, 1));

    // Their intermediate versions are skipped; a blank party is never theirs.
    project = lease_project(
        {version("1.docx", "", "Acme"), version("2.docx", "", " "), version("3.docx", "", "Other Co")}, "Acme");
    EXPECT_EQ(answered_version(project, 0, 2), 0u);
    EXPECT_FALSE(is_from_other_side(project, 0, 1));
    EXPECT_TRUE(is_from_other_side(project, 0, 2));
}

// The flag needs three things at once: the revised version is theirs, the original is ours, and
// the original is the last of ours before it. Each false case breaks at least one of them.
TEST(VersionParties, UntrackedChangesAreMarkedOnTheirDraftAgainstOurLastVersion) {
    struct Case {
        std::vector<std::string> parties;
        std::string our_party;
        std::size_t original, revised;
        bool marked;
    };
    const std::vector<std::string> rounds{"Acme", "Other Co", "acme ", "Other Co"};
    const Case cases[] = {
        {rounds, "Acme", 2, 3, true},
        {rounds, "Acme", 0, 1, true},
        {rounds, "Acme", 0, 3, false},  // an older version of ours
        {rounds, "Acme", 1, 3, false},  // their own earlier draft
        {rounds, "Acme", 1, 2, false},  // the revised version is ours
        {rounds, "Acme", 3, 3, false},
        {rounds, "", 2, 3, false},                               // no party of ours set
        {{"Acme", "Other Co", "Other Co"}, "Acme", 0, 2, true},  // their intermediate draft skipped
        {{"Acme", "Other Co", "Other Co"}, "Acme", 1, 2, false},
        {{"Acme", " "}, "Acme", 0, 1, false},             // a blank party is never theirs
        {{"Other Co", "Other Co"}, "Acme", 0, 1, false},  // nothing of ours before it
    };
    for (const Case& c : cases) {
        std::vector<Version> versions;
        for (std::size_t i = 0; i < c.parties.size(); ++i)
            versions.push_back(version(fmt::format("{}.docx", i + 1), "", c.parties[i]));
        const Project project = lease_project(std::move(versions), c.our_party);
        // The failure message spells out the whole case, since the table rows have no names of
        // their own.
        EXPECT_EQ(marks_untracked(project, 0, c.original, c.revised), c.marked) << fmt::format(
            "{} against {} of {}, our party {:?}", c.original, c.revised, fmt::join(c.parties, "/"), c.our_party);
    }
}

TEST(VersionTexts, CaptionsAndDisplayNames) {
    const Project project = lease_project({version("1.docx", "x"), version("2.docx", "   "),
                                           version("3.docx", " Their comments "), version("4.docx", "Sent")});
    // A caption trims the label and leaves it out when blank. The bytes C2 B7 are the UTF-8 middle
    // dot.
    EXPECT_EQ(version_caption(project, 0, 2), "v3 \xC2\xB7 Their comments");
    EXPECT_EQ(version_caption(project, 0, 1), "v2");
    EXPECT_EQ(version_display_name(project, 0, 3), "Lease \xC2\xB7 v4 Sent");
    // Unlike the caption, the display name keeps the label as stored: one separating space plus
    // the three spaces of the label give four. Only a truly empty label drops the separator, as
    // the next check shows.
    EXPECT_EQ(version_display_name(project, 0, 1), "Lease \xC2\xB7 v2    ");
    Project unlabelled = project;
    unlabelled.documents[0].versions[1].label.clear();
    EXPECT_EQ(version_display_name(unlabelled, 0, 1), "Lease \xC2\xB7 v2");
    // The text is built from whatever index is passed; it does not check that the version really
    // is the first.
    EXPECT_EQ(first_version_error(project, 0, 3).message(),
              "Lease \xC2\xB7 v4 Sent is the first version; name the version to compare it with");
    EXPECT_EQ(version_path(project, 0, 2), fs::path("/matters/Acme/Lease/3.docx"));
}

class DefaultComparisonTest : public ProjectFolderTest {
protected:
    Project project_with(std::vector<std::vector<Version>> documents) {
        Project project;
        project.path = root_ / "deal.vantorel";
        project.our_party = "Acme";
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const std::string folder = "D" + std::to_string(i);
            // Each file's content is its own name, so files with different names also differ in
            // content hash. The files must be written before the version list is moved into the
            // document on the next line.
            for (const Version& v : documents[i]) write(root_ / folder / v.file, v.file);
            project.documents.push_back(Document{folder, folder, std::move(documents[i]), {}});
        }
        return project;
    }
};

// D0 skips the version with a blank party and pairs ours with theirs. D1 holds only their drafts,
// so it falls back to the version before and leaves untracked changes unmarked. The other three
// cannot form a pair and must each give a reason.
TEST_F(DefaultComparisonTest, EachDocumentComparesItsLatestWithTheVersionItAnswers) {
    Project project = project_with({
        {version("a.docx", "Ours", "Acme"), version("b.docx", ""), version("c.docx", "Back", "Other Co")},
        {version("a.docx", "", "Other Co"), version("b.docx", "", "Other Co")},
        {},
        {version("only.docx", "")},
        {version("gone.docx", "Sent"), version("here.docx", "")},
    });
    // Only the file goes; the project still lists the version, which leaves D4 with a single
    // usable one.
    fs::remove(root_ / "D4" / "gone.docx");

    // An empty selection means all documents.
    const DefaultComparisons all = default_comparisons(project, {});
    ASSERT_EQ(all.pairs.size(), 2u);
    EXPECT_EQ(all.pairs[0].document, 0u);
    EXPECT_EQ(all.pairs[0].pair, (VersionPair{"D0", root_ / "D0" / "a.docx", root_ / "D0" / "c.docx",
                                              "v1 \xC2\xB7 Ours", "v3 \xC2\xB7 Back", true}));
    EXPECT_EQ(all.pairs[1].document, 1u);
    EXPECT_EQ(all.pairs[1].pair.original, root_ / "D1" / "a.docx");
    EXPECT_FALSE(all.pairs[1].pair.mark_untracked);
    EXPECT_EQ(
        all.left_out,
        (std::vector<LeftOut>{{2, "it has no versions"},
                              {3, "it has only one version"},
                              {4, "v1 \xC2\xB7 Sent is missing (" + display_path(root_ / "D4" / "gone.docx") + ")"}}));

    // A document chosen twice is handled once, both among the pairs and among those left out.
    const DefaultComparisons chosen = default_comparisons(project, {2, 0, 2});
    ASSERT_EQ(chosen.pairs.size(), 1u);
    EXPECT_EQ(chosen.pairs[0].document, 0u);
    EXPECT_EQ(chosen.left_out, (std::vector<LeftOut>{{2, "it has no versions"}}));

    EXPECT_TRUE(version_file_exists(project, 4, 1));
    EXPECT_FALSE(version_file_exists(project, 4, 0));
    // A folder with the version's name does not count as its file.
    fs::create_directories(root_ / "D4" / "gone.docx");
    EXPECT_FALSE(version_file_exists(project, 4, 0));
    // A name already taken gets a number before the extension; a free name is returned unchanged.
    EXPECT_EQ(new_file_path_in_document(project, 4, "here.docx"), root_ / "D4" / "here (2).docx");
    EXPECT_EQ(new_file_path_in_document(project, 4, "new.docx"), root_ / "D4" / "new.docx");
}

TEST_F(DefaultComparisonTest, AVersionWhoseFileIsGoneIsPassedOverWithAWarning) {
    Project project = project_with({
        // Their newest draft is gone.
        {version("a.docx", "", "Acme"), version("b.docx", "", "Other Co"), version("c.docx", "", "Acme"),
         version("d.docx", "Back", "Other Co")},
        // Our last version before their draft is gone.
        {version("a.docx", "", "Acme"), version("b.docx", "", "Other Co"), version("c.docx", "Sent", "Acme"),
         version("d.docx", "", "Other Co")},
    });
    fs::remove(root_ / "D0" / "d.docx");
    fs::remove(root_ / "D1" / "c.docx");
    const auto missing = [&](std::size_t d, const char* name, const char* file) {
        return fmt::format("{} is missing ({}), so it was passed over", name,
                           display_path(root_ / fmt::format("D{}", d) / file));
    };

    // The names step over the gone files: in D0 "latest" falls from index 3 to 2 and "previous"
    // from 2 to 1, while in D1 "sent" falls from 2 to 0.
    EXPECT_EQ(resolve_version_name(project, 0, "latest"), 2u);
    EXPECT_EQ(resolve_version_name(project, 0, "previous"), 1u);
    EXPECT_EQ(resolve_version_name(project, 1, "sent"), 0u);
    // Named by number, a version is the one named, there or not.
    EXPECT_EQ(resolve_version_name(project, 0, "4"), 3u);
    EXPECT_EQ(answered_version(project, 1, 3), 0u);
    EXPECT_EQ(last_sent_before(project, 1, 3), 0u);

    const DefaultComparisons all = default_comparisons(project, {});
    ASSERT_EQ(all.pairs.size(), 2u);
    EXPECT_EQ(all.pairs[0].pair.original, root_ / "D0" / "b.docx");
    EXPECT_EQ(all.pairs[0].pair.revised, root_ / "D0" / "c.docx");
    // The revised version is now c.docx, which is ours, so nothing is marked. In D1 the revised
    // version is still theirs and the original ours, so marking stays on even though the pair
    // reaches further back.
    EXPECT_FALSE(all.pairs[0].pair.mark_untracked);
    EXPECT_EQ(all.pairs[1].pair.original, root_ / "D1" / "a.docx");
    EXPECT_EQ(all.pairs[1].pair.revised, root_ / "D1" / "d.docx");
    EXPECT_TRUE(all.pairs[1].pair.mark_untracked);
    EXPECT_EQ(default_comparison_warnings(project, 0),
              std::vector<std::string>{missing(0, "D0 \xC2\xB7 v4 Back", "d.docx")});
    EXPECT_EQ(default_comparison_warnings(project, 1),
              std::vector<std::string>{missing(1, "D1 \xC2\xB7 v3 Sent", "c.docx")});
    // A version named outright passes nothing over.
    EXPECT_TRUE(passed_over_in_choice(project, 0, 1, 2, false, false).empty());

    // With no file left at all, the versions are those the names give, so
    // that the reading names the missing file.
    fs::remove_all(root_ / "D0");
    EXPECT_EQ(resolve_version_name(project, 0, "latest"), 3u);
    EXPECT_EQ(answered_version(project, 0, 3), 2u);
}

TEST_F(DefaultComparisonTest, TheReviewOfTwoVersionFilesIsFoundByTheirHashes) {
    Project project = project_with({{version("a.docx", ""), version("b.docx", "")}});
    const fs::path reviews = root_ / ".vantorel" / "reviews";
    // The name joins the two content hashes, original first, so the stored result follows the
    // contents rather than the file names and the order matters.
    const std::string name =
        *file_content_hash(root_ / "D0" / "a.docx") + "-" + *file_content_hash(root_ / "D0" / "b.docx") + ".json";
    EXPECT_EQ(load_version_pair_review(project, 0, "a.docx", "b.docx"), std::nullopt);

    write(reviews / name, R"({"version": 1, "groups": [{"id": 3, "title": "Caps", "rationale": "Agreed cap"}]})");
    auto review = load_version_pair_review(project, 0, "a.docx", "b.docx");
    ASSERT_TRUE(review);
    ASSERT_EQ(review->groups.size(), 1u);
    EXPECT_EQ(review->groups[0].id, 3u);
    EXPECT_EQ(review->groups[0].rationale, "Agreed cap");
    // The other way round is another comparison.
    EXPECT_EQ(load_version_pair_review(project, 0, "b.docx", "a.docx"), std::nullopt);
    EXPECT_EQ(load_version_pair_review(project, 0, "a.docx", "missing.docx"), std::nullopt);

    // A result without a version number, or with one other than 1, is treated as if there were
    // none.
    write(reviews / name, R"({"groups": []})");
    EXPECT_EQ(load_version_pair_review(project, 0, "a.docx", "b.docx"), std::nullopt);
    write(reviews / name, R"({"version": 2})");
    EXPECT_EQ(load_version_pair_review(project, 0, "a.docx", "b.docx"), std::nullopt);
}

}  // namespace
}  // namespace vantorel
