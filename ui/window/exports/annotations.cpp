/*
 * Turns review entries into comment texts: review_annotation_comments asks annotation_comment_text
 * about each entry and leaves out those without a text, and annotation_pairs swaps index and text
 * for the save.
 */
#include "ui/window/exports/annotations.h"

#include "support/base/text_rules.h"

namespace vantorel {

std::optional<std::string> annotation_comment_text(const ChangeEntry& entry) {
    const std::string note = trim_whitespace(entry.note);
    if (entry.tags.empty()) {
        if (note.empty()) return std::nullopt;
        return note;
    }
    std::string text = "[";
    // Tags "a" and "b" with the note " x " end as "[a, b] x"; the separator goes before every tag
    // but the first.
    for (std::size_t i = 0; i < entry.tags.size(); ++i) text += (i == 0 ? "" : ", ") + entry.tags[i];
    text += "]";
    if (!note.empty()) text += " " + note;
    return text;
}

std::vector<std::pair<std::size_t, std::string>> review_annotation_comments(
    const std::map<std::size_t, ChangeEntry>& entries) {
    std::vector<std::pair<std::size_t, std::string>> out;
    // The map iterates by ascending key, which gives the promised order without a sort.
    for (const auto& [change, entry] : entries)
        if (std::optional<std::string> text = annotation_comment_text(entry))
            out.emplace_back(change, std::move(*text));
    return out;
}

std::vector<std::pair<std::string, std::size_t>> annotation_pairs(
    std::vector<std::pair<std::size_t, std::string>> comments) {
    std::vector<std::pair<std::string, std::size_t>> out;
    out.reserve(comments.size());
    for (auto& [change, text] : comments) out.emplace_back(std::move(text), change);
    return out;
}

}  // namespace vantorel
