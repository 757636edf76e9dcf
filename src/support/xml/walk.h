#pragma once
// The one walk over an XML tree: every module that looks through a tree's
// elements gives it a visitor instead of keeping a stack of its own. It is
// iterative, as the reader is, so that deep documents cannot overflow the
// stack.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// What a visitor wants after seeing an element: to go into its children,
// to pass over them, or to end the whole walk.
enum class WalkStep { Into, Skip, Stop };

// What a visitor of a walk with states answers on entering an element: the
// step, and on going into it the state the element keeps while it is open
// and, when named, the elements to walk in place of its own children (they
// are visited as its children would be, in the order given).
template <typename State, typename Element = const XmlElement>
struct WalkEntry {
    WalkStep step = WalkStep::Skip;
    State state{};
    std::optional<std::vector<Element*>> elements{};
};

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

// The open elements of a walk, outermost first, with the position of the next
// child to look at in each: in place up to the depth of most documents, on the
// heap below it (about 2% fewer instructions; bench/NOTES.md, "Walk frames in
// place").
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
        // The next sibling's children are a block of their own, asked for
        // from memory while this node is visited: about 0.95× the user time
        // of a comparison (bench/NOTES.md, "Next siblings asked for ahead").
        if (next < parent.children.size())
            if (const XmlElement* after = parent.children[next].as_element())
                __builtin_prefetch(after->children.data());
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

template <typename State, typename Element>
struct OpenWithState {
    Element* element;
    State state;
    std::vector<Element*> named;  // walked in place of the element's children when `by_name`
    bool by_name;
    std::size_t next;
};

template <typename Element, typename State, typename Visit, typename Leave>
bool walk_with_states(Element& root, State state, Visit& visit, Leave& leave) {
    std::vector<OpenWithState<State, Element>> open;
    // Room for four open elements, the depth of most paragraphs, in one block
    // small enough for the allocator's quick path (bench/NOTES.md, "Walk frames
    // in place").
    open.reserve(4);
    open.push_back({&root, std::move(state), {}, false, 0});
    while (!open.empty()) {
        auto& top = open.back();
        Element* element = nullptr;
        if (top.by_name) {
            if (top.next < top.named.size()) element = top.named[top.next++];
        } else if (top.next < top.element->children.size()) {
            element = top.element->children[top.next++].as_element();
            if (!element) continue;
        }
        if (!element) {
            leave(*top.element, top.state);
            open.pop_back();
            continue;
        }
        WalkEntry<State, Element> entry = visit(*element, top.state);
        if (entry.step == WalkStep::Stop) return false;
        if (entry.step == WalkStep::Skip) continue;
        const bool by_name = entry.elements.has_value();
        open.push_back({element, std::move(entry.state), by_name ? std::move(*entry.elements) : std::vector<Element*>{},
                        by_name, 0});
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

// Walks the elements below the root in document order, keeping a state for
// each element it is in: the root has `state`; `visit(element, parent)`,
// called on entering each element with the state of the element it lies
// in, returns a `WalkEntry` whose state the element keeps while the walk is
// in it, and may name the elements to walk in place of its children.
// `leave(element, state)` is called after the children of each element the
// walk went into, the root's last, with the state it kept. The root itself
// is not visited; text nodes are passed over. Whether the walk ran to the
// end (after a Stop nothing more is left).
//
// Both may change the state they are given. In the mutable form a visitor
// may change the element it is given, as in `walk`; named elements must
// outlive the walk through them.
template <typename State, typename Visit, typename Leave = walk_detail::Nothing>
bool walk_with_states(const XmlElement& root, State state, Visit&& visit, Leave&& leave = {}) {
    return walk_detail::walk_with_states<const XmlElement>(root, std::move(state), visit, leave);
}

template <typename State, typename Visit, typename Leave = walk_detail::Nothing>
bool walk_with_states(XmlElement& root, State state, Visit&& visit, Leave&& leave = {}) {
    return walk_detail::walk_with_states<XmlElement>(root, std::move(state), visit, leave);
}

}  // namespace vantorel
