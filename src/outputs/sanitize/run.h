#pragma once
// The state of one sanitizing run, which every step reads and adds to.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "outputs/sanitize/sanitize.h"
#include "outputs/sanitize/stories.h"

namespace vantorel {

// The state of one run, dropped at its end.
struct SanitizeRun {
    const SanitizeOptions& options;
    Package package;  // the working copy
    SanitizeReport report{};
    std::set<std::string> replaced_authors{};
    std::uint64_t hidden_runs = 0;
    std::set<std::string> flagged_targets{};
    std::string initials{};
    bool custom_xml_removed = false;
    bool custom_xml_present = false;  // the input had custom XML parts
    // Image parts with bytes past their last picture that were not examined.
    std::vector<std::pair<std::string, std::size_t>> unexamined_images{};  // name, byte count
    bool signature_removed = false;
    std::vector<std::string> printer_settings{};      // the removed parts
    std::vector<std::string> picture_warnings{};      // pictures whose metadata stays
    std::vector<std::string> field_warnings{};        // fields that show removed properties
    std::uint64_t permissions_removed = 0;            // editing permissions that named a user
    std::uint64_t add_in_settings_removed = 0;        // web extension parts whose settings went
    std::vector<std::string> thumbnails{};            // the removed parts
    std::vector<std::string> labels{};                // the removed sensitivity-label parts
    std::vector<std::string> unreferenced{};          // the removed parts no relationship reached
    std::vector<std::string> comment_warnings{};      // parts whose XML comments went, or could not
    std::vector<std::string> binding_warnings{};      // content controls that show removed data
    std::set<std::string> shown_properties{};         // removed properties whose value a control or field shows
    std::set<std::string> shown_custom_properties{};  // the same of custom properties, lower-cased
    std::vector<std::string> description_warnings{};  // picture descriptions and titles kept
    std::uint64_t vml_removed = 0;                    // VML titles and stored drawing copies
    std::uint64_t drawing_names_replaced = 0;         // drawings' own names that were not Word's kind
    bool mail_merge = false;                          // a settings part has mail-merge settings
    std::string part_name{};                          // the part being passed over
    // Old id to new, by kind: paragraph, text, durable (comments and
    // lists) and drawing ids; shared by all parts so that references across
    // them still meet.
    std::map<std::string, std::string> paragraph_ids{}, text_ids{}, durable_ids{}, drawing_ids{};
    std::uint64_t ids_renumbered = 0;  // id attributes whose value changed
    // Found before the part pass: fonts that runs and the theme use, styles
    // that hide their text, and the new names of bookmarks, building
    // blocks and styles that no field or link uses.
    std::set<std::string> used_fonts{}, known_styles{}, kept_bookmarks{};
    std::map<std::string, bool> style_vanish{};  // the styles whose chain writes the switch: on or off
    std::string default_paragraph_style{};
    bool defaults_hidden = false;  // the document's default run properties hide text
    std::map<std::string, std::string> bookmark_names{}, block_names{}, style_ids{}, style_names{};
    std::vector<std::pair<std::string, std::uint64_t>> names_cleaned{};  // kind, count; in the order first met
    std::uint64_t help_texts_removed = 0;                                // link tooltips, form-field help
    std::uint64_t picture_sources_removed = 0;                           // VML o:href paths
    std::uint64_t customer_data_removed = 0;                             // customer data items
    std::vector<std::pair<std::string, std::string>> renamed_media{};    // old part name, new
    std::vector<std::string> hidden_text_warnings{}, link_warnings{}, place_warnings{};
    // What was removed from each part because no reader shows it, by part
    // (tell_removed), and what the sanitizer does not know and keeps.
    std::vector<std::pair<std::string, std::vector<std::string>>> removals{};
    std::vector<std::string> unknown_warnings{};
    std::map<std::string, std::string> move_names{};  // old, new
    // Found by the survey: the kinds of the document's fields ("TOC-TC" for
    // a contents table that gathers TC entries), the words of the fields
    // that read bookmarks and values (lower-cased), and the building
    // blocks of the glossary.
    std::set<std::string> field_kinds{}, field_references{}, glossary_blocks{};
    StorySurvey stories{};
    bool page_coloured = false;  // the document's pages have a background colour of their own
};

}  // namespace vantorel
