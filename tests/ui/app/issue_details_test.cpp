// What the issues tab shows, without files: the toolbar, the editor of the
// open issue (its title, dates, drift box, buttons and links) and the menus
// of its buttons and of "Export".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/issues/issues_file.h"
#include "ui/features/issues_pane/issue_details.h"
#include "ui/features/issues_pane/issues_export.h"
#include "ui/features/issues_pane/issues_list.h"
#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {
namespace {

// The labels of a menu's entries ("-" for a separator), "* " before a checked one.
std::vector<std::string> checked_labels(const std::vector<MenuEntryModel>& menu) {
    std::vector<std::string> out;
    // The separator test comes first, so a separator's own label and tick never reach the result.
    // The inner parentheses matter too: the mark is chosen before the label is appended to it.
    for (const MenuEntryModel& entry : menu)
        out.push_back(entry.separator ? "-" : (entry.checked ? "* " : "") + entry.label);
    return out;
}

// Only the file name is set, since links and drifts name a version by its file; the other fields
// keep their defaults.
Version version(std::string file) {
    Version out;
    out.file = std::move(file);
    return out;
}

// The fixture holds a pane state built in memory. A test changes the issue through open() or sets
// fields of pane_, then builds the model again and compares its texts. SetUp runs before each
// test, so no change carries over from one test to the next.
class IssueDetails : public ::testing::Test {
protected:
    void SetUp() override {
        // The project is optional and has to exist before its documents can be assigned.
        pane_.project.emplace();
        pane_.project->documents = {
            Document{"Agreement", "agreement", {version("A v1.docx"), version("A v2.docx"), version("A v3.docx")}, {}},
            Document{"Schedule", "sched", {version("S v1.docx")}, {}},
        };
        IssueList list;
        list.statuses = default_statuses();
        Issue issue;
        // The number differs from the issue's place in the list, so a title built from the index
        // would not pass as "Issue #12".
        issue.id = 12;
        // This is the document's second field, its key, not its display name: "agreement" is
        // stored and the button shows "Agreement".
        issue.document = "agreement";
        issue.topic = "Liability cap";
        issue.clause = "12.3";
        issue.status = "open";
        issue.raised = "2026-03-03";
        list.issues = {issue};
        // The pane gets a copy, so later edits have to go through open(); changing the local list
        // would have no effect.
        pane_.issues_pane.issues = list;
        pane_.issues_pane.open_issue_id = 12;
    }

    // Refers to the first issue inside the pane's own list, so the list must not be empty: the
    // last test clears it and does not call this afterwards.
    Issue& open() { return pane_.issues_pane.issues->issues[0]; }
    // Built afresh on each call. A model kept from an earlier call does not follow later edits,
    // which is why the tests ask again after changing the issue.
    IssueDetailsModel details() const { return issue_details_model(pane_.issues_pane, pane_.project->documents); }

    ProjectPaneState pane_;
};

TEST_F(IssueDetails, TitleDatesAndButtons) {
    IssueDetailsModel model = details();
    ASSERT_TRUE(model.visible);
    EXPECT_EQ(model.title, "Issue #12");
    EXPECT_EQ(model.dates, "Raised 3 Mar 2026");
    EXPECT_FALSE(model.drift);
    // An assertion that stops the test, because the lines below index the buttons.
    ASSERT_EQ(model.buttons.size(), 4u);
    EXPECT_EQ(model.buttons[0].label, "open");
    EXPECT_EQ(model.buttons[1].label, "No priority");
    EXPECT_EQ(model.buttons[2].label, "No response");
    EXPECT_EQ(model.buttons[3].label, "Agreement");
    EXPECT_EQ(model.no_links, "Not linked to a change: link one from the Issue button under a comparison.");

    open().status = "agreed";
    open().closed = "2026-03-09";
    open().priority = IssuePriority::High;
    open().response_type = ResponseType::AcceptedAsAmended;
    // A key that matches no document makes the button fall back to "The whole matter".
    open().document = "gone";
    model = details();
    EXPECT_EQ(model.dates, "Raised 3 Mar 2026 \u00b7 closed 9 Mar 2026");
    EXPECT_EQ(model.buttons[1].label, "Priority: high");
    EXPECT_EQ(model.buttons[2].label, "Accepted as amended");
    EXPECT_EQ(model.buttons[3].label, "The whole matter");
    // Back to a status that does not close, or an unknown one: no closed date.
    for (const char* status : {"open", "Won"}) {
        // The closed date set above is still stored, so its absence from the text comes from the
        // status alone.
        open().status = status;
        EXPECT_EQ(details().dates, "Raised 3 Mar 2026") << status;
    }
    open().raised = "";
    EXPECT_EQ(details().dates, "Raised ");

    // Nothing without an open issue in the list.
    pane_.issues_pane.open_issue_id = 13;
    // The list holds only #12, so an id that is set but finds no issue hides the editor just as an
    // unset one does.
    EXPECT_FALSE(details().visible);
    pane_.issues_pane.open_issue_id.reset();
    EXPECT_FALSE(details().visible);
}

TEST_F(IssueDetails, TheDriftBox) {
    // The drift's fields are the version, the clause number now, the text now, the agreed text and
    // the date. With the issue at 12.3, a drift to 12.4 adds "(now 12.4)", while an empty new text
    // reads as taken out. A file outside the project is named in full, and an empty text drops its
    // line.
    const struct {
        Drift drift;
        IssueDriftModel want;
    } cases[] = {
        {{"A v3.docx", "12.4", "Cap of twice the fees", "Cap of the fees", ""},
         {"The clause changed in v3 since it was agreed (now 12.4)", "Agreed: Cap of the fees",
          "Now: Cap of twice the fees"}},
        {{"A v3.docx", "12.3", "", "Cap of the fees", ""},
         {"The clause taken out in v3 since it was agreed", "Agreed: Cap of the fees", ""}},
        {{"Elsewhere.docx", "", "New words", "", ""},
         {"The clause changed in Elsewhere.docx since it was agreed", "", "Now: New words"}},
    };
    for (const auto& c : cases) {
        open().drift = c.drift;
        EXPECT_EQ(details().drift, c.want) << c.drift.version;
    }
}

TEST_F(IssueDetails, TheLinks) {
    Link change;
    change.original = "A v1.docx";
    change.revised = "A v3.docx";
    // Counted from zero: 4 is shown as "change 5".
    change.change = 4;
    change.text = "The cap is twice the fees";
    Link group;
    group.role = LinkRole::Resolved;
    group.original = "A v2.docx";
    group.revised = "A v3.docx";
    group.group = 3;
    // The line shows this title, not the group's number 3.
    group.group_title = "Indemnities";
    // With neither a change nor a group the line says "a change", and a file that is no version of
    // the document keeps its full name.
    Link neither;
    neither.original = "A v9.docx";
    neither.revised = "A v3.docx";
    open().links = {change, group, neither};
    const IssueDetailsModel model = details();
    EXPECT_TRUE(model.no_links.empty());
    ASSERT_EQ(model.links.size(), 3u);
    EXPECT_EQ(model.links[0].line, "Raised by change 5 \u00b7 v1 \u2192 v3");
    EXPECT_EQ(model.links[0].text, "The cap is twice the fees");
    EXPECT_EQ(model.links[0].id, "issue-link-0");
    EXPECT_EQ(model.links[1].line, "Resolved by group Indemnities \u00b7 v2 \u2192 v3");
    EXPECT_EQ(model.links[2].line, "Raised by a change \u00b7 A v9.docx \u2192 v3");
    EXPECT_EQ(model.links[2].index, 2u);
}

TEST_F(IssueDetails, TheMenusOfTheButtons) {
    // A reference into the pane, so the menus see the edits made through open().
    const IssueList& list = *pane_.issues_pane.issues;
    EXPECT_EQ(checked_labels(issue_status_menu(list, open())),
              (std::vector<std::string>{"* open", "for client", "parked", "agreed subject to drafting",
                                        "agreed (closes it)", "closed (closes it)", "reserved"}));
    open().status = "Open";  // another spelling ticks nothing
    EXPECT_EQ(checked_labels(issue_status_menu(list, open()))[0], "open");

    EXPECT_EQ(checked_labels(issue_priority_menu(open())),
              (std::vector<std::string>{"high", "medium", "low", "* No priority"}));
    open().priority = IssuePriority::Medium;
    EXPECT_EQ(checked_labels(issue_priority_menu(open())),
              (std::vector<std::string>{"high", "* medium", "low", "No priority"}));
    EXPECT_EQ(checked_labels(issue_response_menu(open())),
              (std::vector<std::string>{"Accepted", "Rejected", "Accepted as amended", "* No response"}));

    const std::vector<IssueDocumentChoice> choices = issue_document_choices(pane_.project->documents);
    EXPECT_EQ(choices, (std::vector<IssueDocumentChoice>{{"agreement", "Agreement"}, {"sched", "Schedule"}}));
    EXPECT_EQ(checked_labels(issue_document_menu(choices, open())),
              (std::vector<std::string>{"* Agreement", "Schedule", "The whole matter"}));
    // An empty key means the whole matter and ticks that entry. The unknown key below ticks
    // nothing, although the button's label is the same for both.
    open().document = "";
    EXPECT_EQ(checked_labels(issue_document_menu(choices, open())),
              (std::vector<std::string>{"Agreement", "Schedule", "* The whole matter"}));
    open().document = "gone";
    EXPECT_EQ(checked_labels(issue_document_menu(choices, open())),
              (std::vector<std::string>{"Agreement", "Schedule", "The whole matter"}));
    EXPECT_EQ(checked_labels(issue_actions_menu(open())), std::vector<std::string>{"Delete issue"});
}

TEST_F(IssueDetails, TheToolbarAndTheExportMenu) {
    IssuesTabModel tab = issues_tab_model(pane_);
    EXPECT_TRUE(tab.readable);
    EXPECT_TRUE(tab.toolbar.export_enabled);
    EXPECT_FALSE(tab.toolbar.hide_closed);
    EXPECT_TRUE(tab.details.visible);
    // Every issue hidden: Export stays; no issue at all: it does not.
    open().status = "agreed";
    pane_.issues_pane.hide_closed = true;
    tab = issues_tab_model(pane_);
    EXPECT_EQ(tab.message, "Every issue is closed.");
    EXPECT_TRUE(tab.rows.empty());
    EXPECT_TRUE(tab.toolbar.export_enabled);
    EXPECT_TRUE(tab.toolbar.hide_closed);
    // An agreed issue whose clause drifted stays in sight: the warning points to it.
    open().drift = Drift{"Offer v2.docx", "12.3", "new words", "agreed words", "2026-12-01"};
    tab = issues_tab_model(pane_);
    ASSERT_EQ(tab.rows.size(), 1u);
    EXPECT_TRUE(tab.rows[0].changed);
    EXPECT_EQ(visible_issues(pane_.issues_pane).size(), 1u);
    // The open issue's id and hide_closed stay set. The editor hides because the id finds nothing,
    // and the message is the one for an empty list, not the one for closed issues.
    pane_.issues_pane.issues->issues.clear();
    tab = issues_tab_model(pane_);
    EXPECT_FALSE(tab.toolbar.export_enabled);
    EXPECT_FALSE(tab.details.visible);
    EXPECT_EQ(tab.message,
              "No issues yet. Raise one from a change with the Issue button under the comparison, or add one here.");

    EXPECT_EQ(checked_labels(issues_export_menu()),
              (std::vector<std::string>{"Issues list (Word)\u2026", "Issues list (Excel)\u2026", "-",
                                        "Response to comments (Word)\u2026", "Response to comments (Excel)\u2026"}));
}

}  // namespace
}  // namespace vantorel
