#pragma once
// The one walk over an XML tree: every module that looks through a tree's
// elements gives it a visitor instead of keeping a stack of its own. It is
// iterative, as the reader is, so that deep documents cannot overflow the
// stack.

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "xml/xml.h"

namespace vantorel {

// What a visitor wants after seeing an element: to go into its children,
// to pass over them, or to end the whole walk.
enum class WalkStep { Into, Skip, Stop };

namespace walk_detail {

struct Nothing {
    template <typename... Args>
    void operator()(Args&&...) const {}
};

template <typename Element, typename Enter>
WalkStep enter(Enter& visit, Element& element, std::span<Element* const> ancestors) {
    if constexpr (std::is_invocable_v<Enter&, Element&, std::span<Element* const>>)
        return visit(element, ancestors);
    else
        return visit(element);
}

template <typename Element, typename Enter, typename Leave, typename Text>
bool walk(Element& root, Enter& visit, Leave& leave, Text& text) {
    using Node = std::conditional_t<std::is_const_v<Element>, const XmlNode, XmlNode>;
    // The open elements, outermost first, and the position of the next
    // child to look at in each.
    std::vector<Element*> path;
    std::vector<std::size_t> next;
    const WalkStep first = enter(visit, root, std::span<Element* const>(path));
    if (first == WalkStep::Stop) return false;
    if (first == WalkStep::Skip) return true;
    // Room for the depth of most documents at once, not grown one doubling
    // at a time: `vantorel compare` on the four-times pair runs 1,999
    // million instructions against 2,032 (callgrind).
    constexpr std::size_t kUsualDepth = 16;
    path.reserve(kUsualDepth);
    next.reserve(kUsualDepth);
    path.push_back(&root);
    next.push_back(0);
    while (!path.empty()) {
        Element& parent = *path.back();
        if (next.back() >= parent.children.size()) {
            path.pop_back();
            next.pop_back();
            leave(parent);
            continue;
        }
        Node& node = parent.children[next.back()++];
        if (Element* element = node.as_element()) {
            const WalkStep step = enter(visit, *element, std::span<Element* const>(path));
            if (step == WalkStep::Stop) return false;
            if (step == WalkStep::Skip) continue;
            path.push_back(element);
            next.push_back(0);
        } else {
            text(node.text(), parent);
        }
    }
    return true;
}

}  // namespace walk_detail

// For a walk that reads texts but has nothing to do on leaving.
inline constexpr walk_detail::Nothing walk_nothing{};

// Walks the element and every element below it in document order, calling
// `visit` on entering each: `visit(element)` or `visit(element, ancestors)`,
// the open elements above it outermost first (empty for the root), returns
// the step to take. `leave(element)`, when given, is called after the
// children of each element the walk went into; `text(text, parent)`,
// when given, on each text node in its place. Whether the walk ran to the end.
//
// In the mutable form a visitor may change the element it is given, its
// children included (the walk reads the children as the visitor left them),
// and `leave` may change the element it is given; neither may change the
// children of an element above.
template <typename Visit, typename Leave = walk_detail::Nothing, typename Text = walk_detail::Nothing>
bool walk(const XmlElement& root, Visit&& visit, Leave&& leave = {}, Text&& text = {}) {
    return walk_detail::walk<const XmlElement>(root, visit, leave, text);
}

template <typename Visit, typename Leave = walk_detail::Nothing, typename Text = walk_detail::Nothing>
bool walk(XmlElement& root, Visit&& visit, Leave&& leave = {}, Text&& text = {}) {
    return walk_detail::walk<XmlElement>(root, visit, leave, text);
}

}  // namespace vantorel
