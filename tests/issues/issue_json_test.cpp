// Issues and the issues list as JSON: every key present, the document's
// name, whether the issue is closed, the response in words, the counts
// over the whole list and the filters.

#include "records/issues/issue_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/issues/issue_edits.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The order checks rest on ordered_json, which walks an object in the order its keys were added. A
// plain nlohmann::json would hand the keys back sorted, and the lists compared below would no
// longer match.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
}

// The second value of each document is the lower-case key that an issue stores. Here "lease" is
// shown as "Lease", while no document has the key "schedule".
Project lease_project() {
    Project project;
    project.path = "/m/Matter.vantorel";
    project.documents.push_back({"Lease", "lease", {}, {}});
    project.documents.push_back({"Guarantee", "guarantee", {}, {}});
    return project;
}

// The tests pick issues by position and count on this mix: 1 and 3 are not closed, 2 and 4 are,
// and only 2 has drifted. Changing an issue here changes the counts and the filter results below.
IssueList sample_list() {
    IssueList list;
    list.path = "/m/.vantorel/issues.json";
    list.statuses = default_statuses();
    Issue rent;
    rent.id = 1;
    rent.topic = "Rent";
    rent.status = "open";
    rent.raised = "2025-01-01";
    Issue cap;
    cap.id = 2;
    cap.document = "lease";
    cap.clause = "9 Liability";
    cap.context = "Liability is capped";
    cap.topic = "Cap";
    cap.status = "agreed";
    cap.closed = "2025-02-01";
    cap.note = "n";
    cap.response_type = ResponseType::AcceptedAsAmended;
    cap.priority = IssuePriority::High;
    // The third value is the one that comes out as "text"; the fourth repeats the issue's context.
    cap.drift = Drift{"v3.docx", "", "Liability is unlimited", "Liability is capped", "2025-03-01"};
    Issue gone;
    gone.id = 3;
    gone.document = "schedule";  // a document no longer in the project
    gone.topic = "Schedule";
    gone.status = "settled";  // a status no longer in the list
    Issue guarantee;
    guarantee.id = 4;
    guarantee.document = "guarantee";
    guarantee.topic = "Guarantor";
    guarantee.status = "closed";
    list.issues = {rent, cap, gone, guarantee};
    list.next_id = 5;
    return list;
}

TEST(IssueJson, EveryKeyIsPresentInItsOrder) {
    const IssueList list = sample_list();
    const Project project = lease_project();
    // Filled fields come first, then document_name and is_closed, then the empty ones with their
    // defaults: "" for texts, null for priority, response type and drift, and [] for links.
    EXPECT_EQ(issue_json(list, list.issues[0], &project).dump(),
              R"({"id":1,"topic":"Rent","status":"open","raised":"2025-01-01","document_name":"","is_closed":false,)"
              R"("document":"","clause":"","our_position":"","their_position":"","owner":"","closed":"","note":"",)"
              R"("priority":null,"response_type":null,"links":[],"anchored_in":"","drift":null})");

    const Json cap = issue_json(list, list.issues[1], &project);
    // More fields are filled here than in the first issue, so more keys stand before document_name
    // and only the six empty ones follow is_closed.
    EXPECT_EQ(keys(cap),
              (std::vector<std::string>{"id", "document", "clause", "context", "topic", "priority", "status", "closed",
                                        "note", "response_type", "drift", "document_name", "is_closed", "our_position",
                                        "their_position", "owner", "raised", "links", "anchored_in"}));
    EXPECT_EQ(cap["response_type"], "accepted as amended");
    EXPECT_EQ(cap["priority"], "high");
    EXPECT_EQ(cap["document_name"], "Lease");
    EXPECT_EQ(cap["is_closed"], true);
    EXPECT_EQ(cap["drift"]["text"], "Liability is unlimited");

    const Json gone = issue_json(list, list.issues[2], &project);
    // With no document of that key in the project, the key itself serves as the name. A null
    // project gives the same fallback, so "lease" stays in lower case there.
    EXPECT_EQ(gone["document_name"], "schedule");
    // A status that the list does not know counts as not closed.
    EXPECT_EQ(gone["is_closed"], false);
    EXPECT_EQ(issue_json(list, list.issues[1], nullptr)["document_name"], "lease");
}

TEST(IssuesListJson, CountsOfTheWholeListAndFilters) {
    const IssueList list = sample_list();
    const Project project = lease_project();
    // Goes through the finished JSON, so each case checks the filter and the order of the issues
    // together.
    auto shown = [&](const IssueFilter& filter) {
        std::vector<std::uint32_t> ids;
        const Json listed = issues_list_json(list, &project, filter);
        for (const Json& issue : listed["issues"]) ids.push_back(issue["id"]);
        return ids;
    };
    IssueFilter lease;
    lease.document = "lease";
    const Json filtered = issues_list_json(list, &project, lease);
    EXPECT_EQ(keys(filtered), (std::vector<std::string>{"issues_file", "statuses", "open_issues", "closed_issues",
                                                        "drifted_issues", "issues"}));
    EXPECT_EQ(filtered["issues_file"], "/m/.vantorel/issues.json");
    // The counts ignore the filter: only issue 2 is listed, yet 1 and 3 count as open, 2 and 4 as
    // closed.
    EXPECT_EQ(filtered["open_issues"], 2);
    EXPECT_EQ(filtered["closed_issues"], 2);
    EXPECT_EQ(filtered["drifted_issues"], 1);
    EXPECT_EQ(shown(lease), std::vector<std::uint32_t>{2});
    ASSERT_EQ(filtered["statuses"].size(), 7u);
    for (const Json& status : filtered["statuses"]) {
        const bool closes = status["name"] == "agreed" || status["name"] == "closed";
        // The key "closed" is written only for a status that closes an issue; for the others it is
        // absent, not false.
        EXPECT_EQ(status.contains("closed"), closes) << status.dump();
        if (closes) {
            EXPECT_EQ(status["closed"], true);
        }
    }

    struct Case {
        IssueFilter filter;
        std::vector<std::uint32_t> ids;
    };
    IssueFilter agreed;
    // This filter ignores case and outer spaces, so it finds "agreed".
    agreed.status = " AGREED ";
    IssueFilter unknown;
    unknown.status = "settled";  // not a status of the list: nothing passes, no error
    IssueFilter exact;
    // Compared with the text the issue itself holds, so it finds issue 3 although the list has no
    // such status.
    exact.exact_status = "settled";
    IssueFilter open;
    open.open = true;
    IssueFilter not_open;
    // False is not the same as unset: it asks for issues that are not open and gives 2 and 4,
    // where an empty filter gives all four.
    not_open.open = false;
    IssueFilter closed;
    closed.closed = true;
    IssueFilter drifted;
    drifted.drifted = true;
    IssueFilter both;
    both.document = "guarantee";
    // Conditions narrow each other: closed alone gives 2 and 4, and the document leaves 4.
    both.closed = true;
    const Case cases[] = {
        {{}, {1, 2, 3, 4}}, {agreed, {2}},    {unknown, {}},  {exact, {3}}, {open, {1, 3}},
        {not_open, {2, 4}}, {closed, {2, 4}}, {drifted, {2}}, {both, {4}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.filter), c.ids);
}

}  // namespace
}  // namespace vantorel
