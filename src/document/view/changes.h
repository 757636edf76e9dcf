#pragma once
// The numbered list of a document's changes. A change is a changed top-level
// paragraph (or one separate part of it) or a changed row of a top-level
// table; its position in the list, from 1, is the change number that every
// consumer of a comparison shares.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "document/display/display_document.h"

namespace vantorel {

// What a change points at: a top-level paragraph or a row of a top-level
// table, inside the document the change was computed from.
struct ChangeTarget {
    std::variant<const DisplayParagraph*, const DisplayRow*> block;

    const DisplayParagraph* paragraph() const {
        auto* p = std::get_if<const DisplayParagraph*>(&block);
        return p ? *p : nullptr;
    }
    const DisplayRow* row() const {
        auto* r = std::get_if<const DisplayRow*>(&block);
        return r ? *r : nullptr;
    }

    bool operator==(const ChangeTarget&) const = default;
};

// One separate change of a paragraph whose changes are split by unchanged text.
struct ChangePart {
    std::size_t index = 0;  // among the parts of the paragraph
    std::size_t count = 0;  // parts of the paragraph
    std::size_t start = 0;  // run range [start, end)
    std::size_t end = 0;
    bool includes_mark = false;        // the paragraph-mark change belongs here
    bool includes_properties = false;  // the paragraph-property change belongs here

    bool operator==(const ChangePart&) const = default;
};

// The paragraph of a change reduced to the change's part (change_excerpt),
// built the first time it is asked for and kept for the copies of the
// change: each excerpt holds the whole paragraph's text, so that building
// them all at once took a comparison of a paragraph of 50,000 words with
// 2,000 changes to 868 MiB, and one of 200,000 words with 10,000 changes
// past the machine's memory, where counting and listing the changes reads
// none of them.
class ChangeExcerpt {
public:
    ChangeExcerpt() = default;
    // No excerpt, as a change of a whole paragraph or a row has.
    ChangeExcerpt(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    ChangeExcerpt(const DisplayParagraph& paragraph, const ChangePart& part);

    explicit operator bool() const { return cell_ != nullptr; }
    // Null for a change without a part.
    const DisplayParagraph* get() const;
    const DisplayParagraph& operator*() const { return *get(); }
    const DisplayParagraph* operator->() const { return get(); }

private:
    struct Cell;
    std::shared_ptr<Cell> cell_;
};

struct BlockChange {
    ChangeTarget target;
    std::optional<ChangePart> part;  // only for a paragraph with two or more parts
    std::size_t story = 0;
    // The paragraph reduced to this part; present exactly when `part` is.
    ChangeExcerpt excerpt{};
};

// A run is changed when it carries a mark or its formatting changed.
constexpr bool is_changed_run(const DisplayRun& run) {
    return run.mark != RevisionMark::None || run.formatting_changed;
}

// A changed paragraph mark, changed properties, or a changed run.
bool is_changed_paragraph(const DisplayParagraph& paragraph);

// Whether the row, its cells or anything in them (nested tables included) changed.
bool block_has_changes(const DisplayRow& row);

// The separate parts of the paragraph's changes; empty when it has none.
// Runs changed apart (unchanged text between them) are parts of their own,
// and so is a change of the paragraph's properties beside changed runs,
// unless none of its text stays unchanged.
std::vector<ChangePart> changed_run_ranges(const DisplayParagraph& paragraph);

// Which change a paragraph mark that is no change of its own goes with.
enum class MarkCarry : std::uint8_t { None, WithNext, WithPrevious };

// Per top-level block of a story (a paragraph, or null for a table): the
// paragraph marks that are part of a change beside them, neither numbered
// nor listed apart, and accepted and rejected with it:
// - the story's last paragraph keeps the story's final mark, so the writer
//   marks the mark before the inserted or deleted paragraphs that end the
//   story in its place (a new closing paragraph is written as an inserted
//   mark on the paragraph before it, and its own text inserted): that mark
//   goes with the next change;
// - so does the mark of a paragraph with text, changed alone, before a
//   paragraph whose content is all of the mark's side (inserted after an
//   inserted mark), or an empty one whose mark is of its side, or a table
//   (whose rows it goes with): a paragraph begun or taken away at its end;
// - the white space put in place of a mark deleted (two paragraphs joined)
//   or taken out at a mark inserted (one split), when it is all that
//   changed of the next paragraph, at its start, goes with the previous
//   change, the mark's;
// - an empty paragraph inserted or deleted beside a fuller change (more
//   than a mark) is part of it, of the one before it when both are;
//   consecutive ones go together, and a run of them beside no fuller
//   change is one change, of its first.
std::vector<MarkCarry> carried_marks(std::span<const DisplayParagraph* const> blocks);
// The same for a story's blocks.
std::vector<MarkCarry> carried_marks(const Story& story);

// Every change of the stories in change-number order. The changes point into
// the stories, which must outlive them unchanged.
std::vector<BlockChange> changed_blocks(const std::vector<Story>& stories);

// The number of paragraphs and rows with at least one change: the parts of
// one paragraph count once.
std::size_t changed_block_count(const std::vector<Story>& stories);

// The number of paragraphs and rows holding at least one of the numbered
// changes flagged (one flag per change number, from 0; missing flags are unset).
std::size_t changed_block_count(const std::vector<Story>& stories, const std::vector<bool>& flags);

// What the formatting changes of a change did, in words, each phrase once in
// the order met: the paragraph properties' first, then the runs'.
std::vector<std::string> change_format_words(const BlockChange& change);

// The change at a 0-based position of that list, or none past its end. Builds
// only that change's excerpt.
std::optional<BlockChange> change_at(const std::vector<Story>& stories, std::size_t position);

}  // namespace vantorel
