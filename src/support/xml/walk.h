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

#include "support/xml/xml.h"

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

// The open elements of a walk, outermost first, with the position of the
// next child to look at in each: in place up to the depth of most
// documents, on the heap below it. Kept in place, `vantorel compare` on the
// four-times pair runs 1,964 million instructions against 1,999 with room
// made on the heap for the same depth (callgrind).
template <typename Element>
class OpenElements {
public:
    OpenElements() = default;
    OpenElements(const OpenElements&) = delete;
    OpenElements& operator=(const OpenElements&) = delete;

    bool empty() const { return size_ == 0; }
    Element& back() const { return *elements_[size_ - 1]; }
    std::size_t& back_next() { return nexts_[size_ - 1]; }
    std::span<Element* const> elements() const { return {elements_, size_}; }
    void push(Element* element) {
        if (size_ == capacity_) grow();
        elements_[size_] = element;
        nexts_[size_] = 0;
        ++size_;
    }
    void pop() { --size_; }

private:
    static constexpr std::size_t kInPlace = 16;

    void grow() {
        capacity_ *= 2;
        std::vector<Element*> elements(elements_, elements_ + size_);
        std::vector<std::size_t> nexts(nexts_, nexts_ + size_);
        elements.resize(capacity_);
        nexts.resize(capacity_);
        heap_elements_ = std::move(elements);
        heap_nexts_ = std::move(nexts);
        elements_ = heap_elements_.data();
        nexts_ = heap_nexts_.data();
    }

    Element* in_place_elements_[kInPlace];
    std::size_t in_place_nexts_[kInPlace];
    std::vector<Element*> heap_elements_;
    std::vector<std::size_t> heap_nexts_;
    Element** elements_ = in_place_elements_;
    std::size_t* nexts_ = in_place_nexts_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInPlace;
};

template <typename Element, typename Enter, typename Leave, typename Text>
bool walk(Element& root, Enter& visit, Leave& leave, Text& text) {
    using Node = std::conditional_t<std::is_const_v<Element>, const XmlNode, XmlNode>;
    OpenElements<Element> open;
    const WalkStep first = enter(visit, root, open.elements());
    if (first == WalkStep::Stop) return false;
    if (first == WalkStep::Skip) return true;
    open.push(&root);
    while (!open.empty()) {
        Element& parent = open.back();
        std::size_t& next = open.back_next();
        if (next >= parent.children.size()) {
            open.pop();
            leave(parent);
            continue;
        }
        Node& node = parent.children[next++];
        if (Element* element = node.as_element()) {
            const WalkStep step = enter(visit, *element, open.elements());
            if (step == WalkStep::Stop) return false;
            if (step == WalkStep::Skip) continue;
            open.push(element);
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
