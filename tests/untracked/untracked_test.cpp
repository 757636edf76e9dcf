// The check for changes made without tracking: telling our open tracked
// changes from theirs, resolving the received draft, the untracked redline
// as users' tools read it, and its JSON.

#include "engine/untracked/untracked.h"
#include "untracked/their_draft.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "comparison/pipeline/pipeline.h"
#include "document/view/changes.h"
#include "office/revisions/revisions.h"
#include "support/compare_options.h"
#include "support/docx.h"
#include "support/files.h"
#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::del;
using test::docx;
using test::ins;
using test::kTheirDate;
using test::kTheirs;
using test::p;
using test::para;
using test::r;
using test::read_text;
using test::test_options;

// Builds a sent and a received Word draft in memory, as a rule, and checks what comparing the two
// reports. Many tests hand the packages straight to untracked_redline or find_untracked_changes;
// others save them to a temporary folder and go through run_untracked_check, which adds file
// names, refusals and written outputs. The author, date and text of a revision decide whose it is.
// Ours are then accepted and theirs rejected, so what still differs from the sent draft was
// changed without tracking. Each test builds its own drafts, so the tests can run in any order.
constexpr std::string_view kOurs = "Our Firm";
// Differs from kTheirDate just as kOurs differs from kTheirs, so a revision of one side cannot
// match the other by author and time.
constexpr std::string_view kOurDate = "2024-01-10T09:00:00Z";

// Paragraph texts of the body after resolving it with the decider.
std::vector<std::string> body_texts(const Package& package, const RevisionDecider& decider = accept_all) {
    // The part is parsed anew on each call, so resolving below changes this tree and leaves the
    // package as it was.
    auto root = read_xml_part(package, "word/document.xml");
    EXPECT_TRUE(root);
    // An ASSERT cannot be used in a function that returns a value, so a part that does not parse
    // records a failure and gives an empty list instead of a dereferenced error.
    if (!root) return {};
    // Resolving edits the tree in place and has to come before the texts are read, or they would
    // not reflect the decider.
    resolve_revisions(*root, decider);
    std::vector<std::string> texts;
    // The part must have a w:body, because the result of child is dereferenced directly.
    paragraph_texts(*child(*root, "w:body"), texts);
    return texts;
}

// Counts in all XML parts that parse, not just the body, so a revision left in a header would
// show. A part that does not parse adds nothing to the count, so zero says nothing about such a
// part.
std::size_t revision_elements(const Package& package) {
    std::size_t count = 0;
    for (const Part& part : package.parts) {
        if (!part.name.ends_with(".xml")) continue;
        auto root = read_xml_part(package, part.name);
        if (!root) continue;
        walk_elements(*root, [&](XmlElement& element) { count += revision_element_kind(element.name) ? 1 : 0; });
    }
    return count;
}

using vantorel::test::TempDir;

// The round of the check: our insertion still open, their tracked insertion,
// and one word changed without tracking.
Package sent_draft() {
    // With our insertion accepted, the first paragraph reads "Payment is due in 30 days after
    // invoice.", the text the tests below expect on both sides.
    return docx(para(r("Payment is due in 30 days") + ins("1", kOurs, kOurDate, " after invoice") + r(".")) +
                p("Interest accrues.") + p("The term is two years."));
}

// Each paragraph carries one case: the first repeats our open insertion unchanged, the second
// gains their tracked insertion, and the third turns "two" into "three" with no revision around
// it.
Package received_draft() {
    return docx(para(r("Payment is due in 30 days") + ins("1", kOurs, kOurDate, " after invoice") + r(".")) +
                para(r("Interest accrues") + ins("7", kTheirs, kTheirDate, " at five percent") + r(".")) +
                p("The term is three years."));
}

TEST(TrackedRevisions, TextFallsBackToTheEnclosingRunOrParagraph) {
    // Four paragraphs with one revision element each: an insertion with text of its own, a
    // paragraph property change, a run property change, and an insertion that has no w:id.
    auto root =
        parse_xml(std::string("<w:document") + std::string(test::kWordNamespaces) + "><w:body>" +
                  para(r("Alpha ") + ins("1", "A", "D", "beta\t gamma")) +
                  "<w:p><w:pPr><w:pPrChange w:id=\"2\"><w:pPr/></w:pPrChange></w:pPr>" + r("Whole  line") + "</w:p>" +
                  "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"3\" w:author=\"B\"><w:rPr/></w:rPrChange>"
                  "</w:rPr><w:t>bold</w:t><w:tab/><w:instrText>PAGE</w:instrText></w:r></w:p>" +
                  "<w:p><w:ins w:author=\"no id\">" + r("not tracked") + "</w:ins></w:p>" + "</w:body></w:document>");
    ASSERT_TRUE(root);
    const std::vector<TrackedRevision> revisions = collect_tracked_revisions(*root);
    // Three of the four elements are collected: the insertion without a w:id is left out. The size
    // is asserted first because the lines below index the list.
    ASSERT_EQ(revisions.size(), 3u);
    // The fields are author, date, element name, the revision's text and the text of its
    // paragraph. The tab and space in "beta\t gamma" come out as one space.
    EXPECT_EQ(revisions[0], (TrackedRevision{"A", "D", "w:ins", "beta gamma", "Alpha beta gamma"}));
    // A property change holds no text, so this one takes the text of its paragraph, with the
    // double space folded to one. A missing author or date gives an empty string and does not drop
    // the revision.
    EXPECT_EQ(revisions[1], (TrackedRevision{"", "", "w:pPrChange", "Whole line", "Whole line"}));
    // Here the enclosing run supplies the text. Its tab becomes a space and its field instruction
    // counts as text, which gives "bold PAGE".
    EXPECT_EQ(revisions[2], (TrackedRevision{"B", "", "w:rPrChange", "bold PAGE", "bold PAGE"}));
}

// The round of the brief: their tracked insertion, our open insertion and a
// silent edit give one change of theirs, one of ours, and the silent edit alone.
TEST(UntrackedCheck, TellsOursTheirsAndTheSilentEdit) {
    auto report = untracked_redline(sent_draft(), received_draft(), test_options());
    ASSERT_TRUE(report) << report.error().to_string();
    EXPECT_EQ(report->tracked_changes, 1u);
    EXPECT_EQ(report->our_open_changes, 1u);
    EXPECT_EQ(report->tracked_by, std::vector<std::string>{std::string(kTheirs)});
    // Our insertion has both a real author and a date, so it is matched without falling back to
    // its text.
    EXPECT_FALSE(report->sides_uncertain);
    // Ours accepted, theirs rejected, nothing tracked left in the resolved draft.
    EXPECT_EQ(body_texts(report->resolved, reject_all),
              (std::vector<std::string>{"Payment is due in 30 days after invoice.", "Interest accrues.",
                                        "The term is three years."}));
    // The texts above were read with reject_all, under which an insertion of ours still open would
    // have lost " after invoice". This count extends the check to the other XML parts.
    EXPECT_EQ(revision_elements(report->resolved), 0u);
    // Without this, an empty list would pass the loop below without checking anything.
    ASSERT_FALSE(report->summary.changes.empty());
    // Their " at five percent" must not turn up here: it is tracked, so it is rejected before the
    // comparison.
    for (const RedlineChange& change : report->summary.changes)
        EXPECT_TRUE(change.text == "two" || change.text == "three") << change.text;

    const nlohmann::ordered_json json = untracked_report_json(*report);
    EXPECT_EQ(json["clean"], false);
    EXPECT_EQ(json["untracked_changes"], report->summary.changes.size());
    EXPECT_EQ(json["tracked_changes"], 1);
    EXPECT_EQ(json["our_open_changes"], 1);
    EXPECT_EQ(json["tracked_by"], nlohmann::ordered_json::array({std::string(kTheirs)}));
    EXPECT_EQ(json["sides_uncertain"], false);
    // An ordered_json keeps its keys in the order they were added, so this comparison fixes the
    // order of the output as well as its names.
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"clean", "untracked_changes", "tracked_changes", "our_open_changes",
                                              "tracked_by", "sides_uncertain", "changes"}));
    EXPECT_EQ(json["changes"][0].size(), 2u);  // kind and text, no flag
}

TEST(UntrackedCheck, Classification) {
    // sent and received are body XML that the loop wraps with docx. The other fields are the
    // expected results; clean speaks of untracked changes alone, so a row can have two tracked
    // changes of theirs and still be clean.
    struct Case {
        const char* name;
        std::string sent;
        std::string received;
        std::uint64_t theirs;
        std::uint64_t ours;
        bool uncertain;
        bool clean;
    };
    const std::string plain = p("One.") + p("Two.");
    // In the third row our insertion is accepted on both sides, which leaves "One extra." against
    // "One other words." and so an untracked change. In the last row both insertions count as
    // theirs and are rejected, leaving "Uno." and "Dos" against "One extra." and "Two.". The sides
    // are uncertain where an open revision of ours has no date or a placeholder author, even if
    // its text finds a match.
    const Case cases[] = {
        {"no tracked changes on either side", plain, plain, 0, 0, false, true},
        {"only their tracked changes", plain,
         para(r("One") + ins("3", kTheirs, kTheirDate, " more") + r(".")) + para(del("4", kTheirs, kTheirDate, "Two.")),
         2, 0, false, true},
        // Author and time decide, whatever the text became.
        {"ours by author and time", para(r("One") + ins("1", kOurs, kOurDate, " extra") + r(".")) + p("Two."),
         para(r("One") + ins("9", kOurs, kOurDate, " other words") + r(".")) + p("Two."), 0, 1, false, false},
        // A placeholder author cannot be told by author and time.
        {"placeholder author", para(r("One") + ins("1", " Author ", kOurDate, " extra") + r(".")) + p("Two."),
         para(r("One") + ins("1", " Author ", kOurDate, " extra") + r(".")) + p("Two."), 0, 1, true, true},
        // No date: found again by its text in the same paragraph.
        {"same text in the same paragraph", para(r("One") + ins("1", kOurs, "", " extra") + r(".")) + p("Two."),
         para(r("One") + ins("5", "Somebody", "2025-01-01T00:00:00Z", " extra") + r(".")) + p("Two."), 0, 1, true,
         true},
        // The paragraph changed around it, but the text is unique on both sides.
        {"unique text", para(r("One") + ins("1", kOurs, "", " extra") + r(".")) + p("Two."),
         para(r("One changed") + ins("5", "Somebody", "", " extra") + r(".")) + p("Two."), 0, 1, true, false},
        // Two candidates for one sent revision: neither is ours.
        {"ambiguous text", para(r("One") + ins("1", kOurs, "", " extra") + r(".")) + p("Two."),
         para(r("Uno") + ins("5", kTheirs, "", " extra") + r(".")) + para(r("Dos") + ins("6", kTheirs, "", " extra")),
         2, 0, true, false},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        auto report = untracked_redline(docx(c.sent), docx(c.received), test_options());
        // A failed ASSERT leaves the whole test, so the rows after it are not run.
        ASSERT_TRUE(report) << report.error().to_string();
        EXPECT_EQ(report->tracked_changes, c.theirs);
        EXPECT_EQ(report->our_open_changes, c.ours);
        EXPECT_EQ(report->sides_uncertain, c.uncertain);
        EXPECT_EQ(report->summary.changes.empty(), c.clean);
    }
}

TEST(UntrackedCheck, RejectedInsertionOfOursShowsAsDeletionMadeWithoutTracking) {
    const Package sent = docx(para(r("One") + ins("1", kOurs, kOurDate, " extra") + r(".")) + p("Two."));
    // The sent draft is compared as if our open insertion were accepted, so a reply with " extra"
    // as plain text holds no change.
    auto accepted = untracked_redline(sent, docx(p("One extra.") + p("Two.")), test_options());
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->summary.changes.empty());
    // Against that same base, "One." lacks " extra", so dropping our insertion silently is one
    // deletion.
    auto rejected = untracked_redline(sent, docx(p("One.") + p("Two.")), test_options());
    ASSERT_TRUE(rejected);
    ASSERT_EQ(rejected->summary.changes.size(), 1u);
    EXPECT_EQ(rejected->summary.changes[0].kind, ChangeKind::Deletion);
}

TEST(UntrackedCheck, DeletionInsideInsertionIsTwoRevisionsEachClassified) {
    // Their insertion wraps our deletion, so the two sides meet in one element tree and the outer
    // author must not decide for the inner revision.
    const std::string nested = "<w:p><w:ins w:id=\"5\" w:author=\"" + std::string(kTheirs) + "\" w:date=\"" +
                               std::string(kTheirDate) + "\">" + r("new ") + del("6", kOurs, kOurDate, "gone") +
                               "</w:ins></w:p>";
    // The same deletion has id 2 here and id 6 in the reply: ids are not what links the two
    // drafts, author and time are.
    const Package sent = docx(para(del("2", kOurs, kOurDate, "gone")));
    auto check = find_untracked_changes(sent, docx(nested));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->tracked_changes, 1u);
    EXPECT_EQ(check->our_open_changes, 1u);
}

TEST(UntrackedCheck, OnlyStoryPartsAreSearched) {
    Package received = docx(p("One."));
    // A tracked change in the comments and a header that does not parse are not looked at.
    received.parts.push_back({"word/comments.xml", std::string("<w:comments") + std::string(test::kWordNamespaces) +
                                                       "><w:comment w:id=\"0\">" +
                                                       para(ins("8", kTheirs, kTheirDate, "c")) +
                                                       "</w:comment></w:comments>"});
    // The elements are left unclosed on purpose of the case: had this part been parsed, the check
    // could not simply succeed and pass its bytes on.
    received.parts.push_back({"word/header1.xml", "<w:hdr><w:p><w:ins w:id=\"9\">"});
    auto check = find_untracked_changes(docx(p("One.")), received);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->tracked_changes, 0u);
    // Whole part contents are compared, so a part that is not searched must come through byte for
    // byte, its tracked change included.
    EXPECT_EQ(*find_part(check->resolved, "word/comments.xml"), *find_part(received, "word/comments.xml"));
    EXPECT_EQ(*find_part(check->resolved, "word/header1.xml"), *find_part(received, "word/header1.xml"));
}

TEST(UntrackedCheck, TrackedByIsSortedByBytesWithoutBlanks) {
    const Package received = docx(para(ins("1", "zoe", kTheirDate, "a") + ins("2", "Zed", kTheirDate, "b") +
                                       ins("3", "", kTheirDate, "c") + ins("4", "zoe", kTheirDate, "d")));
    auto check = find_untracked_changes(docx(p("x")), received);
    ASSERT_TRUE(check);
    // "Zed" comes first because an upper-case Z has a lower byte value than a lower-case z. The
    // second "zoe" adds no entry, and the blank author gives no name.
    EXPECT_EQ(check->tracked_by, (std::vector<std::string>{"Zed", "zoe"}));
    // The names are reduced but the changes are not: the insertion with the blank author and the
    // second one by "zoe" both count.
    EXPECT_EQ(check->tracked_changes, 4u);
}

// A draft from the other side cannot mark its own changes as ours.
TEST(UntrackedCheck, AnOursMarkInTheReceivedDraftDecidesNothing) {
    // The attribute is written by hand on an insertion that carries their author and date. The
    // sent draft has no open revision to match it, so it must count as theirs.
    const std::string planted = "<w:p>" + r("Interest accrues") + "<w:ins w:id=\"7\" w:author=\"" +
                                std::string(kTheirs) + "\" w:date=\"" + std::string(kTheirDate) +
                                "\" vantorel-ours=\"1\">" + r(" at five percent") + "</w:ins>" + r(".") + "</w:p>";
    auto report = untracked_redline(docx(p("Interest accrues.")), docx(planted), test_options());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->tracked_changes, 1u);
    EXPECT_EQ(report->our_open_changes, 0u);
    EXPECT_TRUE(report->summary.changes.empty());
    // Read with accept_all, so an insertion left unresolved would add " at five percent" and fail
    // here.
    EXPECT_EQ(body_texts(report->resolved), std::vector<std::string>{"Interest accrues."});
    for (const Part& part : report->resolved.parts)
        EXPECT_EQ(part.data.find("vantorel-ours"), std::string::npos) << part.name;

    // A story part with nothing to resolve does not pass the attribute on either.
    auto plain =
        untracked_redline(docx(p("Interest accrues.")),
                          docx(R"(<w:p vantorel-ours="1">)" + r("Interest accrues.") + "</w:p>"), test_options());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->summary.changes.empty());
    // The redline is checked as well as the resolved draft, because the attribute could reach
    // either of them from the received paragraph.
    for (const Package* package : {&plain->resolved, &plain->redline})
        for (const Part& part : package->parts)
            EXPECT_EQ(part.data.find("vantorel-ours"), std::string::npos) << part.name;
}

TEST(UntrackedCheck, RefusesWhatIsNotAWordDocument) {
    // A package of two stub parts is enough to be recognised as a presentation, as the message
    // below shows.
    Package deck;
    deck.parts.push_back({"[Content_Types].xml", "<Types/>"});
    deck.parts.push_back({"ppt/presentation.xml", "<p:presentation/>"});
    auto check = find_untracked_changes(docx(p("x")), deck);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message(),
              "The check for untracked changes works on Word documents, and this is a PowerPoint presentation");

    // The same refusal by way of files names the path, so a user can tell which input was meant.
    TempDir dir;
    const fs::path word = dir.path / "sent.docx";
    const fs::path slides = dir.path / "deck.pptx";
    ASSERT_TRUE(save_package(docx(p("x")), word));
    ASSERT_TRUE(save_package(deck, slides));
    const fs::path output = dir.path / "out.docx";
    auto files = run_untracked_check(UntrackedCheckRequest{slides, slides, {output, std::nullopt}, test_options()});
    ASSERT_FALSE(files);
    EXPECT_EQ(files.error().message(), fmt::format("{} is not a Word document: only Word documents have tracked "
                                                   "changes to check",
                                                   slides.string()));
    // The refusal comes before any output is written.
    EXPECT_FALSE(fs::exists(output));
    // An output over an input would destroy the draft.
    auto over = run_untracked_check(UntrackedCheckRequest{word, word, {word, std::nullopt}, test_options()});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), fmt::format("{} would overwrite a version; choose another path", word.string()));
}

// The files the check writes for the round of the fixture.
struct WrittenCheck {
    // Must stay the first member: members are initialised in the order they are declared, and
    // output and pdf are built from dir.path.
    TempDir dir;
    fs::path output = dir.path / "untracked.docx";
    fs::path pdf = dir.path / "untracked.pdf";

    // GoogleTest's ASSERT macros cannot be used in a constructor, so failures are recorded with
    // EXPECT. Tests that use this fixture therefore assert that the file they need exists before
    // they read it.
    WrittenCheck() {
        const fs::path sent = dir.path / "Sent draft.docx";
        // The report takes its label for the untracked side from this file name, so renaming the
        // file breaks the search for "Their reply" in the PDF text.
        const fs::path received = dir.path / "Their reply.docx";
        EXPECT_TRUE(save_package(sent_draft(), sent));
        EXPECT_TRUE(save_package(received_draft(), received));
        auto report = run_untracked_check(UntrackedCheckRequest{sent, received, {output, pdf}, test_options()});
        EXPECT_TRUE(report) << report.error().to_string();
        if (!report) return;
        EXPECT_EQ(report->tracked_changes, 1u);
        EXPECT_EQ(report->our_open_changes, 1u);
        // After a run with files the returned report has no packages in it, just the counts and
        // the summary. A caller who needs the redline has to read it from the output path.
        EXPECT_TRUE(report->redline.parts.empty());
        EXPECT_TRUE(report->resolved.parts.empty());
    }
};

TEST(UntrackedCheck, WrittenReportNamesTheUntrackedSide) {
    WrittenCheck written;
    ASSERT_TRUE(fs::exists(written.pdf));
    // Comes after the check that the PDF exists, so a machine without pdftotext still tests that
    // the report was written.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text = written.dir.path / "untracked.txt";
    ASSERT_EQ(std::system(fmt::format("pdftotext '{}' '{}'", written.pdf.string(), text.string()).c_str()), 0);
    EXPECT_NE(read_text(text).find("Their reply (changes made without tracking)"), std::string::npos);
}

// LibreOffice opens the untracked redline; accepting all of it gives the
// received draft with their change rejected, rejecting all gives the draft we
// sent with our open insertion accepted.
TEST(UntrackedCheck, WrittenRedlineInLibreOffice) {
    WrittenCheck written;
    ASSERT_TRUE(fs::exists(written.output));
    const test::LibreOfficeTexts read = test::libreoffice_texts({written.output});
    VANTOREL_LIBREOFFICE_OR_SKIP(read);
    // The results are keyed by the path as a string, the same path that was passed in.
    const nlohmann::json& lo = read.json.at(written.output.string());
    // Just a lower bound: into how many redlines the change from "two" to "three" is split is left
    // open.
    EXPECT_GT(lo.at("redlines").get<int>(), 0);
    // Their " at five percent" is missing from the accepted and the rejected text alike, because
    // the redline carries untracked changes and not their tracked ones.
    EXPECT_EQ(lo.at("accept"), nlohmann::json::array({"Payment is due in 30 days after invoice.", "Interest accrues.",
                                                      "The term is three years."}));
    EXPECT_EQ(lo.at("reject"), nlohmann::json::array({"Payment is due in 30 days after invoice.", "Interest accrues.",
                                                      "The term is two years."}));
}

// The redline is written before the report: when it cannot be written,
// no report is written either.
TEST(UntrackedCheck, AFailedRedlineWriteWritesNoReport) {
    TempDir dir;
    const fs::path sent = dir.path / "sent.docx";
    const fs::path received = dir.path / "received.docx";
    ASSERT_TRUE(save_package(sent_draft(), sent));
    ASSERT_TRUE(save_package(received_draft(), received));
    // The parent folder is not created, which makes this write fail. The PDF goes to a folder that
    // does exist, so its absence below comes from the failed redline and not from its own path.
    const fs::path output = dir.path / "no such folder" / "untracked.docx";
    const fs::path pdf = dir.path / "untracked.pdf";
    auto report = run_untracked_check(UntrackedCheckRequest{sent, received, {output, pdf}, test_options()});
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().message(), fmt::format("cannot write {}", output.string()));
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// A paragraph split, joined or added empty without tracking changes no word,
// yet the report lists it: the check's answer, its counts and its list say so
// too, and a draft returned unchanged stays clean.
TEST(UntrackedCheck, AChangeOfParagraphMarksAloneIsAChangeOfTheCheck) {
    struct Case {
        const char* name;
        Package sent;
        Package received;
        bool changed;
    };
    // The space after "First clause." is kept when the paragraph is split or joined, so the words
    // and spacing are the same on both sides and the paragraph mark is the one difference.
    const Case cases[] = {
        {"an empty paragraph added", docx(p("First clause.") + p("Second clause.")),
         docx(p("First clause.") + p("") + p("Second clause.")), true},
        {"a paragraph split", docx(p("First clause. Second clause.") + p("End.")),
         docx(p("First clause. ") + p("Second clause.") + p("End.")), true},
        {"two paragraphs joined", docx(p("First clause. ") + p("Second clause.") + p("End.")),
         docx(p("First clause. Second clause.") + p("End.")), true},
        {"nothing changed", docx(p("First clause.") + p("Second clause.")),
         docx(p("First clause.") + p("Second clause.")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = untracked_redline(c.sent, c.received, test_options());
        ASSERT_TRUE(report) << report.error().to_string();
        // As many changes as the report numbers, counted as it counts them.
        EXPECT_EQ(report->summary.changes.size(), changed_blocks(report->preview.stories).size());
        EXPECT_EQ(report->summary.changes.empty(), !c.changed);
        const nlohmann::ordered_json json = untracked_report_json(*report);
        EXPECT_EQ(json["clean"], !c.changed);
        EXPECT_EQ(json["untracked_changes"], report->summary.changes.size());
        // The count taken from the summary and the one taken from its list have to agree, also
        // when paragraph marks are all that changed.
        EXPECT_EQ(count_changes(report->summary), count_changes(report->summary.changes));
        // The unchanged row ends here, which is why the check through files below can expect
        // "clean" to be false.
        if (!c.changed) continue;

        // The files' road (the command line's and the server's) answers the same.
        TempDir dir;
        const fs::path sent = dir.path / "sent.docx";
        const fs::path received = dir.path / "received.docx";
        ASSERT_TRUE(save_package(c.sent, sent));
        ASSERT_TRUE(save_package(c.received, received));
        // With neither an output nor a report path the check writes no file but still returns its
        // summary.
        auto files =
            run_untracked_check(UntrackedCheckRequest{sent, received, {std::nullopt, std::nullopt}, test_options()});
        ASSERT_TRUE(files) << files.error().to_string();
        EXPECT_EQ(files->summary.changes, report->summary.changes);
        EXPECT_EQ(untracked_report_json(*files)["clean"], false);
    }
    // The empty paragraph is an insertion of its paragraph mark, named so.
    auto empty = untracked_redline(cases[0].sent, cases[0].received, test_options());
    ASSERT_TRUE(empty);
    // The id is copied from the result, so the comparison fixes the text, the kind and the number
    // of changes but not the id. If the list were empty, at(0) would throw instead of reading past
    // the end.
    EXPECT_EQ(empty->summary.changes,
              (std::vector<RedlineChange>{
                  {"Empty paragraph inserted", empty->summary.changes.at(0).id, ChangeKind::Insertion}}));
}

}  // namespace
}  // namespace vantorel
