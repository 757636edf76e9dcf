/*
 * Keeps the list of changes together with its counters, and sets up the writer that carries both
 * through a comparison. record_change appends an entry and counts it; record_stretch_change
 * instead extends an earlier entry of the same kind while a stretch lasts. A ChangeStretch refers
 * to entries by their index in the summary's list, so it belongs to that one summary and is reset
 * by end_change_stretch before unrelated text. merge_change_summary then adds a story's results to
 * the running ones.
 */
#include "engine/redline/state.h"

#include <algorithm>

#include "office/styles/format_words.h"
#include "support/base/siphash.h"

namespace vantorel {

std::string_view change_kind_name(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Insertion: return "insertion";
    case ChangeKind::Deletion: return "deletion";
    case ChangeKind::Formatting: return "formatting";
    case ChangeKind::Move: return "move";
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return "insertion";
}

nlohmann::ordered_json write_change_json(const RedlineChange& change) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["kind"] = change_kind_name(change.kind);
    out["text"] = change.text;
    if (!change.format_words.empty()) out["formatting"] = join_change_words(change.format_words);
    return out;
}

// Counter and list grow together. Code that drops an entry has to lower the counter as well, as
// join_move_changes does for moves.
void record_change(RedlineSummary& summary, RedlineChange change) {
    switch (change.kind) {
    case ChangeKind::Insertion: ++summary.insertions; break;
    case ChangeKind::Deletion: ++summary.deletions; break;
    case ChangeKind::Formatting: ++summary.formatting_changes; break;
    case ChangeKind::Move: ++summary.moves; break;
    }
    summary.changes.push_back(std::move(change));
}

ChangeCounts count_changes(std::span<const RedlineChange> changes) {
    ChangeCounts counts;
    for (const RedlineChange& change : changes) {
        switch (change.kind) {
        case ChangeKind::Insertion: ++counts.insertions; break;
        case ChangeKind::Deletion: ++counts.deletions; break;
        case ChangeKind::Formatting: ++counts.formatting_changes; break;
        case ChangeKind::Move: ++counts.moves; break;
        }
    }
    return counts;
}

ChangeCounts count_changes(const RedlineSummary& summary) {
    ChangeCounts counts = count_changes(std::span<const RedlineChange>(summary.changes));
    counts.untracked_blocks = summary.untracked_blocks;
    counts.untracked_stories = summary.untracked_stories;
    counts.coarse_paragraphs = summary.coarse_paragraphs;
    return counts;
}

namespace {

// Empty text counts as blank, so no space is added next to nothing. The range '\t' to '\r' covers
// tab, line feed, vertical tab, form feed and carriage return.
bool ends_blank(std::string_view text) {
    return text.empty() || text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r');
}

bool starts_blank(std::string_view text) {
    return text.empty() || text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r');
}

}  // namespace

// The first change of a kind opens an entry and later ones in the stretch add to its text without
// raising the counter. Deleting "old", inserting "new" and deleting "word" lists one deletion "old
// word" and one insertion "new"; deleting "un" and then "do" directly gives "undo".
void record_stretch_change(RedlineSummary& summary, ChangeStretch& stretch, RedlineChange change) {
    const auto slot = static_cast<std::size_t>(change.kind);
    std::optional<std::size_t>& entry = stretch.entries[slot];
    // The remembered index is checked against the list, which may have been shortened or reordered
    // since. If it no longer points at an entry of this kind, a new one is opened.
    if (entry && *entry < summary.changes.size() && summary.changes[*entry].kind == change.kind) {
        std::string& text = summary.changes[*entry].text;
        // Words of a stretch that other changed words separated keep a blank
        // between them.
        if (stretch.last != change.kind && !ends_blank(text) && !starts_blank(change.text)) text += ' ';
        text += change.text;
        std::vector<std::string>& words = summary.changes[*entry].format_words;
        for (std::string& word : change.format_words)
            if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    } else {
        entry = summary.changes.size();
        record_change(summary, std::move(change));
    }
    stretch.last = summary.changes[*entry].kind;
}

// With no last kind, the next change differs from it whatever its kind, so it is joined with a
// blank: deletions "red" and "car" around passed blank text become "red car". The entries stay
// open.
void pass_blank_text(ChangeStretch& stretch) { stretch.last.reset(); }

void end_change_stretch(ChangeStretch& stretch) { stretch = ChangeStretch{}; }

// Appends first, then rotates the new entry into place: with 4 entries and position 1 it lands at
// index 1 and the old entries 1 to 3 move up to 2 to 4. A position past the end leaves it last.
void record_change(RedlineSummary& summary, RedlineChange change, std::size_t position) {
    record_change(summary, std::move(change));
    std::rotate(summary.changes.begin() + static_cast<std::ptrdiff_t>(std::min(position, summary.changes.size() - 1)),
                summary.changes.end() - 1, summary.changes.end());
}

void merge_change_summary(RedlineSummary& running, RedlineSummary story) {
    running.insertions += story.insertions;
    running.deletions += story.deletions;
    running.formatting_changes += story.formatting_changes;
    running.untracked_blocks += story.untracked_blocks;
    running.untracked_stories += story.untracked_stories;
    running.moves += story.moves;
    running.source_protected = running.source_protected || story.source_protected;
    running.coarse_paragraphs.insert(running.coarse_paragraphs.end(),
                                     std::make_move_iterator(story.coarse_paragraphs.begin()),
                                     std::make_move_iterator(story.coarse_paragraphs.end()));
    running.changes.insert(running.changes.end(), std::make_move_iterator(story.changes.begin()),
                           std::make_move_iterator(story.changes.end()));
}

// Positions count from zero and the numbers returned from one: positions 2, 5 and 7 without 5 give
// 3 and 8.
std::vector<std::uint64_t> other_change_numbers(std::span<const std::uint64_t> positions, std::uint64_t position) {
    std::vector<std::uint64_t> numbers;
    for (std::uint64_t p : positions)
        if (p != position) numbers.push_back(p + 1);
    return numbers;
}

nlohmann::ordered_json json_numbers(std::vector<std::uint64_t> numbers) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::uint64_t n : numbers) array.push_back(n);
    return array;
}

WriterMapHash::WriterMapHash() {
    const HashKeys keys = random_hash_keys();
    k0 = keys.k0;
    k1 = keys.k1;
}

std::size_t WriterMapHash::operator()(std::string_view text) const {
    SipHash13 hash(k0, k1);
    hash.update(text);
    return static_cast<std::size_t>(hash.finish());
}

// Hashes the address, not the content, so two blocks with equal content are different keys and a
// block must stay where it is while it serves as one.
std::size_t WriterMapHash::operator()(const Block* block) const {
    SipHash13 hash(k0, k1);
    hash.update_word(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<std::size_t>(hash.finish());
}

RedlineWriter new_redline_writer(const CompareOptions& options, PartImporter& importer,
                                 std::uint64_t first_revision_id) {
    return RedlineWriter{.options = options,
                         .importer = importer,
                         .summary = {},
                         .next_revision_id = first_revision_id,
                         .note_numbers = std::nullopt,
                         .note_pairs = {},
                         .inserted_note_refs = {},
                         .renumbered_notes = {},
                         .moved_from = {},
                         .moved_to = {},
                         .move_partners = {},
                         .alignment_memo = {},
                         .comment_ids = {},
                         .story_depth = 0,
                         .cell_depth = 0,
                         .stretch = {},
                         .change_object_names = {},
                         .change_fields = {},
                         .text_box_stories = {},
                         .original_styles = nullptr,
                         .revised_styles = nullptr,
                         .effective_formats = nullptr,
                         .original_paragraph_properties = nullptr,
                         .revised_paragraph_properties = nullptr,
                         .original_table_style = std::nullopt,
                         .revised_table_style = std::nullopt,
                         .conditional_tables = 0};
}

// Must come before pieces are made: while the map is empty, append_old_item_pieces and
// wrap_revision leave out the original's comment range markers.
RedlineWriter with_comment_ids(RedlineWriter writer, CommentIdMap comment_ids) {
    writer.comment_ids = std::move(comment_ids);
    return writer;
}

}  // namespace vantorel
