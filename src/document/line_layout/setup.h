#pragma once
// What drawing a document's pages needs to know beforehand: the installed
// family that draws each of its font families, and its sections with the
// page each begins on.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/section_layouts.h"
#include "document/line_layout/font_choice.h"

namespace vantorel {

// The family a document's pages are drawn in where its own font and every
// substitute of it are missing: the report's built-in face.
inline constexpr std::string_view kDefaultDocumentFamily = "Carlito";

struct DocumentSetup {
    std::vector<SectionLayout> sections;             // never empty
    std::vector<std::uint32_t> section_first_pages;  // one per section
    // (document family, family drawn) wherever they differ ignoring ASCII case.
    std::vector<std::pair<std::string, std::string>> substitutions;
    std::string default_font;
    std::map<std::string, FontChoice> font_choices;  // names compare byte for byte
    std::uint32_t page_count = 1;                    // at least 1
    std::int32_t default_tab_stop = 0;               // twips
    bool rendered_page_breaks = false;               // the body holds a w:lastRenderedPageBreak
    bool own_pages = false;                          // the pages are this program's own layout's
    bool word_pages = false;                         // the pages are those Word recorded (word_pages_known)
    bool even_and_odd_headers = false;
    bool paragraph_spaces_added = false;  // the document's, as DisplayDocument has it
    bool no_leading = false;              // the document's, as DisplayDocument has it

    bool operator==(const DocumentSetup&) const = default;
};

// `installed_families` sorted and without duplicates, as the font database gives them.
DocumentSetup document_setup(const DisplayDocument& document, const std::vector<std::string>& installed_families,
                             std::string_view default_family, bool even_and_odd_headers);

// Whether the body story (the first story of kind Body) holds a rendered page
// break, so that the page numbers of its paragraphs are Word's own.
bool has_rendered_page_breaks(const DisplayDocument& document);

// Whether the pages Word's rendered breaks give the body can be printed:
// the document records such breaks, and they give it as many pages as the
// count it gives for itself (docProps/app.xml), when it gives one. Breaks
// that give more or fewer would put changes on pages that do not exist or
// on the wrong ones. Where they cannot, the report's own layout gives the
// pages, to the report's list of changes and to the window's pages alike.
bool word_pages_known(const DisplayDocument& document);

// The choice made for exactly that name, or the default family without fallbacks.
FontChoice font_for_family(const DocumentSetup& setup, std::string_view family);

}  // namespace vantorel
