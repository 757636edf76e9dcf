#include "support/xml/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vantorel {
namespace {

XmlElement tree_of(std::string_view text) {
    auto parsed = parse_xml(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? std::move(*parsed) : XmlElement();
}

std::string xml_of(const XmlElement& e) {
    std::string out;
    write_xml(e, out);
    return out;
}

// One walk of a small tree, told as the calls it made: "+name" on entering,
// "-name" on leaving, "'text'" for a text, "@depth" where a visitor asked for
// its ancestors.
struct OrderCase {
    const char* label;
    const char* source;
    // The step for an element of this name; Into for every other.
    const char* skip;
    const char* stop;
    const char* expected;
    bool finished;
};

class WalkOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(WalkOrder, CallsComeInDocumentOrder) {
    const OrderCase& c = GetParam();
    const XmlElement root = tree_of(c.source);
    std::string calls;
    const bool finished = walk(
        root,
        [&](const XmlElement& e, std::span<const XmlElement* const> ancestors) {
            calls += "+" + e.name + "@" + std::to_string(ancestors.size()) + " ";
            if (!ancestors.empty() && ancestors.front() != &root) calls += "(wrong root) ";
            if (c.stop && e.name == c.stop) return WalkStep::Stop;
            if (c.skip && e.name == c.skip) return WalkStep::Skip;
            return WalkStep::Into;
        },
        [&](const XmlElement& e) { calls += "-" + e.name + " "; },
        [&](const std::string& text, const XmlElement& parent) { calls += "'" + text + "'/" + parent.name + " "; });
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkOrder,
    testing::Values(OrderCase{"lone root", "<a/>", nullptr, nullptr, "+a@0 -a ", true},
                    OrderCase{"pre-order with texts in place", "<a>x<b><c/>y</b><d/>z</a>", nullptr, nullptr,
                              "+a@0 'x'/a +b@1 +c@2 -c 'y'/b -b +d@1 -d 'z'/a -a ", true},
                    OrderCase{"skipped elements are not entered nor left", "<a><b><c/>y</b><d/></a>", "b", nullptr,
                              "+a@0 +b@1 +d@1 -d -a ", true},
                    OrderCase{"skipped root", "<a><b/></a>", "a", nullptr, "+a@0 ", true},
                    OrderCase{"stop ends everything, leaving nothing", "<a><b><c/></b><d/></a>", nullptr, "c",
                              "+a@0 +b@1 +c@2 ", false},
                    OrderCase{"stop at the root", "<a><b/></a>", nullptr, "a", "+a@0 ", false},
                    OrderCase{"stop at the very last element", "<a><b/><c/></a>", nullptr, "c", "+a@0 +b@1 -b +c@1 ",
                              false}),
    [](const testing::TestParamInfo<OrderCase>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Walk, VisitorAloneTakesOnlyTheElement) {
    const XmlElement root = tree_of("<a><b/>t<c><d/></c></a>");
    std::vector<std::string> seen;
    walk(root, [&](const XmlElement& e) {
        seen.push_back(e.name);
        return WalkStep::Into;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(Walk, MutableFormEditsAttributesTextsAndChildren) {
    XmlElement root = tree_of("<a k=\"1\">x<b k=\"2\"><drop/><c/></b>y</a>");
    std::vector<std::string> seen;
    walk(
        root,
        [&](XmlElement& e) {
            seen.push_back(e.name);
            set_attr(e, "k", "v");
            // Children changed before going in are walked as they now are.
            std::erase_if(e.children, [](const XmlNode& n) { return n.is_element() && n.element().name == "drop"; });
            if (e.name == "c") push_child(e, new_element("added"));
            return WalkStep::Into;
        },
        [](XmlElement& e) {
            if (e.name == "b") push_child(e, new_element("last"));
        },
        [](std::string& text, XmlElement&) { text += "!"; });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "added"}));
    EXPECT_EQ(xml_of(root), "<a k=\"v\">x!<b k=\"v\"><c k=\"v\"><added k=\"v\"/></c><last/></b>y!</a>");
}

// Past the depth the walk keeps in place, the open elements move to the
// heap: the ancestors and the children still to visit come along.
TEST(Walk, AncestorsAndSiblingsSurviveTheMoveToTheHeap) {
    constexpr int depth = 40;
    std::string source;
    for (int i = 0; i < depth; ++i) source += "<e" + std::to_string(i) + "><s" + std::to_string(i) + "/>";
    for (int i = depth; i-- > 0;) source += "<t" + std::to_string(i) + "/></e" + std::to_string(i) + ">";
    const XmlElement root = tree_of(source);

    std::vector<std::string> order;
    bool ancestors_right = true;
    walk(root, [&](const XmlElement& e, std::span<const XmlElement* const> ancestors) {
        order.push_back(e.name);
        for (std::size_t k = 0; k < ancestors.size(); ++k)
            ancestors_right = ancestors_right && ancestors[k]->name == "e" + std::to_string(k);
        return WalkStep::Into;
    });
    EXPECT_TRUE(ancestors_right);
    std::vector<std::string> expected;
    for (int i = 0; i < depth; ++i) {
        expected.push_back("e" + std::to_string(i));
        expected.push_back("s" + std::to_string(i));
    }
    for (int i = depth; i-- > 0;) expected.push_back("t" + std::to_string(i));
    EXPECT_EQ(order, expected);
}

TEST(Walk, DeepNestingNeedsNoCallStack) {
    constexpr std::size_t depth = 200'000;
    std::string source;
    for (std::size_t i = 0; i < depth; ++i) source += "<a>";
    source += "x";
    for (std::size_t i = 0; i < depth; ++i) source += "</a>";
    XmlElement root = tree_of(source);

    std::size_t entered = 0;
    std::size_t left = 0;
    std::size_t deepest = 0;
    std::string text;
    EXPECT_TRUE(walk(
        static_cast<const XmlElement&>(root),
        [&](const XmlElement&, std::span<const XmlElement* const> ancestors) {
            ++entered;
            deepest = std::max(deepest, ancestors.size());
            return WalkStep::Into;
        },
        [&](const XmlElement&) { ++left; }, [&](const std::string& t, const XmlElement&) { text += t; }));
    EXPECT_EQ(entered, depth);
    EXPECT_EQ(left, depth);
    EXPECT_EQ(deepest, depth - 1);
    EXPECT_EQ(text, "x");

    std::size_t renamed = 0;
    EXPECT_FALSE(walk(root, [&](XmlElement& e) {
        e.name = "b";
        return ++renamed == depth / 2 ? WalkStep::Stop : WalkStep::Into;
    }));
    EXPECT_EQ(renamed, depth / 2);
    EXPECT_EQ(root.name, "b");
}

}  // namespace
}  // namespace vantorel
