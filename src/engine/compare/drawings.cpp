/*
 * Replaces a drawing inside tracked content by the children of its mc:Fallback when its mc:Choice
 * holds the text boxes asked for. use_fallbacks edits the node lists in place, carrying down a
 * flag that a revision wrapper turns on for everything below it, and text_box_fallback decides for
 * each drawing met. The flag starts off, so drawings under no wrapper within the given nodes stay
 * unchanged.
 */
#include "engine/compare/drawings.h"

#include <cstddef>
#include <string_view>

namespace vantorel {

namespace {

bool is_revision_wrapper(std::string_view name) {
    return name == "w:ins" || name == "w:del" || name == "w:moveFrom" || name == "w:moveTo";
}

// A table row inserted or deleted whole.
bool is_tracked_row(const XmlElement& element) {
    if (element.name != "w:tr") return false;
    const XmlElement* properties = child(element, "w:trPr");
    return properties && (has_child(*properties, "w:ins") || has_child(*properties, "w:del"));
}

// Leaves out the element itself but looks inside matches, so a text box nested in another counts
// as two.
std::size_t count_descendants_named(const XmlElement& element, std::string_view name) {
    std::size_t count = 0;
    for (const XmlNode& node : element.children) {
        const XmlElement* inner = node.as_element();
        if (!inner) continue;
        if (inner->name == name) ++count;
        count += count_descendants_named(*inner, name);
    }
    return count;
}

// The fallback of a drawing whose DrawingML choice holds the text boxes
// asked for; none for any other drawing or without a fallback.
const XmlElement* text_box_fallback(const XmlElement& alternate, TrackedTextBoxes which) {
    const XmlElement* choice = child(alternate, "mc:Choice");
    const XmlElement* fallback = child(alternate, "mc:Fallback");
    // An empty fallback is refused, since putting it in place would delete the drawing.
    if (!choice || !fallback || fallback->children.empty()) return nullptr;
    if (which == TrackedTextBoxes::All) return find_element(*choice, "wps:txbx") ? fallback : nullptr;
    const XmlElement* group = find_element(*choice, "wpg:wgp");
    // A group with a single text box keeps its DrawingML form.
    return group && count_descendants_named(*group, "wps:txbx") >= 2 ? fallback : nullptr;
}

void use_fallbacks(std::vector<XmlNode>& nodes, TrackedTextBoxes which, bool tracked) {
    std::size_t i = 0;
    while (i < nodes.size()) {
        XmlElement* element = nodes[i].as_element();
        if (!element) {
            ++i;
            continue;
        }
        // LibreOffice removes a tracked row with its DrawingML text boxes,
        // but keeps one whose cells hold VML ones.
        if (which == TrackedTextBoxes::All && is_tracked_row(*element)) {
            ++i;
            continue;
        }
        if (tracked && element->name == "mc:AlternateContent") {
            if (const XmlElement* fallback = text_box_fallback(*element, which)) {
                // Copied first, because the fallback lives inside the node about to be erased.
                std::vector<XmlNode> replacement = fallback->children;
                const auto at = nodes.begin() + static_cast<std::ptrdiff_t>(i);
                nodes.insert(nodes.erase(at), replacement.begin(), replacement.end());
                // Steps past the inserted nodes without searching them: two children put at 4
                // resume the walk at 6.
                i += replacement.size();
                continue;
            }
        }
        use_fallbacks(element->children, which, tracked || is_revision_wrapper(element->name));
        ++i;
    }
}

}  // namespace

void write_tracked_text_boxes_as_fallback(std::vector<XmlNode>& nodes, TrackedTextBoxes which) {
    use_fallbacks(nodes, which, false);
}

}  // namespace vantorel
