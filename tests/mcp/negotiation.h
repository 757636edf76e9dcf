#pragma once
// A negotiation set up through the project tools: a matter folder "Sale"
// and the Word files staged beside it to be added as versions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "office/package/package.h"
#include "support/docx.h"
#include "support/temp_dir.h"
#include "tool_calls.h"

namespace vantorel::test {

// A matter folder "Sale" and Word files staged beside it.
struct Negotiation {
    test::TempDir dir;
    std::filesystem::path matter = dir.path / "Sale";

    std::filesystem::path stage(const std::string& name, const std::string& body) {
        const std::filesystem::path path = dir.path / "staged" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(save_package(docx(body), path));
        return path;
    }
    Json project_args() const {
        Json a = Json::object();
        a["project"] = matter.string();
        return a;
    }
    Json with(Json extra) const {
        Json a = project_args();
        for (auto& [key, value] : extra.items()) a[key] = value;
        return a;
    }
    // The project with a document "SPA" of our draft and the buyer's answer.
    void two_rounds() {
        Json created = args(R"({"documents":["SPA"],"our_party":"Seller"})");
        created["folder"] = matter.string();
        structured("create_project", created);
        Json ours = with(args(R"({"document":"SPA","ours":true})"));
        ours["file"] = stage("draft.docx", p("The price is 100.") + p("Payment in cash.")).string();
        structured("add_project_version", ours);
        Json theirs = with(args(R"({"document":"SPA","party":"Buyer","label":"Buyer's comments"})"));
        theirs["file"] = stage("buyer.docx", p("The price is 90.") + p("Payment in cash.")).string();
        structured("add_project_version", theirs);
    }
};

}  // namespace vantorel::test
