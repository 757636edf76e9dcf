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

// A walk with states, told as its calls: "+name<parent" on entering, with
// the parent's path; "-name#n" on leaving, n the children its visitor
// counted into the element's own state.
struct StateCase {
    const char* label;
    const char* source;
    const char* skip;
    const char* stop;
    // "b>x,y": on entering b, walk the elements named x and y (the first of
    // each name in the tree) in place of b's children; "b>" names none.
    const char* naming;
    const char* expected;
    bool finished;
};

struct PathState {
    std::string path;
    int children = 0;
};

const XmlElement* first_named(const XmlElement& root, std::string_view name) {
    const XmlElement* found = nullptr;
    walk(root, [&](const XmlElement& e) {
        if (e.name != name) return WalkStep::Into;
        found = &e;
        return WalkStep::Stop;
    });
    return found;
}

class WalkWithStates : public testing::TestWithParam<StateCase> {};

TEST_P(WalkWithStates, StatesComeDownAndBackInOrder) {
    const StateCase& c = GetParam();
    const XmlElement root = tree_of(c.source);
    std::string naming = c.naming ? c.naming : "";
    const std::string named_owner = naming.substr(0, naming.find('>'));
    std::vector<const XmlElement*> named;
    if (!naming.empty()) {
        std::string names = naming.substr(naming.find('>') + 1);
        for (std::size_t at = 0; at < names.size();) {
            std::size_t comma = std::min(names.find(',', at), names.size());
            named.push_back(first_named(root, names.substr(at, comma - at)));
            at = comma + 1;
        }
    }
    std::string calls;
    const bool finished = walk_with_states(
        root, PathState{root.name},
        [&](const XmlElement& e, PathState& parent) -> WalkEntry<PathState> {
            calls += "+" + e.name + "<" + parent.path + " ";
            ++parent.children;
            if (c.stop && e.name == c.stop) return {WalkStep::Stop};
            if (c.skip && e.name == c.skip) return {WalkStep::Skip};
            PathState state{parent.path + "/" + e.name};
            if (!naming.empty() && e.name == named_owner) return {WalkStep::Into, std::move(state), named};
            return {WalkStep::Into, std::move(state)};
        },
        [&](const XmlElement& e, PathState& state) {
            calls += "-" + e.name + "#" + std::to_string(state.children) + " ";
        });
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkWithStates,
    testing::Values(
        StateCase{"lone root is left, never visited", "<a/>", nullptr, nullptr, nullptr, "-a#0 ", true},
        StateCase{"states come down, texts are passed over", "<a>x<b><c/>y</b><d/></a>", nullptr, nullptr, nullptr,
                  "+b<a +c<a/b -c#0 -b#1 +d<a -d#0 -a#2 ", true},
        StateCase{"skipped elements keep no state and are not left", "<a><b><c/></b><d/></a>", "b", nullptr, nullptr,
                  "+b<a +d<a -d#0 -a#2 ", true},
        StateCase{"stop leaves nothing", "<a><b><c/></b><d/></a>", nullptr, "c", nullptr, "+b<a +c<a/b ", false},
        StateCase{"named elements in place of the children, in the order named", "<a><b><c/><d/></b><e><f/></e></a>",
                  nullptr, nullptr, "b>f,d", "+b<a +f<a/b -f#0 +d<a/b -d#0 -b#2 +e<a +f<a/e -f#0 -e#1 -a#2 ", true},
        StateCase{"naming none walks nothing below but still leaves", "<a><b><c/></b></a>", nullptr, nullptr, "b>",
                  "+b<a -b#0 -a#1 ", true},
        StateCase{"a named element is skipped or stops as any other", "<a><b><c/><d/></b></a>", "c", "d", "b>c,d",
                  "+b<a +c<a/b +d<a/b ", false}),
    [](const testing::TestParamInfo<StateCase>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(WalkWithStates, MutableFormEditsElementsAndNamesTheirOwn) {
    XmlElement root = tree_of("<a><b><c/></b><d><e/></d></a>");
    XmlElement* e = &root.children[1].element().children[0].element();
    std::vector<std::string> seen;
    walk_with_states(
        root, 0,
        [&](XmlElement& element, int& depth) -> WalkEntry<int, XmlElement> {
            seen.push_back(element.name);
            set_attr(element, "depth", std::to_string(depth + 1));
            // b goes through d's child in place of its own.
            if (element.name == "b") return {WalkStep::Into, depth + 1, std::vector<XmlElement*>{e}};
            return {WalkStep::Into, depth + 1};
        },
        [](XmlElement& element, int&) {
            if (element.name == "a" || element.name == "b") push_child(element, new_element("z"));
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "e", "d", "e"}));
    EXPECT_EQ(xml_of(root), "<a><b depth=\"1\"><c/><z/></b><d depth=\"1\"><e depth=\"2\"/></d><z/></a>");
}

TEST(WalkWithStates, DeepNestingNeedsNoCallStack) {
    constexpr std::size_t depth = 200'000;
    std::string source;
    for (std::size_t i = 0; i < depth; ++i) source += "<a>";
    for (std::size_t i = 0; i < depth; ++i) source += "</a>";
    const XmlElement root = tree_of(source);

    std::size_t deepest = 0;
    std::size_t left = 0;
    std::size_t sum_of_depths = 0;
    EXPECT_TRUE(walk_with_states(
        root, std::size_t{0},
        [&](const XmlElement&, std::size_t& level) -> WalkEntry<std::size_t> {
            deepest = std::max(deepest, level + 1);
            return {WalkStep::Into, level + 1};
        },
        [&](const XmlElement&, std::size_t& level) {
            ++left;
            sum_of_depths += level;
        }));
    EXPECT_EQ(deepest, depth - 1);
    EXPECT_EQ(left, depth);
    EXPECT_EQ(sum_of_depths, (depth - 1) * depth / 2);
}

}  // namespace
}  // namespace vantorel
