// The working copy of a turn: the draft with the declined changes undone and
// the others accepted, as our own resolution, LibreOffice and a new
// comparison see it, and recorded in a project.

#include "outputs/turn/working_copy.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "document/display/reader.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "engine/compare/build.h"
#include "office/revisions/revisions.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/compare_options.h"
#include "support/docx.h"
#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "use_cases/turn_case/shown_turn.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {
namespace {

using test::test_options;

namespace fs = std::filesystem;
using test::docx;
using test::p;
using test::r;

using vantorel::test::TempDir;

std::vector<std::string> body_texts(const Package& package) {
    // A part that cannot be read is reported here and gives an empty list, so the caller's
    // comparison fails as well and the test does not crash.
    auto root = read_xml_part(package, "word/document.xml");
    EXPECT_TRUE(root);
    if (!root) return {};
    std::vector<std::string> texts;
    paragraph_texts(*child(*root, "w:body"), texts);
    return texts;
}

// Revision elements, move range markers and turn marks left in any XML part.
std::vector<std::string> leftovers(const Package& package) {
    // An empty result is what the tests ask for; otherwise each entry names the part and what was
    // found in it, so a failed comparison shows where to look.
    std::vector<std::string> found;
    for (const Part& part : package.parts) {
        if (!part.name.ends_with(".xml")) continue;
        // The mark is looked for in the raw text before parsing, so it is found in attributes, in
        // element names and even in a part that does not parse.
        if (part.data.find("vantorel-") != std::string::npos) found.push_back(part.name + ": a turn mark");
        auto root = read_xml_part(package, part.name);
        if (!root) continue;
        walk_elements(*root, [&](XmlElement& element) {
            // The prefixes cover the start and the end marker of a move range, which stand beside
            // the moved content and could stay behind after the move itself is resolved.
            if (revision_element_kind(element.name) || element.name.starts_with("w:moveFromRange") ||
                element.name.starts_with("w:moveToRange"))
                found.push_back(part.name + ": " + element.name);
        });
    }
    return found;
}

// The round: the other side changed four things without tracking.
Package original_lease() {
    return docx(p("The tenant pays rent monthly.") + p("Notice must be given in writing.") +
                p("The landlord repairs the roof.") + p("This agreement is governed by English law.") +
                p("Signed by both parties."));
}

// Four changes: a word replaced, words added, a paragraph removed, a paragraph added.
Package their_draft() {
    return docx(p("The tenant pays rent quarterly.") + p("Notice must be given in writing or by email.") +
                p("This agreement is governed by English law.") + p("The tenant may sublet with consent.") +
                p("Signed by both parties."));
}

// The draft with two of its four changes undone: "or by email" is gone from the notice and the
// roof paragraph is back, while the quarterly rent and the right to sublet stay as the other side
// wrote them.
const std::vector<std::string> kWorkingText = {
    "The tenant pays rent quarterly.",     "Notice must be given in writing.",
    "The landlord repairs the roof.",      "This agreement is governed by English law.",
    "The tenant may sublet with consent.", "Signed by both parties."};

TEST(WorkingCopy, TwoDeclinedChangesOfARound) {
    TempDir dir;
    const fs::path original = dir.path / "Lease.docx";
    const fs::path draft = dir.path / "Reply.docx";
    // The comparison for a turn takes paths, so both documents go to disk first.
    ASSERT_TRUE(save_package(original_lease(), original));
    ASSERT_TRUE(save_package(their_draft(), draft));

    auto turn = compare_for_turn(original, draft, test_options());
    ASSERT_TRUE(turn) << turn.error().to_string();
    // The changes are looked up by their words, so the test does not depend on the order in which
    // the comparison lists them. The roof is found although its paragraph was removed, because the
    // text of a deletion is part of the change.
    auto email = resolve_change_reference(*turn, "or by email");
    auto roof = resolve_change_reference(*turn, "roof");
    ASSERT_TRUE(email) << email.error().to_string();
    ASSERT_TRUE(roof) << roof.error().to_string();
    const std::size_t declines[] = {*email, *roof};
    const DeclinedSet declined = declined_change_set(*turn, nullptr, declines, {}, false);

    auto copy = resolve_tracked_changes(turn->redline, declined);
    ASSERT_TRUE(copy) << copy.error().to_string();
    // The indexes in the declined set come from the turn's count of changes. The resolution must
    // count the same way, or an index would undo a different change.
    EXPECT_EQ(copy->total, turn_change_count(*turn));
    EXPECT_EQ(copy->declined, declined.size());
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
    EXPECT_EQ(body_texts(copy->package), kWorkingText);

    // Compared with the original, only the accepted changes remain.
    auto again = build_redline(original_lease(), copy->package, test_options(), true);
    ASSERT_TRUE(again);
    auto preview = read_preview(again->package);
    ASSERT_TRUE(preview);
    std::string listed;
    // The texts are joined into one string so that a single search covers all changes and a
    // failure prints the whole list.
    for (const BlockChange& change : changed_blocks(preview->stories)) listed += change_text(change) + "|";
    EXPECT_NE(listed.find("quarterly"), std::string::npos) << listed;
    EXPECT_NE(listed.find("sublet"), std::string::npos) << listed;
    // Where a change was declined the copy reads like the original again, so a new comparison has
    // nothing to report there.
    EXPECT_EQ(listed.find("email"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("roof"), std::string::npos) << listed;
    // Two changes remain and two were declined, which makes up the four of the first comparison:
    // none was lost and none was added by the resolution.
    EXPECT_EQ(changed_blocks(preview->stories).size() + declined.size(), turn_change_count(*turn));

    const fs::path written = dir.path / "working.docx";
    // LibreOffice comes last because a machine without it leaves the test at the skip, and by then
    // the checks that need no office program have run.
    ASSERT_TRUE(save_package(copy->package, written));
    const test::LibreOfficeTexts read = test::libreoffice_texts({written});
    VANTOREL_LIBREOFFICE_OR_SKIP(read);
    const nlohmann::json& lo = read.json.at(written.string());
    // No tracked change may be left in LibreOffice's eyes either, a second opinion that does not
    // rest on our own reader.
    EXPECT_EQ(lo.at("redlines"), 0);
    EXPECT_EQ(lo.at("text").get<std::vector<std::string>>(), kWorkingText);
}

TEST(WorkingCopy, NoDeclinesAcceptsTheDraft) {
    auto redline = build_redline(original_lease(), their_draft(), test_options(), false);
    ASSERT_TRUE(redline);
    // An empty set accepts all changes, so the copy must read exactly like the draft, with no
    // revision markup left.
    auto copy = resolve_tracked_changes(redline->package, {});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->declined, 0u);
    EXPECT_EQ(body_texts(copy->package), body_texts(their_draft()));
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
    // Nothing declined past the last change.
    auto past = resolve_tracked_changes(redline->package, {copy->total});
    // Indexes run from 0 to total - 1, so total itself is the first one out of range. The message
    // counts from 1: with four changes, index 4 is refused as change 5. An unknown index is an
    // error and is not passed over.
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(),
              fmt::format("there is no change {}: the comparison has {} changes", copy->total + 1, copy->total));
}

TEST(WorkingCopy, DecliningAnAddedLastParagraphLeavesNoEmptyParagraph) {
    auto redline = build_redline(docx(p("One.") + p("Two.")), docx(p("One.") + p("Two.") + p("Three at the end.")),
                                 test_options(), false);
    ASSERT_TRUE(redline);
    // One change, the paragraph with the mark before it that carries it.
    auto copy = resolve_tracked_changes(redline->package, {0});
    ASSERT_TRUE(copy) << copy.error().to_string();
    EXPECT_EQ(copy->total, 1u);
    EXPECT_EQ(copy->declined, 1u);
    // If the paragraph mark stayed when the text went, a third, empty text would show up here.
    EXPECT_EQ(body_texts(copy->package), (std::vector<std::string>{"One.", "Two."}));
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
}

// Declining every change of a table they added takes all its rows back: the
// table goes too (Word never keeps a table without rows).
TEST(WorkingCopy, DecliningAnAddedTableLeavesNoEmptyTable) {
    // Two rows, so that the table can go only after both of its rows have been taken back.
    const std::string table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol/></w:tblGrid><w:tr><w:tc>" +
                              p("First added cell.") + "</w:tc></w:tr><w:tr><w:tc>" + p("Second added cell.") +
                              "</w:tc></w:tr></w:tbl>";
    const Package original = docx(p("Intro.") + p("End."));
    auto redline = build_redline(original, docx(p("Intro.") + table + p("End.")), test_options(), false);
    ASSERT_TRUE(redline);
    // This first pass declines nothing; it is run to learn how many changes there are, so the test
    // need not know how an added table is split into changes.
    auto all = resolve_tracked_changes(redline->package, {});
    ASSERT_TRUE(all);
    DeclinedSet every;
    for (std::size_t n = 0; n < all->total; ++n) every.insert(n);
    auto copy = resolve_tracked_changes(redline->package, every);
    ASSERT_TRUE(copy) << copy.error().to_string();
    EXPECT_EQ(body_texts(copy->package), body_texts(original));
    auto root = read_xml_part(copy->package, "word/document.xml");
    ASSERT_TRUE(root);
    // A table without rows has no paragraphs, so the comparison of texts above would not notice
    // it. The element itself has to be looked for.
    EXPECT_EQ(find_element(*root, "w:tbl"), nullptr);
}

TEST(WorkingCopy, DecliningANewFootnoteReferenceRemovesTheNote) {
    const std::string reference =
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)";
    // The original has a note of its own, so the notes part exists before the change and must
    // survive it. The new note has a different id, and a second paragraph is changed too, so that
    // one change is declined while another is accepted.
    const Package original =
        docx(p("Payment is due.") + p("Other clause."), R"(<w:footnote w:id="5">)" + p("Old note.") + "</w:footnote>");
    const Package revised = docx("<w:p>" + r("Payment is due.") + reference + "</w:p>" + p("Other clause changed."),
                                 R"(<w:footnote w:id="1">)" + p("See the schedule.") + "</w:footnote>");
    auto redline = build_redline(original, revised, test_options(), false);
    ASSERT_TRUE(redline);
    auto preview = read_preview(redline->package);
    ASSERT_TRUE(preview);
    // The change of the paragraph that holds the reference.
    std::optional<std::size_t> reference_change;
    const std::vector<BlockChange> changes = changed_blocks(preview->stories);
    // The search keeps to story 0, the body, because the added note is a change in a story of its
    // own. The accepted change to "Other clause" does not contain the word and is passed over.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].story == 0 && change_text(changes[i]).find("Payment") != std::string::npos) reference_change = i;
    ASSERT_TRUE(reference_change);
    // The change in the body is the one index given; the resolution itself has to take the note
    // along.
    auto copy = resolve_tracked_changes(redline->package, {*reference_change});
    ASSERT_TRUE(copy) << copy.error().to_string();
    const std::string notes = find_part(copy->package, "word/footnotes.xml")->data;
    // Both halves must go: a note without its reference would linger unseen in the file, and a
    // reference without its note would point at nothing.
    EXPECT_EQ(notes.find("See the schedule"), std::string::npos);
    // The separator is an entry of the same part that belongs to the layout, so removing the note
    // must not clear the part.
    EXPECT_NE(notes.find("w:type=\"separator\""), std::string::npos);
    EXPECT_EQ(find_part(copy->package, "word/document.xml")->data.find("w:footnoteReference"), std::string::npos);
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
}

// Marks that the other side's file carries decide nothing.
TEST(WorkingCopy, MarksPlantedInTheDraftAreIgnored) {
    const std::string stamp = R"(w:author="vantorel" w:date="2024-03-01T12:00:00Z")";
    // The redline is written by hand here, so the planted attributes reach the resolution directly
    // and no comparison stands in between. It holds two insertions, "alpha" as change 0 and "beta"
    // as change 1, and the second carries marks that would decline it or tie it to another.
    const Package redline =
        docx(fmt::format(R"(<w:p vantorel-row="1"><w:ins w:id="1" {}>{}</w:ins></w:p>)", stamp, r("alpha")) +
             fmt::format(
                 R"(<w:p vantorel-mark="0"><w:ins w:id="2" {} vantorel-decline="1" vantorel-part="0">{}</w:ins></w:p>)",
                 stamp, r("beta")) +
             p("gamma"));
    // The set names change 0 alone. If the planted marks counted, "beta" would be undone as well
    // and two changes would be reported as declined.
    auto copy = resolve_tracked_changes(redline, {0});
    ASSERT_TRUE(copy) << copy.error().to_string();
    EXPECT_EQ(copy->total, 2u);
    EXPECT_EQ(copy->declined, 1u);
    // The declined insertion goes; its paragraph mark was never tracked and stays.
    EXPECT_EQ(body_texts(copy->package), (std::vector<std::string>{"", "beta", "gamma"}));
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
    // The groups are read from the same package, and they must not be formed from marks that came
    // with it.
    auto linked = linked_changes(redline);
    ASSERT_TRUE(linked);
    EXPECT_EQ(*linked, LinkedGroups{});
}

TEST(WorkingCopy, DecliningOneEndOfAMoveRestoresBoth) {
    const std::string moved = "The parties shall meet once every quarter to review the progress of the works.";
    const std::string stays = p("Second clause stays.") + p("Third clause stays.");
    const Package original = docx(p(moved) + stays + p("Last clause stays."));
    auto redline = build_redline(original, docx(stays + p(moved) + p("Last clause stays.")), test_options(), false);
    ASSERT_TRUE(redline);
    // Index 1 is the second end of the move, the inserted one. The set does not name the first, so
    // the resolution has to complete the group by itself, without help from declined_change_set.
    auto copy = resolve_tracked_changes(redline->package, {1});
    ASSERT_TRUE(copy) << copy.error().to_string();
    EXPECT_EQ(copy->total, 2u);
    EXPECT_EQ(copy->declined, 2u);
    // With the copy taken out below and the paragraph restored at the top, the text is that of the
    // original. Undoing one end alone would leave the paragraph twice or not at all.
    EXPECT_EQ(body_texts(copy->package), body_texts(original));
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
}

// The draft's paragraphs reach the redline with their attributes: marks of
// the turn planted in the draft file must neither group nor decline
// anything, nor reach the working copy.
TEST(WorkingCopy, MarksInTheDraftFileDecideNothing) {
    TempDir dir;
    const fs::path original = dir.path / "Lease.docx";
    const fs::path draft = dir.path / "Reply.docx";
    ASSERT_TRUE(save_package(docx(p("Alpha clause.") + p("One.") + p("Two.")), original));
    ASSERT_TRUE(
        save_package(docx(p("Alpha clause changed.") + p("One.") + R"(<w:p vantorel-mark="0" vantorel-decline="1">)" +
                          r("Two.") + "</w:p>" + p("Three added at the end.")),
                     draft));
    auto turn = compare_for_turn(original, draft, test_options());
    ASSERT_TRUE(turn) << turn.error().to_string();
    // The added last paragraph goes with the paragraph mark before it, not
    // with the change the planted mark names.
    ASSERT_EQ(turn_change_count(*turn), 2u);
    EXPECT_EQ(turn->linked, LinkedGroups{});
    // Index 1 is the added last paragraph and index 0 the changed first one, which is the change
    // the planted mark names. Had the mark been believed, the first paragraph would have gone back
    // to "Alpha clause." together with the third.
    const std::size_t declines[] = {1};
    auto copy = resolve_tracked_changes(turn->redline, declined_change_set(*turn, nullptr, declines, {}, false));
    ASSERT_TRUE(copy) << copy.error().to_string();
    EXPECT_EQ(copy->declined, 1u);
    EXPECT_EQ(body_texts(copy->package), (std::vector<std::string>{"Alpha clause changed.", "One.", "Two."}));
    EXPECT_EQ(leftovers(copy->package), std::vector<std::string>{});
}

TEST(WorkingCopy, Names) {
    // The last extension alone is dropped, so "Reply.v2" keeps its dot. A name that is nothing but
    // ".docx" counts as a name without an extension and is kept whole, and a path that ends in a
    // slash has no file name, so "Draft" stands in.
    EXPECT_EQ(working_copy_name("/m/Lease/Reply.docx"), "Reply - working copy.docx");
    EXPECT_EQ(working_copy_name("/m/Lease/Reply.v2.docx"), "Reply.v2 - working copy.docx");
    EXPECT_EQ(working_copy_name("/m/Lease/.docx"), ".docx - working copy.docx");
    EXPECT_EQ(working_copy_name("/m/Lease/"), "Draft - working copy.docx");
}

// A matter whose lease we sent (its first version, ours); the draft that
// answers it, Reply.docx, lies beside it in the folder, not yet added.
Result<Project> lease_matter(const TempDir& dir) {
    // Both files are written before the project is made, since the lease is committed from its
    // path. Each step returns its error to the caller, so a test that fails here prints the cause.
    if (!save_package(original_lease(), dir.path / "Lease.docx") ||
        !save_package(their_draft(), dir.path / "Reply.docx"))
        return fail("could not write the lease and the reply");
    auto project = create_project_file(dir.path / "matter", "Matter");
    if (!project) return project;
    // The name given here is the one a working copy is later recorded under, as the test of the
    // recorded version checks.
    if (Status party = commit_our_party(*project, "Us"); !party) return fail(std::move(party.error()));
    if (auto sent = commit_new_version(*project, "Lease", (dir.path / "Lease.docx").string(), true, true, {}); !sent)
        return fail(std::move(sent.error()));
    return project;
}

TEST(WorkingCopy, RecordedInTheProject) {
    TempDir dir;
    auto project = lease_matter(dir);
    ASSERT_TRUE(project) << project.error().to_string();
    VersionFields theirs;
    theirs.party = "Them";
    // The reply becomes version index 1 of document 0, after the lease at index 0.
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "Reply.docx").string(), false, false, theirs));

    auto draft = latest_from_other_side(*project, 0);
    ASSERT_TRUE(draft);
    EXPECT_EQ(*draft, 1u);
    // A version compared with itself is refused, since a turn needs two different ones.
    EXPECT_FALSE(compare_versions_for_turn(*project, 0, 1, 1));
    auto turn = compare_versions_for_turn(*project, 0, 0, *draft);
    ASSERT_TRUE(turn) << turn.error().to_string();
    // Nobody has decided anything on this pair of versions yet, so the turn comes without a review
    // and the declines are given by hand below.
    EXPECT_FALSE(turn->review);
    auto roof = resolve_change_reference(*turn, "roof");
    ASSERT_TRUE(roof);
    const std::size_t declines[] = {*roof};
    const DeclinedSet declined = declined_change_set(*turn, nullptr, declines, {}, false);

    // This call both writes the file and adds the version to the project, so its result carries a
    // path and a version index.
    auto prepared = prepare_working_copy(*project, 0, *draft, turn->redline, declined);
    ASSERT_TRUE(prepared) << prepared.error().to_string();
    EXPECT_EQ(prepared->path.filename(), "Reply - working copy.docx");
    // Indexes count from 0 while the labels in the note count from 1, so the draft at index 1 is
    // called v2 there, and the copy at index 2 is the third version.
    EXPECT_EQ(prepared->version, 2u);
    const Version& version = project->documents[0].versions[2];
    EXPECT_EQ(version.label, "Working copy");
    EXPECT_EQ(version.party, "Us");
    EXPECT_EQ(version.note, fmt::format("Made from Lease \u00b7 v2 Reply: 1 of {} changes declined.", prepared->total));
    // The file is read back from disk, so the check covers what was written and not a package
    // still in memory. The third paragraph is the roof clause that the draft had removed.
    auto reopened = open_package(prepared->path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(body_texts(*reopened)[2], "The landlord repairs the roof.");
    // The newest version is now ours: the draft is still the latest from the other side.
    EXPECT_EQ(latest_from_other_side(*project, 0), 1u);

    // The name is taken by the first copy, so a number is added and the earlier file is not
    // overwritten. With nothing declined, the note changes its wording and does not say "0 of 4".
    auto second = prepare_working_copy(*project, 0, *draft, turn->redline, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path.filename(), "Reply - working copy (2).docx");
    EXPECT_EQ(project->documents[0].versions[3].note,
              "Made from Lease \u00b7 v2 Reply: none of the 4 changes declined.");

    // The project is copied in memory and cut down to the lease we sent, so that no version of the
    // other side is left. The lookup must then say so and not fall back on our own version.
    Project alone = *project;
    alone.documents[0].versions.resize(1);
    auto none = latest_from_other_side(alone, 0);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "Lease has no version from the other side");
}

// The window's turn on a draft it shows: the copy of a project's draft goes
// into its document's folder and is recorded there only.
TEST(WorkingCopy, KeptForAShownDraft) {
    TempDir dir;
    auto project = lease_matter(dir);
    ASSERT_TRUE(project) << project.error().to_string();
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "Reply.docx").string(), false, false, {}));
    const fs::path folder = document_folder_path(*project, 0);
    // Document 0, version 1: the reply that was just committed.
    const DraftVersion draft{0, 1};

    // For a draft of a project the place is a complete path in the document's folder. For a loose
    // file there is no path, just a folder and a name that can be proposed.
    const WorkingCopyPlace in_project = working_copy_place(version_path(*project, 0, 1), &*project, draft);
    EXPECT_EQ(in_project.path, folder / "Reply - working copy.docx");
    const WorkingCopyPlace loose = working_copy_place(dir.path / "Reply.docx", nullptr, std::nullopt);
    EXPECT_FALSE(loose.path);
    EXPECT_EQ(loose.folder, dir.path);
    EXPECT_EQ(loose.name, "Reply - working copy.docx");
    // A bare file name has an empty parent path, which is turned into the current folder so that
    // the result can be used as a folder.
    EXPECT_EQ(working_copy_place("Reply.docx", nullptr, std::nullopt).folder, fs::path("."));

    // Beside the project's folders, or with no project: written, not recorded.
    const WrittenTurn written{4, 1};
    // A total of 4 with 1 declined gives the summary below. The cast gives both entries of the
    // list the same type, which a range written in braces needs. The first round has a project but
    // a path outside its folders, the second has no project at all.
    for (Project* held : {&*project, static_cast<Project*>(nullptr)}) {
        auto kept = keep_working_copy(dir.path / "copy.docx", written, held, draft);
        ASSERT_TRUE(kept) << kept.error().to_string();
        EXPECT_EQ(kept->summary, "1 of 4 changes declined");
        EXPECT_FALSE(kept->version);
    }
    // Neither round may touch the project: it still has the lease and the reply.
    EXPECT_EQ(project->documents[0].versions.size(), 2u);

    // The project, the draft and the counts are the same as in the first round above; what differs
    // is the path, now inside the document's folder. That alone decides that the copy is recorded.
    // The file is written first, so the version has something to refer to.
    ASSERT_TRUE(save_package(their_draft(), *in_project.path));
    auto kept = keep_working_copy(*in_project.path, written, &*project, draft);
    ASSERT_TRUE(kept) << kept.error().to_string();
    // The copy becomes the third version, and its note is worded as in a copy made by
    // prepare_working_copy, so both ways leave the same record.
    EXPECT_EQ(kept->version, 2u);
    EXPECT_EQ(project->documents[0].versions[2].note, "Made from Lease \u00b7 v2 Reply: 1 of 4 changes declined.");
}

}  // namespace
}  // namespace vantorel
