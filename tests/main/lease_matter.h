#pragma once
// A project of one document, "Lease", acting for Acme, with three versions
// that differ in how often the rent is due: v1 and v2 ours, v3 from Bloggs.

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"

namespace vantorel::test_support {

// The project at `matter`, its versions staged in `staging` first.
inline void make_lease_matter(const fs::path& matter, const fs::path& staging) {
    const std::string m = matter.string();
    ASSERT_EQ(run({"project", "new", m, "--name", "Lease matter", "--our-party", "Acme"}).status, 0);
    ASSERT_EQ(run({"project", "add-document", m, "Lease"}).status, 0);
    const char* rents[] = {"Rent is due monthly.", "Rent is due weekly.", "Rent is due daily."};
    for (int i = 0; i < 3; ++i) {
        const fs::path staged = staging / fmt::format("Lease v{}.docx", i + 1);
        ASSERT_TRUE(save_package(test::docx(test::p(rents[i]) + test::p("The term is one year.")), staged));
        std::vector<std::string> add{"project", "add-version", m, "Lease", staged.string()};
        if (i < 2) add.push_back("--ours");
        if (i == 2) add.insert(add.end(), {"--party", "Bloggs"});
        const RunResult added = run(add);
        ASSERT_EQ(added.status, 0) << added.err;
        fs::remove(staged);
    }
}

}  // namespace vantorel::test_support
