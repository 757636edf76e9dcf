#include "ui/window/compare_window/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

TEST(NaturalNameOrder, EachPairIsInOrderAndNeverTheOtherWay) {
    const std::pair<const char*, const char*> before[] = {
        {"7", "07"},
        {"07", "007"},
        {"7", "007"},
        {"Draft 2", "Draft 10"},
        {"draft 1.docx", "Draft 2.docx"},
        {"Draft 2.docx", "draft 3.DOCX"},
        {"draft 3.DOCX", "Draft 10.docx"},
        {"v2", "v010"},
        {"a", "a1"},
        {"Schedule", "schedule 1"},
        // Equal but for case: the whole texts' bytes, upper case first.
        {"File 2", "file 2"},
        {"Archive", "archive"},
        {"ÉTÉ", "été"},
        // Lower-cased with full Unicode case mapping: É sorts with é, after e.
        {"ete", "Été"},
        // A full-width digit is no digit: it sorts as a letter, after ASCII digits.
        {"a9", "a\uFF11"},
        {"", "a"},
        {"x 9 y", "x 10 a"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_TRUE(natural_name_order(a, b) < 0) << a << " < " << b;
        EXPECT_TRUE(natural_name_order(b, a) > 0) << b << " > " << a;
    }
    EXPECT_TRUE(natural_name_order("Draft 2.docx", "Draft 2.docx") == 0);
    EXPECT_TRUE(natural_name_order("", "") == 0);
}

TEST(NaturalNameOrder, RunsSplitAsciiDigitsFromEverythingElse) {
    EXPECT_TRUE(name_runs("").empty());
    EXPECT_EQ(name_runs("Draft 010.docx"), (std::vector<NameRun>{{"Draft ", false}, {"010", true}, {".docx", false}}));
    EXPECT_EQ(name_runs("7"), (std::vector<NameRun>{{"7", true}}));
    EXPECT_EQ(name_runs("a\uFF11"), (std::vector<NameRun>{{"a\uFF11", false}}));
}

}  // namespace
}  // namespace vantorel
