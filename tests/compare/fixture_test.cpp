// Redlines of the committed document pairs (fixtures/pairs, made by
// fixtures/make_fixtures.py with LibreOffice and python-docx) read back as
// their inputs: accepting every change gives the revised texts and rejecting
// every change the original texts, in our own resolution and in LibreOffice;
// the packages are sound for python's XML parser and for python-docx.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "compare/pairs.h"
#include "document/display/display_document.h"
#include "document/display/reader.h"
#include "document/model/form_fields.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "engine/compare/build.h"
#include "engine/compare/section_stories.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked_matching.h"
#include "office/package/package.h"
#include "office/rels/package_check.h"
#include "office/revisions/revisions.h"
#include "support/libreoffice.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using test::kPairs;

// The folders of pairs NAME.original.docx / NAME.revised.docx whose
// redlines are checked here: this program's own and those on which every
// count of a comparison must agree. A name is used in one folder only.
const std::filesystem::path kPairFolders[] = {
    kPairs, std::filesystem::path(VANTOREL_SOURCE_DIR) / "tests/main/fixtures/counts"};

std::vector<std::string> pair_names() {
    std::set<std::string> names;
    for (const std::filesystem::path& folder : kPairFolders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".original.docx";
            if (file.ends_with(suffix)) names.insert(file.substr(0, file.size() - suffix.size()));
        }
    }
    return {names.begin(), names.end()};
}

// NAME.original.docx or NAME.revised.docx (side) of the folder that holds the pair.
std::filesystem::path pair_file(const std::string& name, const std::string& side) {
    const std::string file = name + "." + side + ".docx";
    for (const std::filesystem::path& folder : kPairFolders)
        if (std::filesystem::exists(folder / file)) return folder / file;
    return kPairs / file;
}

CompareOptions test_options() { return {"Vantorel Test", "2024-06-01T12:00:00Z", true}; }

// Each mc:AlternateContent replaced by the content of the branch readers
// take: one drawing written twice is read once.
void take_chosen_alternatives(std::vector<XmlNode>& nodes) {
    for (std::size_t i = 0; i < nodes.size();) {
        XmlElement* element = nodes[i].as_element();
        if (element && element->name == "mc:AlternateContent") {
            const XmlElement* chosen = chosen_alternative(*element);
            std::vector<XmlNode> content = chosen ? chosen->children : std::vector<XmlNode>();
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i), content.begin(), content.end());
            continue;  // the chosen content is looked at in turn
        }
        if (element) take_chosen_alternatives(element->children);
        ++i;
    }
}

// Paragraph texts of a part after resolving it, each drawing's text read
// from the branch readers take; empty when the part is missing.
std::vector<std::string> part_texts(const Package& package, std::string_view part, const RevisionDecider& decider) {
    std::vector<std::string> texts;
    Result<XmlElement> root = read_xml_part(package, part);
    if (!root) return texts;
    resolve_revisions(*root, decider);
    take_chosen_alternatives(root->children);
    if (part == "word/document.xml") {
        if (const XmlElement* body = child(*root, "w:body")) paragraph_texts(*body, texts);
    } else {
        paragraph_texts(*root, texts);
    }
    return texts;
}

// Non-empty paragraph texts of every note, sorted: notes are matched by text,
// not by position or id.
std::vector<std::string> note_texts(const Package& package, std::string_view part, const RevisionDecider& decider) {
    std::vector<std::string> texts = part_texts(package, part, decider);
    std::erase_if(texts, [](const std::string& text) { return text.find_first_not_of(" \t\n") == std::string::npos; });
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The check boxes of a part after resolving it, in document order: their
// state is all a reader sees of them.
std::vector<std::string_view> check_boxes(const Package& package, std::string_view part,
                                          const RevisionDecider& decider) {
    std::vector<std::string_view> boxes;
    Result<XmlElement> root = read_xml_part(package, part);
    if (!root) return boxes;
    resolve_revisions(*root, decider);
    std::vector<const XmlElement*> chars;
    descendants_named(*root, "w:fldChar", chars);
    for (const XmlElement* fld_char : chars)
        if (const std::optional<std::string_view> box = check_box_text(*fld_char)) boxes.push_back(*box);
    return boxes;
}

std::uint64_t section_count(const Package& package) {
    Result<XmlElement> root = read_xml_part(package, "word/document.xml");
    if (!root) return 0;
    const XmlElement* body = child(*root, "w:body");
    return body ? count_section_breaks(*body) : 0;
}

// Stories where LibreOffice's reading is known to differ from the redline's
// meaning, (pair, story) -> why. Accept and Reject are both skipped there.
const std::map<std::pair<std::string, std::string>, std::string> kLibreOfficeDiffers = {
    // A first-page header of a later section keeps both versions in LibreOffice.
    {{"pd_sections_first_even", "headers"}, "later first-page header not resolved"},
    // LibreOffice joins the paragraphs around a rejected block content control.
    {{"pd_content_controls", "body"}, "content control paragraphs joined"},
    // LibreOffice joins list paragraphs around a rejected inserted list item.
    {{"pd_lists", "body"}, "list paragraphs joined"},
    // LibreOffice 7.4 keeps a tracked check box through Accept All and Reject
    // All, even one among deleted words that go: both versions of a flipped
    // box stay. The text around them resolves rightly (the body), and our
    // own resolution of the boxes is checked above.
    {{"pd_check_boxes", "boxes"}, "tracked check boxes kept"},
    // These fixtures store results no layout gives (a first figure numbered
    // 4, a page 5 on the first page), and LibreOffice computes every field
    // again once it has accepted or rejected a field tracked whole or has
    // brought deleted text back: it reads what it computes, where the inputs
    // show what they store; what each field is, is compared ("fields").
    // tests/editors shows the same changes resolving where the stored
    // results are those a layout gives.
    {{"pd_fields", "body"}, "fields computed again"},
    {{"pd_story_fields", "footnotes"}, "fields computed again"},
    // Rejected, the entries name the original's bookmarks, which the redline
    // (the revised text's) lacks.
    {{"pd_toc_fields", "body"}, "fields computed again"},
    // LibreOffice joins consecutive paragraphs with the same w:framePr into
    // one frame, the last paragraph that carries a deleted mark after a
    // frame among them, and resolves no change inside the frame nor in the
    // paragraph right after one; Word reads them as written. Kept apart by
    // a w:framePr that differs, the frames still resolve nothing inside
    // them, and the document's last mark, which is the revised frame's,
    // cannot lose its frame without leaving Word an empty paragraph.
    {{"pd_frames", "body"}, "changes beside a frame not resolved"},
    {{"pd_frames", "shapes"}, "changes inside a frame not resolved"},
};

// Stories where only LibreOffice's Reject All differs: it cannot join a
// rejected paragraph mark across a table that goes with the rejection (an
// inserted paragraph before an inserted table stays, empty; written with the
// insertion on the mark before it instead, it goes, but the change list
// then shows an inserted mark of its own, and where the two paragraphs'
// properties differ the joined one needs a change of properties), and
// keeps an empty paragraph where a nested table was inserted at the end of a
// cell, and where a paragraph moved to just before a table arrived. It keeps
// an inserted row whose cell holds an inline content control (its text goes,
// the empty cells stay), however the change is written: around the control,
// inside it, on the cell's paragraph mark or as an inserted cell; Word
// removes the row. Our own resolution of the same redline is checked in full
// above.
const std::set<std::pair<std::string, std::string>> kLibreOfficeRejectDiffers = {
    {"pd_table", "body"},
    {"ls_move_before_table", "body"},
    {"pd_row_content_control", "body"},
    {"pd_row_content_control", "tables"},
    {"pd_paragraph_before_new_table", "body"}};

// Stories where only LibreOffice's Accept All differs: accepting a deleted
// section break that ends the first section, it keeps the first section's
// page style, stories and all, for the joined pages, where Word gives them
// the next section's. Joining two paragraphs it gives the joined one the
// page style the first had and drops the second's, and the break's
// paragraph ends its section: no writing of the break resolves rightly
// there (a w:sectPrChange keeps the same reading; the break's properties on
// the deleted text's own paragraph leave an empty page of the first style).
// Accepting an inserted row whose cell holds a DrawingML
// text box, it leaves two zero-width spaces in the cell's text (the row is
// rightly removed by Reject All, which it is not once the box is written as
// VML). Our own resolution of the same redline is checked above.
const std::set<std::pair<std::string, std::string>> kLibreOfficeAcceptDiffers = {{"pd_section_ids_reused", "headers"},
                                                                                 {"pd_row_text_box", "body"}};

// Bodies whose texts LibreOffice 7.4 does not resolve: it leaves tracked
// changes inside block-level content controls as they are through Accept
// All and Reject All (it reads "Alice JonesSmith" either way, also for a
// paragraph that only ever held its own changes). Only the number of
// paragraphs is compared there; the tables in full.
const std::set<std::string> kLibreOfficeCountsOnly = {"pd_form_controls"};

// Inputs that LibreOffice misreads: it keeps a row marked both inserted and
// deleted through Accept All and Reject All, where Word removes it. The
// redline starts from the inputs with their changes accepted and holds no
// such row, so LibreOffice's readings of it are compared with what Word
// shows: name -> (body after Accept All, body after Reject All); one table
// of one row and two cells is left.
const std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> kLibreOfficeMisreadsInput = {
    {"pd_row_inserted_deleted",
     {{"Before the first table.", "Between the tables.", "Kept", "row", "After the tables."},
      {"Before the table.", "Between the tables.", "Kept", "row", "After the tables."}}},
    {"pd_row_inserted_deleted.original-self",
     {{"Before the table.", "Between the tables.", "Kept", "row", "After the tables."},
      {"Before the table.", "Between the tables.", "Kept", "row", "After the tables."}}},
    {"pd_row_inserted_deleted.revised-self",
     {{"Before the first table.", "Between the tables.", "Kept", "row", "After the tables."},
      {"Before the first table.", "Between the tables.", "Kept", "row", "After the tables."}}},
};

// Inputs whose tracked-deleted section break LibreOffice accepts but whose
// page style it keeps, header and all, though no page uses it: it lists
// "Draft header" for the input with its changes accepted. The redline
// starts from the inputs with their changes accepted, one section with
// "Main header"; its readings are compared with that: name -> headers
// after Accept All and after Reject All.
const std::map<std::string, std::vector<std::string>> kLibreOfficeKeepsDeletedSectionHeaders = {
    {"ls_tracked_section_break", {"Main header"}},
    {"ls_tracked_section_break_original", {"Main header"}},
};

struct Built {
    Package original;
    Package revised;
    Redline redline;
};

Result<Built> build_pair(const std::string& name) {
    Result<Package> original = open_package(pair_file(name, "original"));
    if (!original) return fail(std::move(original.error()));
    Result<Package> revised = open_package(pair_file(name, "revised"));
    if (!revised) return fail(std::move(revised.error()));
    Result<Redline> redline = build_redline(*original, *revised, test_options(), true);
    if (!redline) return fail(std::move(redline.error()));
    // Read back from its bytes, as any reader of the file would.
    Result<std::string> bytes = package_bytes(redline->package);
    if (!bytes) return fail(std::move(bytes.error()));
    Result<Package> reread = read_package(*bytes);
    if (!reread) return fail(std::move(reread.error()));
    redline->package = std::move(*reread);
    return Built{std::move(*original), std::move(*revised), std::move(*redline)};
}

// The counts and the preview are read from the tree the main part was
// written from: it must read as the written file reads, and read for the
// counts alone it must count as the whole preview does.
TEST(RedlineFixtures, TheBuiltTreeReadsAsTheWrittenRedline) {
    for (const std::string& name : pair_names()) {
        SCOPED_TRACE(name);
        Result<Built> built = build_pair(name);
        ASSERT_TRUE(built) << built.error().to_string();
        const Package& package = built->redline.package;
        Result<DisplayDocument> written = read_preview(package);
        ASSERT_TRUE(written) << written.error().to_string();
        Result<DisplayDocument> from_tree = read_built_preview(package, built->redline.main_root);
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        EXPECT_TRUE(*from_tree == *written);

        Result<DisplayDocument> for_counts = read_built_preview(package, built->redline.main_root, DisplayUse::Counts);
        ASSERT_TRUE(for_counts) << for_counts.error().to_string();
        RedlineSummary whole = built->redline.summary;
        complete_listed_changes(whole, *written);
        RedlineSummary counted = built->redline.summary;
        complete_listed_changes(counted, *for_counts);
        EXPECT_EQ(counted, whole);
        // Read unformatted, each paragraph still has the text, mark and
        // revisions the whole read gives it: what the counts are taken from.
        ASSERT_EQ(for_counts->stories.size(), written->stories.size());
        for (std::size_t s = 0; s < written->stories.size(); ++s) {
            std::vector<const DisplayParagraph*> counted_paragraphs, whole_paragraphs;
            paragraph_blocks(for_counts->stories[s].blocks, counted_paragraphs);
            paragraph_blocks(written->stories[s].blocks, whole_paragraphs);
            ASSERT_EQ(counted_paragraphs.size(), whole_paragraphs.size());
            for (std::size_t k = 0; k < whole_paragraphs.size(); ++k) {
                SCOPED_TRACE(written->stories[s].name + " paragraph " + std::to_string(k));
                const auto text_and_marks = [](const DisplayParagraph& paragraph) {
                    std::vector<std::pair<std::string, RevisionMark>> runs;
                    for (const DisplayRun& run : paragraph.runs) {
                        if (!runs.empty() && runs.back().second == run.mark)
                            runs.back().first += run.text;
                        else
                            runs.emplace_back(run.text, run.mark);
                    }
                    return runs;
                };
                EXPECT_EQ(text_and_marks(*counted_paragraphs[k]), text_and_marks(*whole_paragraphs[k]));
                EXPECT_EQ(counted_paragraphs[k]->mark, whole_paragraphs[k]->mark);
                EXPECT_EQ(counted_paragraphs[k]->revision_ids, whole_paragraphs[k]->revision_ids);
                EXPECT_EQ(counted_paragraphs[k]->breaks, whole_paragraphs[k]->breaks);
            }
        }
    }
}

TEST(RedlineFixtures, ThereAreEnoughVariedPairs) {
    const std::vector<std::string> names = pair_names();
    EXPECT_GE(names.size(), 20u);
}

// Every redline of every pair, either way round, is a package an editor
// can open: each reference names a relationship of the kind it needs, each
// relationship a part that exists, each part has a content type.
TEST(RedlineFixtures, EveryRedlineIsASoundPackage) {
    for (const std::string& name : pair_names()) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(name + (swapped ? " revised against original" : " original against revised"));
            Result<Package> original = open_package(pair_file(name, swapped ? "revised" : "original"));
            Result<Package> revised = open_package(pair_file(name, swapped ? "original" : "revised"));
            ASSERT_TRUE(original && revised);
            ASSERT_EQ(describe_findings(check_package(*original)) + describe_findings(check_package(*revised)), "");
            Result<Redline> redline = build_redline(*original, *revised, test_options(), true);
            ASSERT_TRUE(redline) << redline.error().to_string();
            Result<std::string> bytes = package_bytes(redline->package);
            ASSERT_TRUE(bytes);
            Result<Package> reread = read_package(*bytes);
            ASSERT_TRUE(reread);
            EXPECT_EQ(describe_findings(check_package(*reread)), "");
        }
    }
}

bool all_empty(const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return text.empty(); });
}

// The sections of the redline with every change rejected (a
// tracked-inserted section break gone, and its properties with it): their
// number and the header and footer stories each shows.
struct RejectedSections {
    std::uint64_t count = 0;
    SectionStoryRefs refs;
};

// The header and footer stories each section of the redline shows once
// its changes are resolved.
Result<SectionStoryRefs> resolved_section_refs(const Package& redline, const RevisionDecider& decider) {
    Result<PackageInfo> info = read_package_info(redline);
    if (!info) return fail(std::move(info.error()));
    Result<XmlElement> root = read_xml_part(redline, info->main.name);
    if (!root) return fail(std::move(root.error()));
    resolve_revisions(*root, decider);
    return section_story_refs_of(*root, *info);
}

Result<RejectedSections> rejected_sections(const Package& redline) {
    Result<PackageInfo> info = read_package_info(redline);
    if (!info) return fail(std::move(info.error()));
    Result<XmlElement> root = read_xml_part(redline, info->main.name);
    if (!root) return fail(std::move(root.error()));
    resolve_revisions(*root, reject_all);
    Result<SectionStoryRefs> refs = section_story_refs_of(*root, *info);
    if (!refs) return fail(std::move(refs.error()));
    return RejectedSections{count_section_breaks(*child(*root, "w:body")), std::move(*refs)};
}

// The paragraph texts of the story a slot shows, empty when it shows none.
std::vector<std::string> slot_texts(const Package& package, const SectionStoryRefs& refs, const HeaderFooterSlot& slot,
                                    const RevisionDecider& decider) {
    const auto found = refs.find(slot);
    if (found == refs.end()) return {};
    std::vector<std::string> texts = part_texts(package, found->second, decider);
    return all_empty(texts) ? std::vector<std::string>{} : texts;
}

// Our own resolution of each story of the redline gives each input back.
TEST(RedlineFixtures, AcceptGivesRevisedAndRejectGivesOriginal) {
    for (const std::string& name : pair_names()) {
        SCOPED_TRACE(name);
        Result<Built> built = build_pair(name);
        ASSERT_TRUE(built) << built.error().to_string();
        const Package& redline = built->redline.package;
        // The inputs read as Word reads them, their own changes accepted: a
        // cell marked deleted that another editor left stays.
        const RevisionDecider& input_changes = accept_all_cells_kept;

        EXPECT_EQ(part_texts(redline, "word/document.xml", accept_all),
                  part_texts(built->revised, "word/document.xml", input_changes));
        EXPECT_EQ(part_texts(redline, "word/document.xml", reject_all),
                  part_texts(built->original, "word/document.xml", input_changes));
        EXPECT_EQ(check_boxes(redline, "word/document.xml", accept_all),
                  check_boxes(built->revised, "word/document.xml", input_changes));
        EXPECT_EQ(check_boxes(redline, "word/document.xml", reject_all),
                  check_boxes(built->original, "word/document.xml", input_changes));
        for (const char* notes : {"word/footnotes.xml", "word/endnotes.xml"}) {
            SCOPED_TRACE(notes);
            EXPECT_EQ(note_texts(redline, notes, accept_all), note_texts(built->revised, notes, input_changes));
            EXPECT_EQ(note_texts(redline, notes, reject_all), note_texts(built->original, notes, input_changes));
        }

        // The inputs' sections as they read with their own tracked changes
        // accepted, a tracked section break included.
        Result<SectionInputs> inputs = read_section_inputs(built->original, built->revised);
        ASSERT_TRUE(inputs && inputs->original && inputs->revised);
        const SectionStoryRefs& original_refs = *inputs->original;
        Result<SectionStoryRefs> redline_refs = section_story_refs(redline);
        ASSERT_TRUE(redline_refs);
        // A deleted section break is a section only until its deletion is accepted.
        Result<SectionStoryRefs> accepted_refs = resolved_section_refs(redline, accept_all);
        ASSERT_TRUE(accepted_refs) << accepted_refs.error().to_string();
        for (const auto& [slot, part] : *inputs->revised) {
            SCOPED_TRACE(part);
            ASSERT_TRUE(accepted_refs->contains(slot));
            EXPECT_EQ(part_texts(redline, accepted_refs->at(slot), accept_all),
                      part_texts(built->revised, part, input_changes));
        }
        // Every section left after rejecting shows the original's stories:
        // those of the original's section of its place, or of its last
        // section for a section past it (a rejected break folds them into
        // it); where the original shows none, nothing. A first page of its
        // own that only the revised document gives shows the original's
        // default stories.
        Result<RejectedSections> rejected = rejected_sections(redline);
        ASSERT_TRUE(rejected) << rejected.error().to_string();
        SectionStoryRefs original_shown = original_refs;
        SectionStoryRefs revised_shown = *inputs->revised;
        first_page_slots(original_shown, revised_shown, inputs->original_title_pages, inputs->revised_title_pages,
                         inputs->revised_sections);
        ASSERT_GT(inputs->original_sections, 0u);
        for (std::uint64_t section = 0; section < rejected->count; ++section) {
            const std::uint64_t original_section = std::min(section, inputs->original_sections - 1);
            std::set<std::pair<bool, std::string>> kinds;
            const auto add_kinds = [&](const SectionStoryRefs& refs, std::uint64_t in_section) {
                for (const auto& [slot, part] : refs)
                    if (slot.section == in_section) kinds.emplace(slot.is_header, slot.reference_type);
            };
            add_kinds(rejected->refs, section);
            add_kinds(original_shown, original_section);
            for (const auto& [is_header, type] : kinds) {
                SCOPED_TRACE(testing::Message()
                             << "rejected section " << section << (is_header ? " header " : " footer ") << type);
                const std::vector<std::string> texts =
                    slot_texts(redline, rejected->refs, {section, is_header, type}, reject_all);
                const std::vector<std::string> expected =
                    slot_texts(built->original, original_shown, {original_section, is_header, type}, input_changes);
                // A section only the original has shows what the redline can
                // show there; the original's own stories count as not shown.
                if (section >= inputs->revised_sections && texts != expected) {
                    EXPECT_GT(built->redline.summary.untracked_stories, 0u);
                    continue;
                }
                EXPECT_EQ(texts, expected);
            }
        }

        // Rejecting shows the original's stories where the redline has the
        // revised document's sections.
        if (section_count(redline) != inputs->revised_sections) continue;
        for (const auto& [slot, part] : original_refs) {
            if (slot.section >= inputs->revised_sections) continue;
            SCOPED_TRACE(part);
            ASSERT_TRUE(redline_refs->contains(slot));
            EXPECT_EQ(part_texts(redline, redline_refs->at(slot), reject_all),
                      part_texts(built->original, part, input_changes));
        }
    }
}

// A text box is written twice (DrawingML and its VML fallback); an edit of
// its text is marked word by word in both, and the list of changes gives it
// once, as a reader sees it.
TEST(RedlineFixtures, AChangedTextBoxListsItsTextOncePerSide) {
    Result<Built> built = build_pair("rd_text_box");
    ASSERT_TRUE(built) << built.error().to_string();
    std::vector<std::pair<ChangeKind, std::string>> changes;
    for (const RedlineChange& change : built->redline.summary.changes) changes.emplace_back(change.kind, change.text);
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::pair<ChangeKind, std::string>>{{ChangeKind::Insertion, "120"},
                                                                        {ChangeKind::Deletion, "100"}}));
}

// What the comparison of each pair lists, as the command line's JSON gives
// it: the counts, the stories not shown and each change's kind and text.
// Each pair holds one or two edits; nothing else may be listed (their
// redlines read back as their inputs in the tests above and below).
TEST(RedlineFixtures, ListWhatChangedAndNothingElse) {
    struct Case {
        const char* name;
        const char* listed;  // JSON
    };
    const Case cases[] = {
        // The new last paragraph's own centring comes with it; the first
        // paragraph, which carries the mark, did not change.
        {"ls_closing_added",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Yours faithfully, the records office."}]})"},
        {"ls_closing_removed",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "deletion", "text": "Yours faithfully, the records office."}]})"},
        // A font hint that chooses no other font for Latin or CJK text.
        {"ls_font_hint",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "sixty"},
                                                 {"kind": "deletion", "text": "thirty"}]})"},
        // A tracked-deleted section break, accepted, leaves one section
        // whose header did not change, on either side.
        {"ls_tracked_section_break",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": []})"},
        {"ls_tracked_section_break_original",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": []})"},
        // A tracked-inserted section break whose new section shows the
        // original's header and footer: no header or footer changed. The
        // break's empty paragraph is the change, listed as the break; on an
        // existing paragraph's mark the break is no change (section
        // properties follow the revised document).
        {"ls_section_break_inserted",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Section break inserted"}]})"},
        {"ls_section_break_inserted_explicit",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": []})"},
        // The first page's header and footer as each document shows them.
        {"ls_first_page_added",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Cover"},
                                                 {"kind": "deletion", "text": "Main"}]})"},
        {"pd_first_header_removed",
         R"({"insertions": 2, "deletions": 3, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Main"},
                                                 {"kind": "deletion", "text": "First"},
                                                 {"kind": "insertion", "text": "Main"},
                                                 {"kind": "deletion", "text": "Cover"},
                                                 {"kind": "deletion", "text": " only in the original"}]})"},
        // A moved paragraph is a move, not an edit of the neighbour that
        // was deleted where it went; its superscripts are no formatting.
        {"ls_move_beside_similar",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "The supplier shall deliver the goods to the customer within ten days of the order."},
               {"kind": "deletion", "text": "The customer shall pay the supplier within thirty days of the delivery of the goods."}]})"},
        {"ls_move_superscripts",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "The tank holds 3.5 m3 of water treated with H2O2 before use."},
               {"kind": "deletion", "text": "The tank holds 2.5 m3 of water treated with H2O2 after use."}]})"},
        // The one-word heading it passed stays where it was.
        {"ls_move_past_heading",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "The supplier shall deliver the goods to the customer within ten days of the order."}]})"},
        // Moved to the end, where the last paragraph was deleted.
        {"ls_move_to_end",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "The supplier shall deliver the goods to the customer within ten days of the order."},
               {"kind": "deletion", "text": "This agreement is governed by the laws of England and Wales."}]})"},
        // Each box that was flipped: the box that is, then the box that was.
        {"pd_check_boxes",
         R"({"insertions": 2, "deletions": 2, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "\u2610"},
                                                 {"kind": "deletion", "text": "\u2612"},
                                                 {"kind": "insertion", "text": "\u2612"},
                                                 {"kind": "deletion", "text": "\u2610"}]})"},
        // A paragraph moved up past a table whose cell gained a word: the
        // move and the word, not the table and what follows it moving down.
        {"ls_move_before_table",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "Notes: the office keeps this form for six years after the end of the application and then destroys it."},
               {"kind": "insertion", "text": "first "}]})"},
        // Two paragraphs joined: the mark between them deleted (with the
        // space put in its place) and the word changed in the second, not
        // the second's words deleted and inserted; one split, likewise.
        // Each is listed one way.
        {"ls_paragraphs_joined",
         R"({"insertions": 1, "deletions": 2, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "deletion", "text": "Paragraphs joined"},
                                                 {"kind": "insertion", "text": "second"},
                                                 {"kind": "deletion", "text": "first"}]})"},
        {"ls_paragraph_split",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Paragraph split"}]})"},
        // What a reader does not see is no change: the renamed bookmarks of
        // a rebuilt table of contents, a field written again with other
        // spacing, the ids, names and distances of shapes saved again.
        {"ls_toc_bookmarks_renamed",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "our"},
                                                 {"kind": "deletion", "text": "the"}]})"},
        {"ls_page_field_rerun",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "three"},
                                                 {"kind": "deletion", "text": "two"}]})"},
        {"ls_shapes_in_changed_cell",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Jane"},
                                                 {"kind": "deletion", "text": "John"}]})"},
        // A box resized is the same box with the same text: its new width
        // is a change of its formatting, listed once.
        {"ls_form_field_resized",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 1, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "formatting", "text": "Applicant name",
                                                  "formatting": "Width 84.8 → 78.5 pt"}]})"},
        // The move alone: the empty paragraphs it stood between stay.
        {"ls_move_between_empty",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "The supplier shall deliver the goods to the customer within ten days of the order."}]})"},
        // However short the paragraph, and whichever of two that read the same.
        {"ls_sentence_appended_short",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": " This sentence was inserted during the review."}]})"},
        // Each change of a row's cells on its own, in the order of the cells.
        {"ls_marks_in_cells",
         R"({"insertions": 2, "deletions": 2, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Empty paragraph inserted"},
                                                 {"kind": "deletion", "text": "Paragraphs joined"},
                                                 {"kind": "insertion", "text": "sixth"},
                                                 {"kind": "deletion", "text": "fifth"}]})"},
        // Cells left marked deleted by another editor stay cells, as Word shows them.
        {"ls_cell_deleted_leftover",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "quarterly"},
                                                 {"kind": "deletion", "text": "monthly"}]})"},
        {"ls_space_deleted",
         R"({"insertions": 0, "deletions": 2, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "deletion", "text": "space deleted"},
                                                 {"kind": "deletion", "text": "space deleted"}]})"},
        // The pairs every count of a comparison must agree on: an empty
        // paragraph is its mark, named so, a row inserted, deleted or moved
        // whole one change with its cells' text, a deleted or empty last
        // paragraph one change and not the mark carried before it.
        {"empty_paragraph",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Empty paragraph inserted"}]})"},
        {"empty_last_paragraph",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Empty paragraph inserted"}]})"},
        {"last_paragraph_deleted",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "deletion", "text": "We can agree to the rent review clause as you have drafted it."}]})"},
        {"table_row",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "insertion", "text": "Support during office hours\tEUR 50 a month\tSix months from the start"}]})"},
        {"closing_added",
         R"({"insertions": 1, "deletions": 0, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "insertion", "text": "Yours faithfully, the records office."}]})"},
        {"closing_removed",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [{"kind": "deletion", "text": "Yours faithfully, the records office."}]})"},
        // The centring is listed with the text that now carries it, before
        // the words of the paragraph, and is a change of its own.
        {"replaced_and_centred",
         R"({"insertions": 1, "deletions": 1, "formatting_changes": 1, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "formatting", "text": "We can agree to the service review clause as you have drafted it.",
                "formatting": "Alignment centred"},
               {"kind": "insertion", "text": "service"}, {"kind": "deletion", "text": "rent"}]})"},
        {"bolded_and_centred",
         R"({"insertions": 0, "deletions": 0, "formatting_changes": 2, "moves": 0, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "formatting", "text": "We can agree to the rent review clause as you have drafted it.",
                "formatting": "Alignment centred"},
               {"kind": "formatting", "text": "rent", "formatting": "Bold added"}]})"},
        {"rows_deleted_and_moved",
         R"({"insertions": 0, "deletions": 1, "formatting_changes": 0, "moves": 1, "untracked_blocks": 0,
             "untracked_stories": 0, "changes": [
               {"kind": "move", "text": "Nightly backup of all data\tEUR 20 a month\tThree months from the start"},
               {"kind": "deletion", "text": "Support during office hours\tEUR 50 a month\tSix months from the start"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Built> built = build_pair(c.name);
        ASSERT_TRUE(built) << built.error().to_string();
        // Completed from the redline read back, as every output of a
        // comparison lists its changes.
        Result<DisplayDocument> preview = read_preview(built->redline.package);
        ASSERT_TRUE(preview) << preview.error().to_string();
        RedlineSummary summary = built->redline.summary;
        complete_listed_changes(summary, *preview);
        const ChangeCounts counts = count_changes(summary);
        nlohmann::ordered_json listed = {{"insertions", counts.insertions},
                                         {"deletions", counts.deletions},
                                         {"formatting_changes", counts.formatting_changes},
                                         {"moves", counts.moves},
                                         {"untracked_blocks", summary.untracked_blocks},
                                         {"untracked_stories", summary.untracked_stories},
                                         {"changes", nlohmann::ordered_json::array()}};
        for (const RedlineChange& change : summary.changes) listed["changes"].push_back(write_change_json(change));
        EXPECT_EQ(nlohmann::json::parse(listed.dump()), nlohmann::json::parse(c.listed));
    }
}

// The ids of the revision elements of the redline's stories.
std::set<std::uint32_t> redline_revision_ids(const Package& redline) {
    std::set<std::uint32_t> ids;
    for (const Part& part : redline.parts) {
        const std::string& name = part.name;
        if (!name.starts_with("word/") || !name.ends_with(".xml") || name.find('/', 5) != std::string::npos) continue;
        Result<XmlElement> root = read_xml_part(redline, name);
        if (!root) continue;
        walk(*root, [&](const XmlElement& element) {
            static const std::set<std::string_view> revisions = {
                "w:ins", "w:del", "w:moveTo", "w:moveFrom", "w:rPrChange", "w:pPrChange", "w:cellIns", "w:cellDel"};
            if (revisions.contains(element.name))
                if (const std::optional<std::string_view> id = attr(element, "w:id"))
                    ids.insert(static_cast<std::uint32_t>(std::stoul(std::string(*id))));
            return WalkStep::Into;
        });
    }
    return ids;
}

// The copy a moved paragraph (or row) left: what changed in it moved away,
// and its move is listed where it arrives.
bool moved_away(const BlockChange& change) {
    std::vector<const DisplayParagraph*> paragraphs;
    if (const DisplayParagraph* paragraph = change.target.paragraph())
        paragraphs.push_back(paragraph);
    else
        for (const DisplayCell& cell : change.target.row()->cells) paragraph_blocks(cell.blocks, paragraphs);
    bool any = false;
    for (const DisplayParagraph* paragraph : paragraphs) {
        if (paragraph->mark != RevisionMark::None && paragraph->mark != RevisionMark::MovedFrom) return false;
        for (const DisplayRun& run : paragraph->runs) {
            if (!is_changed_run(run)) continue;
            if (run.mark != RevisionMark::MovedFrom) return false;
            any = true;
        }
    }
    return any;
}

// The list is the redline: each listed change stands for revisions the
// redline holds and lies in a change of the redline a reader numbers, and
// every numbered change holds a listed change (but the copy a moved
// paragraph left, listed with the move). A mark that holds no change of its
// own is carried with the one beside it (carried_marks).
TEST(RedlineFixtures, TheListIsTheRedline) {
    for (const std::string& name : pair_names()) {
        SCOPED_TRACE(name);
        Result<Built> built = build_pair(name);
        ASSERT_TRUE(built) << built.error().to_string();
        Result<DisplayDocument> preview = read_preview(built->redline.package);
        ASSERT_TRUE(preview) << preview.error().to_string();
        RedlineSummary summary = built->redline.summary;
        complete_listed_changes(summary, *preview);
        const std::set<std::uint32_t> ids = redline_revision_ids(built->redline.package);
        for (const RedlineChange& change : summary.changes)
            EXPECT_TRUE(ids.contains(change.id)) << "listed without its revision: " << change.text;
        const std::vector<std::optional<std::size_t>> numbers = listed_change_numbers(*preview, summary.changes);
        const std::vector<BlockChange> blocks = changed_blocks(preview->stories);
        std::vector<bool> held(blocks.size(), false);
        for (std::size_t c = 0; c < numbers.size(); ++c) {
            EXPECT_TRUE(numbers[c]) << "listed outside every change: " << summary.changes[c].text;
            if (numbers[c] && *numbers[c] < held.size()) held[*numbers[c]] = true;
        }
        for (std::size_t n = 0; n < blocks.size(); ++n)
            EXPECT_TRUE(held[n] || moved_away(blocks[n]))
                << "change " << n + 1 << " lists nothing: " << change_text(blocks[n]);
    }
}

bool python_has(const std::string& module) {
    const std::string probe = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// What users' tools make of the redlines: python's XML parser, python-docx
// and LibreOffice (loading, Accept All, Reject All), all in one run.
TEST(RedlineFixtures, UsersToolsReadTheRedlines) {
    if (!std::filesystem::exists("/usr/bin/python3") || !python_has("docx"))
        GTEST_SKIP() << "/usr/bin/python3 with python3-docx is not installed";

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantorel-redpkg-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<std::string> names = pair_names();
    for (const std::string& name : names) {
        Result<Built> built = build_pair(name);
        ASSERT_TRUE(built) << name << ": " << built.error().to_string();
        ASSERT_TRUE(save_package(built->redline.package, folder / (name + ".redline.docx")));
        std::filesystem::copy_file(pair_file(name, "original"), folder / (name + ".original.docx"));
        std::filesystem::copy_file(pair_file(name, "revised"), folder / (name + ".revised.docx"));
    }
    // Forms also compared with themselves: nothing may change, rows and
    // cells in content controls included.
    for (const char* form : {"pd_repeating_section", "pd_form_controls", "pd_row_inserted_deleted"}) {
        for (const char* side : {"original", "revised"}) {
            const std::string name = std::string(form) + "." + side + "-self";
            const std::filesystem::path input = kPairs / (std::string(form) + "." + side + ".docx");
            Result<Package> document = open_package(input);
            ASSERT_TRUE(document) << name;
            Result<Redline> redline = build_redline(*document, *document, test_options(), true);
            ASSERT_TRUE(redline) << name << ": " << redline.error().to_string();
            ASSERT_TRUE(save_package(redline->package, folder / (name + ".redline.docx")));
            std::filesystem::copy_file(input, folder / (name + ".original.docx"));
            std::filesystem::copy_file(input, folder / (name + ".revised.docx"));
            names.push_back(name);
        }
    }
    const test::LibreOfficeRun run =
        test::run_libreoffice_script(std::filesystem::path(VANTOREL_FIXTURES) / "check_redlines.py", {folder.string()});
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const bool have_libreoffice = run.missing.empty();
    const nlohmann::json results = nlohmann::json::parse(run.out);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const nlohmann::json& result = results.at(name);
        EXPECT_EQ(result.at("structure"), nlohmann::json::array());
        EXPECT_EQ(result.at("python_docx"), "");
        if (!have_libreoffice) continue;
        ASSERT_EQ(result.at("lo_error"), "");
        // Its reader can accept and reject, whatever protection a source had.
        EXPECT_EQ(result.at("accept").at("protected"), false);
        EXPECT_EQ(result.at("reject").at("protected"), false);
        if (name == "pd_protected") {
            EXPECT_EQ(result.at("original").at("protected"), true);
        }
        if (auto misread = kLibreOfficeMisreadsInput.find(name); misread != kLibreOfficeMisreadsInput.end()) {
            EXPECT_EQ(result.at("accept").at("body"), nlohmann::json(misread->second.first));
            EXPECT_EQ(result.at("reject").at("body"), nlohmann::json(misread->second.second));
            for (const char* reading : {"accept", "reject"})
                EXPECT_EQ(result.at(reading).at("tables"), nlohmann::json::parse("[[1, 2]]")) << reading;
            continue;
        }
        for (const char* story : {"body", "footnotes", "endnotes", "headers", "shapes", "tables", "boxes", "fields"}) {
            SCOPED_TRACE(story);
            // A listed reading that LibreOffice now gives rightly is listed no more.
            if (kLibreOfficeDiffers.contains({name, story})) {
                EXPECT_TRUE(result.at("accept").at(story) != result.at("revised").at(story) ||
                            result.at("reject").at(story) != result.at("original").at(story))
                    << "LibreOffice now reads it rightly: " << kLibreOfficeDiffers.at({name, story});
                continue;
            }
            if (auto kept = kLibreOfficeKeepsDeletedSectionHeaders.find(name);
                kept != kLibreOfficeKeepsDeletedSectionHeaders.end() && story == std::string("headers")) {
                EXPECT_EQ(result.at("accept").at(story), nlohmann::json(kept->second));
                EXPECT_EQ(result.at("reject").at(story), nlohmann::json(kept->second));
                continue;
            }
            if (story == std::string("body") && kLibreOfficeCountsOnly.contains(name)) {
                EXPECT_EQ(result.at("accept").at(story).size(), result.at("revised").at(story).size());
                EXPECT_EQ(result.at("reject").at(story).size(), result.at("original").at(story).size());
                continue;
            }
            if (!kLibreOfficeAcceptDiffers.contains({name, story})) {
                EXPECT_EQ(result.at("accept").at(story), result.at("revised").at(story));
            } else {
                EXPECT_NE(result.at("accept").at(story), result.at("revised").at(story)) << "now read rightly";
            }
            if (!kLibreOfficeRejectDiffers.contains({name, story})) {
                EXPECT_EQ(result.at("reject").at(story), result.at("original").at(story));
            } else {
                EXPECT_NE(result.at("reject").at(story), result.at("original").at(story)) << "now read rightly";
            }
        }
    }
    VANTOREL_LIBREOFFICE_OR_SKIP(run);
}

}  // namespace
}  // namespace vantorel
