/*
 * Turns a change into a text key by feeding its story number, revision marks and run texts into
 * one running hash. Paragraphs and rows share the same paragraph step, and the overload for a
 * BlockChange picks between them. The order of the bytes fed is part of the key, so reordering the
 * steps changes the fingerprints and stored ones no longer match.
 */
#include "records/review/fingerprint.h"

#include <fmt/format.h>

namespace vantorel {

namespace {

std::uint8_t mark_byte(RevisionMark mark) { return static_cast<std::uint8_t>(mark); }

// The mark and runs of a paragraph, closed by 0xFF.
void add_paragraph(Fnv1a64& h, const DisplayParagraph& p) {
    h.add_byte(mark_byte(p.mark));
    h.add_byte(p.properties_changed ? 1 : 0);
    for (const DisplayRun& run : p.runs) {
        h.add_byte(mark_byte(run.mark));
        h.add_byte(run.formatting_changed ? 1 : 0);
        h.add(run.text);
    }
    h.add_byte(0xFF);
}

// Eight bytes, lowest first, whatever the width of std::size_t: story 258 is fed as 2, 1 and six
// zeros.
void add_story(Fnv1a64& h, std::size_t story) {
    std::uint64_t s = story;
    for (int i = 0; i < 8; ++i) h.add_byte(static_cast<std::uint8_t>(s >> (8 * i)));
}

}  // namespace

std::string change_fingerprint(std::size_t story, const DisplayParagraph& paragraph, std::optional<std::size_t> part) {
    Fnv1a64 h;
    add_story(h, story);
    h.add_byte(0x70);
    add_paragraph(h, paragraph);
    std::string out = hash_hex(h.hash);
    // The hash covers the whole paragraph, so its parts share it and only the suffix tells them
    // apart: part 0 ends in .1.
    if (part) out += fmt::format(".{}", *part + 1);
    return out;
}

std::string change_fingerprint(std::size_t story, const DisplayRow& row) {
    Fnv1a64 h;
    add_story(h, story);
    h.add_byte(0x72);
    h.add_byte(mark_byte(row.mark));
    std::vector<const DisplayParagraph*> paragraphs;
    for (const DisplayCell& cell : row.cells) {
        h.add_byte(0x63);
        h.add_byte(mark_byte(cell.mark));
        // paragraph_blocks appends, so without this a cell's paragraphs would be hashed again with
        // the next cell.
        paragraphs.clear();
        paragraph_blocks(cell.blocks, paragraphs);
        for (const DisplayParagraph* p : paragraphs) add_paragraph(h, *p);
    }
    return hash_hex(h.hash);
}

std::string change_fingerprint(const BlockChange& change) {
    if (const DisplayRow* row = change.target.row()) return change_fingerprint(change.story, *row);
    const DisplayParagraph* paragraph = change.target.paragraph();
    // The empty string still takes its place in change_fingerprints, which keeps that list aligned
    // with the change indices.
    if (!paragraph) return {};
    std::optional<std::size_t> part;
    if (change.part) part = change.part->index;
    return change_fingerprint(change.story, *paragraph, part);
}

std::vector<std::string> change_fingerprints(const DisplayDocument& preview) {
    std::vector<std::string> out;
    for (const BlockChange& change : changed_blocks(preview.stories)) out.push_back(change_fingerprint(change));
    return out;
}

}  // namespace vantorel
