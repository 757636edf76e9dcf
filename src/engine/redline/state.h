#pragma once
// The state one story's redline writer keeps while it turns two block lists
// into tracked-change markup, and the summary of what a comparison recorded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/model/document_model.h"
#include "engine/align/align.h"
#include "engine/redline/options.h"

namespace vantorel {

struct PartImporter;
struct StyleSheet;           // styles/styles.h
struct EffectiveFormatMemo;  // redline/formatting.h

enum class ChangeKind : std::uint8_t { Insertion = 0, Deletion = 1, Formatting = 2, Move = 3 };

// "insertion", "deletion", "formatting" or "move".
std::string_view change_kind_name(ChangeKind kind);

// One listed change.
struct RedlineChange {
    std::string text;      // the visible text of the change
    std::uint32_t id = 0;  // w:id of its revision element; 0 when that is not a number
    ChangeKind kind = ChangeKind::Insertion;
    // A formatting change: what it did, in words ("Bold added"), each phrase once.
    std::vector<std::string> format_words{};

    bool operator==(const RedlineChange&) const = default;
};

// A listed change as the JSON results show it: {"kind", "text"}, in this
// order, then "formatting" (the words joined) for a formatting change that
// has them; a caller that adds keys of its own puts them after these.
nlohmann::ordered_json write_change_json(const RedlineChange& change);

// The counts of a comparison, the one record every output, report and window
// takes them from, in the order they are shown (moves third): those of the
// listed changes by kind, and what was carried over or left out untracked.
// Pieces of one change were joined into one listed change when they were
// recorded (record_stretch_change).
struct ChangeCounts {
    std::uint64_t insertions = 0;
    std::uint64_t deletions = 0;
    std::uint64_t moves = 0;
    std::uint64_t formatting_changes = 0;
    std::uint64_t untracked_blocks = 0;   // unsupported content carried untracked or left out
    std::uint64_t untracked_stories = 0;  // header and footer stories of the original not shown
    // The paragraphs (paragraph_opening) whose word diff its bound cut short:
    // part of each stands deleted and inserted whole, where a longer search
    // would have found words in common.
    std::vector<std::string> coarse_paragraphs{};

    bool operator==(const ChangeCounts&) const = default;
};

// What a comparison recorded, summed over its stories: its counts and its
// listed changes. The four counts of changes are those of the list by kind:
// record_change keeps them, so that a count never disagrees with the list.
struct RedlineSummary : ChangeCounts {
    std::vector<RedlineChange> changes;  // in writing order
    // An input enforced editing protection, which the redline leaves out so
    // that its reader can accept and reject the changes.
    bool source_protected = false;

    bool operator==(const RedlineSummary&) const = default;
};

// The counts of the listed changes by kind; no untracked content.
ChangeCounts count_changes(std::span<const RedlineChange> changes);
// Those of the summary's listed changes, with its untracked blocks and stories.
ChangeCounts count_changes(const RedlineSummary& summary);

// The stretch of changed text of one paragraph being written: pieces of one
// kind that only other changed pieces or white space separate (a deletion
// written as several pieces across differently formatted runs, the words of
// a replaced phrase between kept blanks) are one change.
struct ChangeStretch {
    std::array<std::optional<std::size_t>, 4> entries;  // per ChangeKind: its listed change in this stretch
    std::optional<ChangeKind> last;                     // the kind written last, when nothing followed it yet

    bool operator==(const ChangeStretch&) const = default;
};

// Records a piece of a change: joined to the stretch's listed change of its
// kind (directly when it follows it, else after one blank), else recorded.
void record_stretch_change(RedlineSummary& summary, ChangeStretch& stretch, RedlineChange change);
// Unchanged white space passed: the next piece no longer follows directly.
void pass_blank_text(ChangeStretch& stretch);
// Unchanged words, or the end of the paragraph: the stretch ends.
void end_change_stretch(ChangeStretch& stretch);

// Appends a listed change and counts it under its kind; the only way a
// change enters a summary. With a position, the change is listed there
// instead (a paragraph's property change before the changes of its runs).
void record_change(RedlineSummary& summary, RedlineChange change);
void record_change(RedlineSummary& summary, RedlineChange change, std::size_t position);

// Adds the six counts of `story` to `running` and appends its changes after
// the running list, in their order.
void merge_change_summary(RedlineSummary& running, RedlineSummary story);

// position + 1 for every entry of `positions` (0-based, in order, duplicates
// kept) that differs from `position`.
std::vector<std::uint64_t> other_change_numbers(std::span<const std::uint64_t> positions, std::uint64_t position);

// The numbers as a JSON array of unsigned integers, in order.
nlohmann::ordered_json json_numbers(std::vector<std::uint64_t> numbers);

// Hashing for the writer's maps: SipHash-1-3 under keys of its own for each
// map (random_hash_keys). Blocks are keyed by identity.
struct WriterMapHash {
    using is_transparent = void;
    WriterMapHash();
    std::size_t operator()(std::string_view text) const;
    std::size_t operator()(const Block* block) const;
    std::uint64_t k0;
    std::uint64_t k1;
};

// Block (by identity) -> move name.
using MoveNames = std::unordered_map<const Block*, std::string, WriterMapHash>;
// Moved block (by identity, of either side) -> the other copy of its move.
using MovePartners = std::unordered_map<const Block*, const Block*, WriterMapHash>;
// Original comment id -> its id in the redline.
using CommentIdMap = std::unordered_map<std::string, std::string, WriterMapHash, std::equal_to<>>;

// Which notes part a note reference points into.
enum class NoteKind : std::uint8_t { Footnote, Endnote };

struct NotePair {
    std::string original_id;
    NoteKind kind = NoteKind::Footnote;
    std::string revised_id;

    bool operator==(const NotePair&) const = default;
};

struct NoteRef {
    NoteKind kind = NoteKind::Footnote;
    std::string id;

    bool operator==(const NoteRef&) const = default;
};

struct RenumberedNote {
    std::string original_id;
    NoteKind kind = NoteKind::Footnote;
    std::string new_id;

    bool operator==(const RenumberedNote&) const = default;
};

// The state of one story being written. The options and the importer are
// references; the blocks and lists keyed by identity belong to the two
// document models, which must stay alive and unmoved while the writer is used.
struct RedlineWriter {
    const CompareOptions& options;
    PartImporter& importer;
    RedlineSummary summary;
    // w:id of the next revision element, also the number in each move name.
    std::uint64_t next_revision_id = 0;
    // (next footnote number, next endnote number); only the body's writer has it.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> note_numbers;
    std::vector<NotePair> note_pairs;              // note references the word diff found equal
    std::vector<NoteRef> inserted_note_refs;       // revised references written inserted or moved-to
    std::vector<RenumberedNote> renumbered_notes;  // original references written deleted or moved-from
    MoveNames moved_from;                          // original paragraphs written as moved-from
    MoveNames moved_to;                            // revised paragraphs written as moved-to
    MovePartners move_partners;                    // each moved paragraph's other copy
    AlignmentMemo alignment_memo;
    CommentIdMap comment_ids;
    unsigned story_depth = 0;  // nesting of story calls
    unsigned cell_depth = 0;   // nesting of paired table cells being written
    ChangeStretch stretch;     // of the paragraph being written
    // The objects (object_names) of the pieces of changes of the paragraph
    // being written that showed no text, by listed change: a change whose
    // text stays blank is named by them once the paragraph is written.
    std::vector<std::pair<std::size_t, std::string>> change_object_names;
    // The fields (instruction_name) the changes of that paragraph hold, by
    // listed change.
    std::vector<std::pair<std::size_t, std::string>> change_fields;
    // The stories of text boxes written word by word, read into block
    // lists: kept while the top-level story's alignment memo may refer to
    // them.
    std::deque<BlockList> text_box_stories;
    // The documents' styles, when known: formatting written otherwise that
    // reads the same through them is no change. Null: what is written
    // directly is compared alone.
    const StyleSheet* original_styles = nullptr;
    const StyleSheet* revised_styles = nullptr;
    // The readings of run formatting through those styles made so far, for
    // all stories of one comparison; null: each is made anew.
    EffectiveFormatMemo* effective_formats = nullptr;
    // The properties of the two paragraphs being written (null for none):
    // their styles are what the runs' formatting sits on.
    const XmlElement* original_paragraph_properties = nullptr;
    const XmlElement* revised_paragraph_properties = nullptr;
    // The table styles of the two tables being written (none outside a
    // table or for a table without one).
    std::optional<std::string_view> original_table_style;
    std::optional<std::string_view> revised_table_style;
    // Tables being written whose style formats rows or cells on their own,
    // which the style chain read here does not take in: inside one,
    // formatting is compared as written.
    unsigned conditional_tables = 0;
};

RedlineWriter new_redline_writer(const CompareOptions& options, PartImporter& importer,
                                 std::uint64_t first_revision_id);

// The writer with its comment id map replaced.
RedlineWriter with_comment_ids(RedlineWriter writer, CommentIdMap comment_ids);

// The aligners, memoised in the writer.
inline std::vector<AlignStep> align_block_lists(RedlineWriter& writer, std::span<const Block> original,
                                                std::span<const Block> revised) {
    return align_block_lists(writer.alignment_memo, original, revised);
}
inline std::vector<AlignStep> align_item_lists(RedlineWriter& writer, std::span<const Row> original,
                                               std::span<const Row> revised) {
    return align_item_lists(writer.alignment_memo, original, revised);
}
inline void pair_blocks(RedlineWriter& writer, std::span<const Block> original, std::span<const Block> revised,
                        UnpairedBlocks& unpaired_original, UnpairedBlocks& unpaired_revised) {
    pair_blocks(writer.alignment_memo, original, revised, unpaired_original, unpaired_revised);
}

}  // namespace vantorel
