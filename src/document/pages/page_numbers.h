#pragma once
// The document's own page numbering of text: where pages begin inside a
// paragraph (its page breaks and the breaks Word rendered when it last laid
// the document out), and on which page a change stands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/section_layouts.h"
#include "document/view/changes.h"

namespace vantorel {

// (byte offset into the paragraph's text, page number).
using PageStart = std::pair<std::size_t, std::uint32_t>;

// The pages that begin inside the paragraph, in text order.
std::vector<PageStart> paragraph_page_starts(const DisplayParagraph& paragraph);

// The page of the paragraph's first changed text; 0 when it cannot be told.
std::uint32_t first_change_page(const DisplayParagraph& paragraph);

// The page of a row change: the first changed cell paragraph with a known
// page, else the first known page of its paragraphs.
std::optional<std::uint32_t> change_page(const DisplayRow& row);
// The page of a paragraph change (pass the excerpt for one of several parts).
std::optional<std::uint32_t> change_page(const DisplayParagraph& paragraph);
// Either of the above, as the change's target says (its excerpt when it has one).
std::optional<std::uint32_t> change_page(const BlockChange& change);

// The page on which the byte at `offset` of the paragraph's text stands, by
// its page starts; 0 when the paragraph's page is not known.
std::uint32_t page_at(const DisplayParagraph& paragraph, std::size_t offset);

// A footnote or endnote, by its w:id.
struct NoteKey {
    std::string id;
    bool endnote = false;

    bool operator==(const NoteKey&) const = default;
};

// The note a change of a footnotes or endnotes story belongs to; none for a
// change of any other story.
std::optional<NoteKey> change_note(const std::vector<Story>& stories, const BlockChange& change);

// Whether the reference is one to the note.
bool refers_to(const NoteReference& reference, const NoteKey& note);

// The page of the note's first reference in the body (the first story of
// kind Body), by the page starts of its paragraph; none when the body holds
// no reference to it or the page is not known.
std::optional<std::uint32_t> note_reference_page(const std::vector<Story>& stories, const NoteKey& note);

// Which header or footer serves a page: the first-page one on the first page
// of a section with a title page; else the even one on an even page of a
// document with even and odd headers; else the default one.
HeaderFooterType header_footer_kind(const SectionLayout& section, bool starts_section, bool even_and_odd_headers,
                                    std::uint32_t page);

// The story index of the section's first header (or footer) of that kind;
// none when it has none (no other kind stands in for it).
std::optional<std::size_t> header_footer_reference(const SectionLayout& section, HeaderFooterType kind, bool footer);

// The first page of a section, of pages [first, end), that the header or
// footer story `story` serves; none when it serves none of them.
std::optional<std::uint32_t> first_page_serving(std::size_t story, const SectionLayout& section, std::uint32_t first,
                                                std::uint32_t end, bool even_and_odd_headers);

// Word's first page that shows the header or footer story `story`, by the
// pages its body paragraphs were last laid out on: the first page of the
// first section it serves; none when it serves no page (an even header of a
// section of one page, a story no section names).
std::optional<std::uint32_t> header_footer_page(const DisplayDocument& document, std::size_t story);

}  // namespace vantorel
