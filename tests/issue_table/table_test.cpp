// Issues as the rows of an issues list or a response-to-comments schedule:
// the texts of each column, the shown columns and their widths.

#include "outputs/issue_table/table.h"

#include <gtest/gtest.h>

#include "records/issues/issues_file.h"
#include "support/base/time.h"
#include "support/matter.h"

namespace vantorel {
namespace {

using test::p;
// The columns are brought in where they are used: a using-enum here would
// make Status ambiguous in the headers a unity batch includes after this file.

TEST(IssueTableArguments, LayoutsAndFormats) {
    // Case, outer spaces and the choice between space and underscore make no difference, and an
    // empty text means the issues layout.
    const std::pair<const char*, TableLayout> layouts[] = {
        {"", TableLayout::Issues},
        {" Issues ", TableLayout::Issues},
        {"issue_list", TableLayout::Issues},
        {"Issues List", TableLayout::Issues},
        {"RTC", TableLayout::Comments},
        {"Response To_Comments", TableLayout::Comments},
        {"responses", TableLayout::Comments},
    };
    for (const auto& [text, layout] : layouts) EXPECT_EQ(parse_layout(text), layout) << text;
    // The message shows the text as it was compared, not as typed: trimmed, in lower case, with
    // spaces and underscores turned into hyphens.
    EXPECT_EQ(parse_layout(" Minutes Of_Meeting ").error().to_string(),
              "layout must be issues or comments, not minutes-of-meeting");

    EXPECT_EQ(table_format("out/ISSUES.XLSX"), TableFormat::Xlsx);
    EXPECT_EQ(table_format("issues.docx"), TableFormat::Docx);
    // The last case is a name without an extension: std::filesystem reads a leading dot as part of
    // the file's name, so ".docx" is refused like "issues".
    for (const char* path : {"issues.txt", "issues", ".docx"}) {
        ASSERT_FALSE(table_format(path)) << path;
        EXPECT_EQ(table_format(path).error().to_string(),
                  std::string("write the issues list to a .docx or .xlsx file, not ") + path);
    }
}

TEST(IssueTableColumns, AnEmptyTableShowsTheAlwaysShownColumnsAtTheirWeights) {
    using enum TableColumn;
    IssueTable table;
    // With no rows there is no text that could bring in another column, so this is the least an
    // issues table can show.
    EXPECT_EQ(visible_columns(table, true),
              (std::vector<TableColumn>{Number, Clause, Topic, TheirPosition, OurPosition, Response, Status}));
    // The widths add up to 15134, four short of the 15138 asked for. They may fall a little short
    // of the total but must not exceed it.
    EXPECT_EQ(table_column_widths(visible_columns(table, false), 15138),
              (std::vector<std::uint32_t>{641, 1539, 1667, 3335, 3335, 3335, 1282}));
    table.layout = TableLayout::Comments;
    EXPECT_EQ(visible_columns(table, true),
              (std::vector<TableColumn>{Number, Clause, TheirPosition, OurResponse, Response}));
    // No columns is a valid request and gives no widths.
    EXPECT_EQ(table_column_widths({}, 100), std::vector<std::uint32_t>{});
}

class IssueRows : public ::testing::Test {
protected:
    void SetUp() override {
        // The names returned by add_version are kept because links refer to versions by their
        // stored file names.
        v1_ = matter_.add_version("Lease v1.docx", test::heading("Rent") + p("The rent is 100."));
        v2_ = matter_.add_version("Lease v2.docx", test::heading("Rent") + p("The rent is 200."));
        // The review belongs to the comparison of versions 0 and 1. Group 2 has a rationale of
        // spaces only and group 3 one with outer spaces, to show that the first is ignored and the
        // second trimmed.
        matter_.write_review(0, 1, R"({"version": 1, "groups": [{"id": 2, "title": "Blank", "rationale": "  "},
            {"id": 3, "title": "Money", "rationale": " Market rate. "}]})");
        list_.statuses = default_statuses();
    }
    Link link(std::optional<std::uint32_t> group, std::string original, std::string revised) {
        Link l;
        l.original = std::move(original);
        l.revised = std::move(revised);
        l.group = group;
        // A link points either to a group, with its title, or to a single change. Change 0 is
        // counted from zero here and reads "change 1" in the table.
        if (group)
            l.group_title = *group == 2 ? "Blank" : "Money";
        else
            l.change = 0;
        l.text = group ? "" : "The rent is 200.";
        return l;
    }
    Issue& add(std::uint32_t id, std::string status) {
        Issue issue;
        issue.id = id;
        issue.document = matter_.folder();
        issue.topic = "Rent";
        issue.status = std::move(status);
        list_.issues.push_back(std::move(issue));
        // The reference points into a vector, so the next call of add may leave it dangling. The
        // tests finish with one issue before they add another.
        return list_.issues.back();
    }
    IssueTable table(TableLayout layout = TableLayout::Issues, bool with_project = true) {
        std::vector<const Issue*> shown;
        // The pointers refer to the elements of list_, so they hold only while the list is not
        // changed. The table is built straight away.
        for (const Issue& issue : list_.issues) shown.push_back(&issue);
        return build_issue_table(list_, with_project ? &matter_.project() : nullptr, shown, layout);
    }
    test::Matter matter_;
    IssueList list_;
    std::string v1_, v2_;
};

TEST_F(IssueRows, EachColumnTakesItsTextFromTheIssueItsLinksAndTheirReviews) {
    using enum TableColumn;
    Issue& closed = add(1, "Closed");
    // Three issues get a closing date, but only the one whose status counts as closed may show it.
    // The comparison of "Closed" with the known statuses ignores case.
    closed.closed = "2026-01-02";
    closed.priority = IssuePriority::Medium;
    closed.response_type = ResponseType::AcceptedAsAmended;
    closed.links = {link(2, v1_, v2_), link(3, v1_, v2_)};
    Issue& open = add(2, "open");
    open.closed = "2026-01-03";
    open.note = "Our note";
    // The second link starts from a file that is not a version in the project, so its name has to
    // appear as it stands.
    open.links = {link(std::nullopt, v1_, v2_), link(std::nullopt, "old.docx", v2_)};
    add(3, "no longer a status").closed = "2026-01-04";

    const IssueTable t = table();
    EXPECT_EQ(t.title, "Issues list");
    // One document: it moves into the subtitle and leaves the column.
    EXPECT_EQ(t.subtitle, "Matter \u00B7 Lease \u00B7 " + today_local_shown_date());
    ASSERT_EQ(t.rows.size(), 3u);
    const IssueRow& first = t.rows[0];
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.text(Number), "#1");
    EXPECT_EQ(first.text(Document), "");
    EXPECT_EQ(first.text(Response), "Market rate.");  // the blank rationale is passed over
    EXPECT_EQ(first.text(Priority), "medium");
    EXPECT_EQ(first.text(OurResponse), "Accepted as amended");
    EXPECT_EQ(first.text(Closed), "2026-01-02");
    EXPECT_EQ(first.text(Changes),
              "Raised by group \u201cBlank\u201d (v1 \u2192 v2)\nRaised by group \u201cMoney\u201d (v1 \u2192 v2)");
    const IssueRow& second = t.rows[1];
    // The links of this issue are to changes, not groups, so there is no rationale to take and the
    // note fills the column.
    EXPECT_EQ(second.text(Response), "Our note");
    EXPECT_EQ(second.text(Closed), "");
    // Each link gives one line, with the change's own text after the colon. Known versions appear
    // as v2, the unknown one as old.docx.
    EXPECT_EQ(second.text(Changes),
              "Raised by change 1 (v1 \u2192 v2): The rent is 200.\n"
              "Raised by change 1 (old.docx \u2192 v2): The rent is 200.");
    EXPECT_EQ(t.rows[2].text(Closed), "");
    EXPECT_EQ(t.rows[2].text(Response), "");

    EXPECT_EQ(visible_columns(t, false), (std::vector<TableColumn>{Number, Clause, Topic, TheirPosition, OurPosition,
                                                                   Response, Priority, Status}));
    // The flag decides about Closed and Changes: both hold text here, yet they are shown only when
    // it is true.
    EXPECT_EQ(visible_columns(t, true), (std::vector<TableColumn>{Number, Clause, Topic, TheirPosition, OurPosition,
                                                                  Response, Priority, Status, Closed, Changes}));
    // Priority and Closed are filled too, but the comments layout leaves them out. Topic appears
    // because it has text, though an empty comments table does without it.
    EXPECT_EQ(visible_columns(table(TableLayout::Comments), true),
              (std::vector<TableColumn>{Number, Clause, Topic, TheirPosition, OurResponse, Response, Status, Changes}));
}

TEST_F(IssueRows, IssuesOfSeveralDocumentsKeepTheDocumentColumn) {
    using enum TableColumn;
    add(1, "open");
    // No document of the project has this folder, so the column shows the stored name unchanged.
    add(2, "open").document = "elsewhere";
    const IssueTable t = table();
    EXPECT_EQ(t.subtitle, "Matter \u00B7 " + today_local_shown_date());
    EXPECT_EQ(t.rows[0].text(Document), "Lease");
    EXPECT_EQ(t.rows[1].text(Document), "elsewhere");
    // at() throws if the column is missing, so this checks both that Document is shown and that it
    // stands right after the number.
    EXPECT_EQ(visible_columns(t, false).at(1), Document);

    // Without a project: names as stored, versions as file names, the date alone.
    list_.issues.pop_back();
    // With one issue left there is again a single document, so its name goes back to the subtitle,
    // this time as the folder's name.
    list_.issues[0].links = {link(std::nullopt, v1_, v2_)};
    const IssueTable bare = table(TableLayout::Comments, false);
    EXPECT_EQ(bare.title, "Response to comments");
    EXPECT_EQ(bare.subtitle, matter_.folder() + " \u00B7 " + today_local_shown_date());
    EXPECT_NE(bare.rows[0].text(Changes).find(v1_), std::string::npos);
}

TEST_F(IssueRows, EachDocumentsIssuesReadTheReviewsOfThatDocument) {
    using enum TableColumn;
    // The guarantee's versions are stored under the same file names as the lease's.
    const std::string g1 = matter_.add_version("Lease v1.docx", p("The cap is 10."), "Guarantee");
    const std::string g2 = matter_.add_version("Lease v2.docx", p("The cap is 20."), "Guarantee");
    // The rest depends on equal names: if they differed, the right review would be found even by a
    // lookup that ignored the document.
    ASSERT_EQ(g1, v1_);
    ASSERT_EQ(g2, v2_);
    const std::size_t guarantee = matter_.index_of("Guarantee");
    // The group has the same id and title as the lease's, so only the document can tell the two
    // rationales apart.
    matter_.write_review(0, 1, R"({"version": 1, "groups": [{"id": 3, "title": "Money", "rationale": "Cap agreed."}]})",
                         guarantee);
    add(1, "open").links = {link(3, v1_, v2_)};
    add(2, "open").links = {link(3, v1_, v2_)};
    // add gives every issue the lease's folder, so the second one is moved to the guarantee
    // afterwards.
    list_.issues[1].document = matter_.project().documents[guarantee].folder;
    const IssueTable t = table();
    EXPECT_EQ(t.rows[0].text(Response), "Market rate.");
    EXPECT_EQ(t.rows[1].text(Response), "Cap agreed.");
    EXPECT_EQ(t.rows[1].text(Document), "Guarantee");
}

}  // namespace
}  // namespace vantorel
