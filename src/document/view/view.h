#pragma once
// The comparison view: the rows of every story worth showing (the body, then
// a title and the rows of each other story with changes or comments, and of
// every slide), the changes with the row each lies in, numbered as the change
// list numbers them, and the Word comments threaded onto rows.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "document/view/changes.h"

namespace vantorel {

// The title of the row that gathers comments placed on no paragraph.
inline constexpr std::string_view comments_not_found_title = "Comments not found in the text";

// A title, a copy of one paragraph, or a copy of one table row.
struct ViewRow {
    struct Title {
        std::string text;
        bool operator==(const Title&) const = default;
    };
    struct Paragraph {
        DisplayParagraph paragraph;
        bool operator==(const Paragraph&) const = default;
    };
    struct TableRow {
        DisplayRow row;
        bool operator==(const TableRow&) const = default;
    };

    std::variant<Title, Paragraph, TableRow> value;

    const Title* as_title() const { return std::get_if<Title>(&value); }
    const Paragraph* as_paragraph() const { return std::get_if<Paragraph>(&value); }
    const TableRow* as_table_row() const { return std::get_if<TableRow>(&value); }

    bool operator==(const ViewRow&) const = default;
};

// Where one paragraph of the document stands: its row, and its position
// within the row (0 for a paragraph row, 0, 1, ... across a table row's cells).
struct ParagraphRow {
    std::size_t row = 0;
    std::size_t position = 0;

    bool operator==(const ParagraphRow&) const = default;
};

// One comment shown at a row; a reply is drawn indented under its parent.
struct RowComment {
    std::size_t comment = 0;  // index into the view's comments
    bool reply = false;

    bool operator==(const RowComment&) const = default;
};

struct ComparisonView {
    std::vector<ViewRow> rows;
    std::vector<std::size_t> change_rows;                 // one per change, in change-number order
    std::vector<std::optional<ChangePart>> change_parts;  // parallel to change_rows
    std::vector<PlacedComment> comments;
    // One per paragraph of the whole document, story after story; none when
    // its story has no rows.
    std::vector<std::optional<ParagraphRow>> paragraph_rows;
    std::unordered_map<std::size_t, std::vector<RowComment>> row_comments;  // rows with comments only
    std::unordered_map<std::size_t, std::size_t> row_first_paragraph;       // paragraph and table rows
};

// (story index, paragraph index within the story) -> row.
struct StoryParagraphHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& key) const {
        return std::hash<std::size_t>{}(key.first) * 0x9E3779B97F4A7C15ull ^ std::hash<std::size_t>{}(key.second);
    }
};
using StoryParagraphRows = std::unordered_map<std::pair<std::size_t, std::size_t>, std::size_t, StoryParagraphHash>;

// The view of a comparison's preview with its Word comments (taken over).
// Never fails: a comment that finds no row goes under the closing title row.
// With `all_notes`, the footnotes and endnotes are shown whole even when none
// of them changed, as a view of the whole document shows them.
ComparisonView build_view_model(const DisplayDocument& preview, std::vector<PlacedComment> comments,
                                bool all_notes = false);

// build_view_model(preview, comments), its rows taken over from `whole`, the
// view build_view_model(preview, {}, true) gives, rather than copied from the
// preview again (each copy of the rows is most of a view's cost); built
// afresh where the two show different stories (a note story unchanged, a
// story shown only for a comment).
ComparisonView view_model_from(ComparisonView whole, const DisplayDocument& preview,
                               std::vector<PlacedComment> comments);

// For each comment in order, the row of its anchor, or none.
std::vector<std::optional<std::size_t>> match_comment_anchors(const std::vector<PlacedComment>& comments,
                                                              const StoryParagraphRows& story_paragraph_rows);

// The kind of the first change in the row (None stands for a formatting
// change), or no value when the row has no change.
std::optional<RevisionMark> block_change_kind(const ViewRow& row);

// The paragraphs of a cell, those of nested tables included.
std::size_t cell_paragraph_count(const DisplayCell& cell);

// The first change of the story (its index among the stories the view was
// built from): the change of lowest number on a row of one of its
// paragraphs, those marked in `passed_over` left out; none when it has none
// or its rows are not shown.
std::optional<std::size_t> first_story_change(const ComparisonView& view, const std::vector<Story>& stories,
                                              std::size_t story, const std::vector<bool>& passed_over = {});

// The story (its index among the stories the view was built from) whose
// paragraph the row copies; none for a title row.
std::optional<std::size_t> story_of_row(const ComparisonView& view, const std::vector<Story>& stories, std::size_t row);

}  // namespace vantorel
