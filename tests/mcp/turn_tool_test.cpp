// start_turn: the buyer's draft read against our draft, its changes listed
// with their decisions, the working copy written and recorded, the review's
// and the call's decisions, and the refusals, after which nothing is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "negotiation.h"
#include "records/project/project.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/file.h"
#include "tool_calls.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::args;
using test::keys_of;
using test::p;
using test::refusal;
using test::structured;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

const std::string kOurs =
    p("The price is 100.") + p("Payment in cash.") + p("Delivery in May.") + p("Notices go by post.");
// Three changed paragraphs, one change each.
const std::string kTheirs =
    p("The price is 90.") + p("Payment by card.") + p("Delivery in June.") + p("Notices go by post.");

// Our draft (v1) and the buyer's answer (v2) of the document "SPA".
struct Turn : test::Negotiation {
    Turn() {
        Json created = args(R"({"documents":["SPA"],"our_party":"Seller"})");
        created["folder"] = matter.string();
        structured("create_project", created);
        add(kOurs, "draft.docx", R"({"ours":true,"label":"Our draft"})");
        add(kTheirs, "buyer.docx", R"({"party":"Buyer","label":"Buyer's comments"})");
    }
    void add(const std::string& body, const std::string& name, std::string_view fields) {
        Json a = with(args(fields));
        a["document"] = "SPA";
        a["file"] = stage(name, body).string();
        structured("add_project_version", a);
    }
    Json turn(std::string_view extra) const {
        Json a = with(args(extra));
        if (!a.contains("document")) a["document"] = "SPA";
        return a;
    }
    std::vector<std::string> versions() const {
        const Json project = structured("list_project", project_args());
        std::vector<std::string> files;
        for (const Json& v : project["documents"][0]["versions"]) files.push_back(v["file"]);
        return files;
    }
    std::vector<std::string> accepted_text(const std::string& path) const {
        Json a = Json::object();
        a["path"] = path;
        return structured("read_document", a)["paragraphs"].get<std::vector<std::string>>();
    }
};

TEST(StartTurn, ListsTheDecisionsThenWritesTheWorkingCopyAsTheNewestVersion) {
    Turn t;
    const Json listed = structured("start_turn", t.turn(R"({"decline":["2"],"list_only":true})"));
    EXPECT_EQ(keys_of(listed),
              (Keys{"document", "sent_version", "sent_title", "received_version", "received_title", "has_review",
                    "changes", "declined", "accepted", "declined_changes", "change_list", "written"}));
    EXPECT_EQ(listed["document"], "SPA");
    EXPECT_EQ(listed["sent_version"], 1);
    EXPECT_EQ(listed["sent_title"], "SPA · v1 Our draft");
    EXPECT_EQ(listed["received_version"], 2);
    EXPECT_EQ(listed["received_title"], "SPA · v2 Buyer's comments");
    EXPECT_EQ(listed["has_review"], false);
    EXPECT_EQ(listed["changes"], 3);
    EXPECT_EQ(listed["declined"], 1);
    EXPECT_EQ(listed["accepted"], 2);
    EXPECT_EQ(listed["declined_changes"], Json::parse("[2]"));
    ASSERT_EQ(listed["change_list"].size(), 3u);
    EXPECT_EQ(listed["change_list"][1]["change"], 2);
    EXPECT_EQ(listed["change_list"][1]["decision"], "decline");
    EXPECT_TRUE(listed["change_list"][0]["decision"].is_null());
    EXPECT_EQ(listed["written"], false);
    // Only listed: no file, no version.
    EXPECT_EQ(t.versions(), (std::vector<std::string>{"draft.docx", "buyer.docx"}));

    // The same change named by words only it holds.
    const Json written = structured("start_turn", t.turn(R"({"decline":["by card"]})"));
    EXPECT_EQ(keys_of(written), (Keys{"document", "sent_version", "sent_title", "received_version", "received_title",
                                      "has_review", "changes", "declined", "accepted", "declined_changes", "written",
                                      "version", "version_title", "output", "summary"}));
    EXPECT_EQ(written["declined_changes"], Json::parse("[2]"));
    EXPECT_EQ(written["written"], true);
    EXPECT_EQ(written["version"], 3);
    EXPECT_EQ(written["version_title"], "SPA · v3 Working copy");
    EXPECT_EQ(written["output"], (t.matter / "SPA" / "buyer - working copy.docx").string());
    EXPECT_EQ(written["summary"], "1 of 3 changes declined");
    EXPECT_EQ(t.versions(), (std::vector<std::string>{"draft.docx", "buyer.docx", "buyer - working copy.docx"}));
    // Their price and delivery, our payment terms.
    EXPECT_EQ(
        t.accepted_text(written["output"]),
        (std::vector<std::string>{"The price is 90.", "Payment in cash.", "Delivery in June.", "Notices go by post."}));

    // The working copy is ours, so the buyer's draft is still the one read;
    // a second call adds a second copy and leaves the first alone.
    const Json again = structured("start_turn", t.turn("{}"));
    EXPECT_EQ(again["received_version"], 2);
    EXPECT_EQ(again["version"], 4);
    EXPECT_EQ(again["summary"], "none of the 3 changes declined");
    EXPECT_NE(again["output"], written["output"]);
    EXPECT_EQ(t.accepted_text(written["output"])[1], "Payment in cash.");
    EXPECT_EQ(t.accepted_text(again["output"])[1], "Payment by card.");
}

TEST(StartTurn, NamesTheVersionsReadAndRefusesThoseThatMakeNoTurn) {
    Turn t;
    // "Base" with blanks around is the version the draft answers.
    EXPECT_EQ(structured("start_turn", t.turn(R"({"from":" Base ","list_only":true})"))["sent_version"], 1);
    EXPECT_EQ(structured("start_turn", t.turn(R"({"from":"1","to":"2","list_only":true})"))["changes"], 3);
    EXPECT_EQ(refusal("start_turn", t.turn(R"({"from":"2"})")), "choose two different versions");
    EXPECT_EQ(refusal("start_turn", t.turn(R"({"to":"1"})")),
              "SPA · v1 Our draft is the first version; name the version it answers");
    EXPECT_EQ(refusal("start_turn", t.turn(R"({"to":"9"})")).rfind("SPA has no version 9", 0), 0u);
    EXPECT_EQ(refusal("start_turn", t.with(Json::object())), "document is required: its number, name or folder");
    EXPECT_EQ(refusal("start_turn", Json::object()),
              "project is required: the path of a .vantorel file or its matter folder");
    EXPECT_EQ(refusal("start_turn", t.turn(R"({"document":"Lease"})")).rfind("the project has no document Lease", 0),
              0u);
    for (const char* key : {"document", "to", "from"}) {
        Json a = t.turn("{}");
        a[key] = 2;
        EXPECT_EQ(refusal("start_turn", a), std::string(key) + " must be a string");
    }
    EXPECT_EQ(t.versions(), (std::vector<std::string>{"draft.docx", "buyer.docx"}));
}

TEST(StartTurn, RefusesBadDecisionsAfterTheComparisonWithNothingWritten) {
    Turn t;
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {R"({"decline":[3]})", "decline must be a list of strings: write a change number as \"3\""},
        {R"({"decline":"2"})", "decline must be a list of strings"},
        {R"({"accept":[true]})", "accept must be a list of strings"},
        {R"({"decline":["0"]})", "change 0 is not in the comparison (3 changes)"},
        {R"({"accept":["4"]})", "change 4 is not in the comparison (3 changes)"},
        {R"({"decline":["no such words"]})", "no change contains \"no such words\""},
        {R"({"use_review":"yes"})", "use_review must be true or false"},
        {R"({"decline_all":1})", "decline_all must be true or false"},
        {R"({"list_only":"true"})", "list_only must be true or false"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal("start_turn", t.turn(c.arguments)), c.message) << c.arguments;
    EXPECT_EQ(t.versions(), (std::vector<std::string>{"draft.docx", "buyer.docx"}));
    EXPECT_FALSE(fs::exists(t.matter / "SPA" / "buyer - working copy.docx"));
}

TEST(StartTurn, DecidesFromTheListsTheFlagAndTheStoredReview) {
    Turn t;
    const auto declined = [&](std::string_view extra) {
        return structured("start_turn", t.turn(extra))["declined_changes"];
    };
    EXPECT_EQ(declined(R"({"decline":["3","#1","+3"],"list_only":true})"), Json::parse("[1,3]"));
    EXPECT_EQ(declined(R"({"decline_all":true,"accept":["2"],"list_only":true})"), Json::parse("[1,3]"));
    EXPECT_EQ(declined(R"({"decline":["2"],"accept":["2"],"list_only":true})"), Json::parse("[]"));

    // The desktop program's review of the round declines change 1.
    auto project = load_project(t.matter);
    ASSERT_TRUE(project) << project.error().to_string();
    auto compared = open_comparison(*project, 0, 0, 1);
    ASSERT_TRUE(compared) << compared.error().to_string();
    ASSERT_EQ(compared->fingerprints.size(), 3u);
    const std::string review = R"({"version": 1, "changes": [{"change": 0, "fingerprint": ")" +
                               compared->fingerprints[0] + R"(", "decision": "decline"}]})";
    const std::string name = review_file_name(read_file(version_path(*project, 0, 0)).value(),
                                              read_file(version_path(*project, 0, 1)).value());
    ASSERT_TRUE(write_file_atomically(reviews_dir(*project) / name, review));

    const Json reviewed = structured("start_turn", t.turn(R"({"decline":["3"],"list_only":true})"));
    EXPECT_EQ(reviewed["has_review"], true);
    EXPECT_EQ(reviewed["declined_changes"], Json::parse("[1,3]"));
    EXPECT_EQ(declined(R"({"accept":["1"],"list_only":true})"), Json::parse("[]"));
    const Json set_aside = structured("start_turn", t.turn(R"({"use_review":false,"list_only":true})"));
    EXPECT_EQ(set_aside["has_review"], false);
    EXPECT_EQ(set_aside["declined_changes"], Json::parse("[]"));
}

TEST(StartTurn, ADraftWithoutChangesGivesAnEmptyTurn) {
    Turn t;
    t.add(kTheirs, "buyer again.docx", R"({"party":"Buyer"})");
    const Json result = structured("start_turn", t.turn(R"({"from":"2","decline_all":true})"));
    EXPECT_EQ(result["received_version"], 3);
    EXPECT_EQ(result["changes"], 0);
    EXPECT_EQ(result["declined_changes"], Json::parse("[]"));
    EXPECT_EQ(result["summary"], "the draft has no changes");
    EXPECT_TRUE(fs::is_regular_file(result["output"].get<std::string>()));
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

using test::args;
using test::structured;
using Json = nlohmann::ordered_json;

// compare_versions lists each deleted and each inserted stretch of words;
// start_turn and add_issue number the changes as the report does. Every
// listed change carries that number, and it names the same change there.
TEST(StartTurn, EachListedChangeOfTheComparisonCarriesTheNumberTurnsAndIssuesUse) {
    Turn t;
    const Json compared = structured("compare_versions", t.turn("{}"));
    const Json listed = structured("start_turn", t.turn(R"({"list_only":true})"));
    ASSERT_EQ(compared["changes"].size(), 6u);  // three replacements: each a deletion and an insertion
    ASSERT_EQ(listed["change_list"].size(), 3u);
    std::vector<int> numbers;
    for (const Json& change : compared["changes"]) {
        ASSERT_TRUE(change.contains("change")) << change.dump();
        ASSERT_TRUE(change["change"].is_number_integer()) << change.dump();
        const int number = change["change"].get<int>();
        numbers.push_back(number);
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 3);
        // The turn's change of that number holds the listed words.
        const std::string turn_text = listed["change_list"][static_cast<std::size_t>(number - 1)]["text"];
        EXPECT_NE(turn_text.find(change["text"].get<std::string>()), std::string::npos)
            << change.dump() << " in " << turn_text;
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    // The issue linked by the second listed change's number links that change.
    Json issue = t.turn(R"({"topic":"Payment"})");
    issue["change"] = std::to_string(compared["changes"][2]["change"].get<int>());
    const Json added = structured("add_issue", issue);
    ASSERT_EQ(added["links"].size(), 1u);
    EXPECT_EQ(added["links"][0]["change"], 1);  // from 0
    EXPECT_NE(added["links"][0]["text"].get<std::string>().find("card"), std::string::npos) << added.dump();
}

}  // namespace
}  // namespace vantorel
