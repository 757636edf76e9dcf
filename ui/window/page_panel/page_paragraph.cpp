/*
 * Turns one page's piece of a paragraph into a padded column box holding a single text box. The
 * piece is first cut out of the paragraph's styled text and its label settled, then the styled
 * spans are translated into drawable runs with tables of styles and pictures that the runs point
 * into by index. Alongside the runs goes a list with one source offset per drawn character, which
 * is mapped back through the text shifts to the positions that selection reports. Label and text
 * share one style table, and byte offsets must move along with every byte added or removed in
 * front of the text.
 */
#include "ui/window/page_panel/page_paragraph.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "document/line_layout/changed_space.h"
#include "document/line_layout/characters.h"
#include "document/line_layout/font_choice.h"
#include "office/styles/symbol_fonts.h"
#include "support/base/utf8.h"
#include "ui/kit/toolkit/window_text.h"
#include "ui/window/panel/paragraph_text.h"

namespace vantorel {

namespace {

// Stands in the text where a picture belongs; the picture itself is found by its position.
constexpr char32_t kObjectReplacement = 0xFFFC;
constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kBulletPrefix = "\u2022\u00A0";
constexpr double kCurrentChangeAlpha = 0.18;
constexpr std::uint16_t kSmallestFontSize = 2;  // half-points: a paragraph's size is one point at least
// A picture side past this (about 700 inches) is not drawn: its size is
// nonsense, and fitting it to the line would only hide that.
constexpr std::int64_t kLargestPictureTwips = 1'000'000;
// An inch is 914,400 EMU and 1,440 twips, hence 635 EMU to the twip.
constexpr std::int64_t kEmuPerTwip = 635;

// `top` laid over `under`; `top` itself when it is opaque.
kit::Rgba laid_over(kit::Rgba top, kit::Rgba under) {
    if (top.alpha == 255) return top;
    // Adding 127 rounds the division to the nearest value. With alpha 128, 200 over 100 gives
    // (25600 + 12700 + 127) / 255 = 150. The largest sum, 255 * 255 + 127, still divides to 255,
    // so the result fits a byte.
    const auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * top.alpha + b * (255 - top.alpha) + 127) / 255);
    };
    // The result is opaque whatever alpha `under` has, since that alpha is not read.
    return kit::Rgba{mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue), 255};
}

// Builds the style in layers on the context's base style, and a later assignment replaces an
// earlier one. The order of the statements is therefore the order of precedence.
PageRunStyle run_style(const StyledSpan& span, const PageContext& context, const PanelPalette& palette) {
    PageRunStyle style = context.base_style;
    const RunStyle& rs = span.style;
    // Without a document setup no font can be looked up, and the base style's family stays.
    if (context.setup) {
        FontChoice choice = font_for_family(*context.setup, rs.font);
        style.font.family = std::move(choice.family);
        style.font.fallbacks = std::move(choice.fallbacks);
    }
    style.font.weight = rs.bold ? 700 : 400;
    style.font.italic = rs.italic;
    style.colour = rs.colour ? opaque_rgb(*rs.colour) : context.ink;
    // A highlight goes before shading; a highlight name with no known colour falls through to the
    // shading.
    if (const std::optional<std::uint32_t> named = rs.highlight ? highlight_colour_rgb(*rs.highlight) : std::nullopt)
        style.background = opaque_rgb(*named);
    else if (rs.shading)
        style.background = opaque_rgb(*rs.shading);
    // The run's own underline and strike are drawn only on unchanged text. On changed text they
    // are cleared, so that a line there always tells of the change: underlined for inserted or
    // moved here, struck through for the other marks.
    if (span.change == RevisionMark::None) {
        if (rs.underline && *rs.underline != "none") style.underline = PageLineStyle{};
        if (rs.strike || rs.double_strike) style.strikethrough = PageLineStyle{};
    } else {
        const kit::Rgba colour = change_kind_colour(palette, span.change);
        const bool underline = span.change == RevisionMark::Inserted || span.change == RevisionMark::MovedTo;
        style.underline.reset();
        style.strikethrough.reset();
        (underline ? style.underline : style.strikethrough) = PageLineStyle{1, colour};
        // The change's colour is laid over the colour the run already has, so the text colour must
        // be set before this point.
        style.colour = laid_over(colour, style.colour);
    }
    // The three backgrounds go from weakest to strongest: formatting change, current change, then
    // an explicit overlay, each hiding the one before and any highlight or shading.
    if (span.formatting_changed) style.background = palette.formatting_light;
    if (span.overlay_flag) style.background = with_alpha(palette.primary, kCurrentChangeAlpha);
    if (span.overlay) style.background = rgba_colour(*span.overlay);
    return style;
}

// A picture's side in pixels, or none when the size cannot be drawn.
std::optional<float> picture_side(std::int64_t emu, float zoom) {
    // Whole-number division: a side under 635 EMU becomes 0 twips and is refused like a negative
    // one.
    const std::int64_t twips = emu / kEmuPerTwip;
    if (twips <= 0 || twips > kLargestPictureTwips) return std::nullopt;
    // 1,440 twips make 96 px at zoom 1.
    return static_cast<float>(twips) / 15.0f * zoom;
}

// Removes one byte, so the text must begin with a one-byte character such as a line feed. The
// first span shrinks with it and goes when nothing is left of it, which keeps the span lengths
// adding up to the text's size.
void drop_front_byte(StyledPiece& piece) {
    piece.text.erase(0, 1);
    if (!piece.spans.empty() && --piece.spans.front().length == 0) piece.spans.erase(piece.spans.begin());
}

// The same at the other end; the text must not be empty.
void drop_back_byte(StyledPiece& piece) {
    piece.text.pop_back();
    if (!piece.spans.empty() && --piece.spans.back().length == 0) piece.spans.pop_back();
}

// An empty text shows one no-break space in the mark's style, so that it
// keeps the mark's line height.
void fill_empty(StyledPiece& piece, const RunStyle& mark_style) {
    if (!piece.text.empty()) return;
    piece.text = kNoBreakSpace;
    StyledSpan span;
    span.style = mark_style;
    span.length = piece.text.size();
    piece.spans = {span};
}

// A text that is nothing but a line feed keeps it, so this step never empties the piece.
void drop_closing_line_feed(StyledPiece& piece) {
    if (piece.text.size() > 1 && piece.text.back() == '\n') drop_back_byte(piece);
}

StyledPiece single_span(std::string text, const RunStyle& style) {
    StyledSpan span;
    span.style = style;
    span.length = text.size();
    return StyledPiece{std::move(text), {span}};
}

}  // namespace

// Walks text and spans together, each span taking the next `length` bytes. Styles and images are
// appended to the caller's tables, so several calls can share one table and their indexes stay
// valid. `shown_offsets` gets one entry per character drawn, as an offset into `text`; `origin`
// turns such an offset into a position in the whole paragraph for the picture lookup.
std::vector<PageRun> build_page_runs(std::string_view text, const std::vector<StyledSpan>& spans, float base_size,
                                     const std::vector<TextPicture>& pictures, std::ptrdiff_t origin,
                                     std::vector<PageRunStyle>& styles, std::vector<PageImage>& images,
                                     std::vector<std::size_t>& shown_offsets, const PageContext& context,
                                     const PanelPalette& palette) {
    std::vector<PageRun> runs;
    const float zoom = context.zoom;
    // The iterator over these ranges only moves forward with the text, so they have to come in
    // ascending order.
    const std::vector<std::pair<std::size_t, std::size_t>> marks = changed_space_ranges(text, spans);
    auto mark = marks.begin();
    std::size_t start = 0;
    for (const StyledSpan& span : spans) {
        if (span.length == 0) continue;
        if (start >= text.size()) break;
        // Spans reaching past the text are cut at its end.
        const std::size_t end = std::min(start + span.length, text.size());
        // Runs hold their style as a 16-bit index, so building stops when the table is full.
        if (styles.size() >= std::numeric_limits<std::uint16_t>::max()) break;
        const auto style = static_cast<std::uint16_t>(styles.size());
        styles.push_back(run_style(span, context, palette));
        // Half-points to pixels: 24 half-points are 12 pt, which gives 16 px at zoom 1. A span
        // without a size takes the paragraph's.
        const float size = span.style.size > 0 ? static_cast<float>(span.style.size) * 2.0f / 3.0f * zoom : base_size;

        for (std::size_t pos = start; pos < end;) {
            while (mark != marks.end() && mark->first < pos) ++mark;
            if (mark != marks.end() && mark->first == pos) {
                // The mark at the white space's width, then the white space at none.
                const std::string_view blanks = text.substr(mark->first, mark->second - mark->first);
                // Pushed twice: first as a copy with the replacement character and the width, then
                // changed to hold the blanks themselves at width 0.
                PageRun drawn;
                drawn.text = "\uFFFC";
                drawn.kind = PageRunKind::ChangedSpace;
                drawn.image_width =
                    std::max(kit::shape_piece(styles[style].font, size, blanks).width, kChangedSpaceMinimum * size);
                drawn.style = style;
                drawn.size = size;
                runs.push_back(drawn);
                // The mark needs an entry of its own besides those of the blanks: two spaces at
                // offset 5 give 5, 5, 6.
                shown_offsets.push_back(pos);
                drawn.text = std::string(blanks);
                drawn.image_width = 0;
                runs.push_back(std::move(drawn));
                for (std::size_t k = pos; k < mark->second; k += utf8_next(text, k).length) shown_offsets.push_back(k);
                pos = mark->second;
                ++mark;
                continue;
            }
            const auto [c, length] = utf8_next(text, pos);
            const std::size_t offset = pos;
            pos += length;
            // When no drawable picture is found for it, the character goes on below and is drawn
            // as text.
            if (c == kObjectReplacement) {
                // Signed, because `origin` is negative when a prefix stands before text at the
                // paragraph's start.
                const std::ptrdiff_t at = origin + static_cast<std::ptrdiff_t>(offset);
                const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const TextPicture& picture) {
                    return static_cast<std::ptrdiff_t>(picture.position) == at;
                });
                const std::optional<float> width =
                    found != pictures.end() ? picture_side(found->picture.width, zoom) : std::nullopt;
                const std::optional<float> height =
                    found != pictures.end() ? picture_side(found->picture.height, zoom) : std::nullopt;
                // Both sides, the format and the data must be there, and the 16-bit image index
                // must still have room.
                if (width && height && found->picture.format && found->picture.data &&
                    images.size() < std::numeric_limits<std::uint16_t>::max()) {
                    PageRun run;
                    run.text = "\uFFFC";
                    run.kind = PageRunKind::Image;
                    run.image_width = *width;
                    run.image_height = *height;
                    run.image = static_cast<std::uint16_t>(images.size());
                    run.style = style;
                    run.size = size;
                    images.push_back(PageImage{found->picture.data, found->picture.format, found->picture.crop.left,
                                               found->picture.crop.top, found->picture.crop.right,
                                               found->picture.crop.bottom});
                    runs.push_back(std::move(run));
                    shown_offsets.push_back(offset);
                    continue;
                }
            }
            std::string shown;
            const DrawFactors factors =
                apply_caps_and_vertical_align(shown, symbol_font_character(span.style.font, c), span.style);
            const float shown_size = factors.size * size;
            const float shift = factors.shift * size;
            // Every character shown for this one gets the same source offset, so a character drawn
            // as several still selects as one place.
            for (std::size_t k = 0; k < shown.size(); k += utf8_next(shown, k).length) shown_offsets.push_back(offset);
            // Joined only to a text run of equal style, size and shift; a run of a picture or
            // changed space is never extended.
            if (!runs.empty() && runs.back().kind == PageRunKind::Text && runs.back().style == style &&
                runs.back().size == shown_size && runs.back().shift == shift) {
                runs.back().text += shown;
            } else {
                PageRun run;
                run.text = std::move(shown);
                run.style = style;
                run.size = shown_size;
                run.shift = shift;
                runs.push_back(std::move(run));
            }
        }
        start = end;
    }
    return runs;
}

PageTabs page_tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging, float zoom,
                        float indent_left) {
    return paragraph_tab_stops(tabs, default_tab, hanging, indent_left,
                               [zoom](std::int32_t twips) { return page_px(twips, zoom); });
}

// Takes a byte offset in the drawn text back to the paragraph's own text, undoing the prefix and
// then each shift before it. The shifts must be in ascending order of offset. With one shift at 10
// that adds 2, offsets 10 to 12 give 10, and 13 gives 11.
std::size_t map_display_offsets(std::size_t shown, std::size_t prefix, std::size_t base,
                                const std::vector<TextShift>& shifts) {
    // Offsets inside the prefix belong to no text and map to the piece's beginning.
    const auto b = static_cast<std::ptrdiff_t>((shown > prefix ? shown - prefix : 0) + base);
    std::ptrdiff_t sum = 0;
    for (const TextShift& shift : shifts) {
        // Where the shift begins in the display text, after the changes of the earlier shifts.
        const std::ptrdiff_t start = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(shift.offset) + sum, 0);
        if (b <= start) return static_cast<std::size_t>(std::max<std::ptrdiff_t>(b - sum, 0));
        const std::ptrdiff_t length =
            std::max<std::ptrdiff_t>(shift.change >= 0 ? shift.change + 1 : shift.change + 7, 0);
        // Anything inside the substituted text maps to its beginning, as there is no finer place
        // in the own text.
        if (b < start + length) return shift.offset;
        sum += shift.change;
    }
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(b - sum, 0));
}

// Offsets in `piece` count bytes of `styled.text`. The label is settled before the runs are built,
// since it can change the text, its `base` and its `prefix`, on which picture lookup and selection
// rest.
PageBox render_page_paragraph(const DisplayParagraph& paragraph, const StyledText& styled, const PagePiece& piece,
                              const PageContext& context, const PanelPalette& palette,
                              const PageSelectionCallback& selection) {
    const ParagraphFormat& format = paragraph.format;
    const float zoom = context.zoom;
    const float base_size =
        2.0f * static_cast<float>(std::max(dominant_font_size(paragraph), kSmallestFontSize)) / 3.0f * zoom;
    // Positive for a hanging paragraph, whose first-line indent is negative.
    const float hang = page_px(-format.first_line, zoom);
    const bool hanging = format.first_line < 0;

    PageBox box = PageBox::column();
    if (piece.starts_paragraph && !piece.drop_space_before)
        box.pad_top =
            (format.before_autospacing ? kAutoParagraphSpacing : page_px(std::max(format.space_before, 0), 1)) * zoom;
    // Whether the piece ends the paragraph is not looked at here; the caller's flag alone holds
    // the space back.
    if (!piece.drop_space_after)
        box.pad_bottom =
            (format.after_autospacing ? kAutoParagraphSpacing : page_px(std::max(format.space_after, 0), 1)) * zoom;
    // A right-to-left paragraph's left indent is Word's start indent, at the right.
    box.pad_left = page_px(format.bidi ? format.indent_right : format.indent_left, zoom);
    box.pad_right = page_px(format.bidi ? format.indent_left : format.indent_right, zoom);

    // The piece's text, without the line feeds that cut it from its neighbours.
    StyledPiece text = runs_in_range(styled, piece.start, piece.end);
    // Where the piece's text begins in `styled.text`; it must follow each cut at the front.
    std::size_t base = std::min(piece.start, styled.text.size());
    // At the paragraph's start a leading line feed is the text's own and stays.
    if (piece.start > 0 && !text.text.empty() && text.text.front() == '\n') {
        drop_front_byte(text);
        base += 1;
    }
    drop_closing_line_feed(text);
    fill_empty(text, paragraph.mark_style);

    // The label: drawn apart in the hang, or put in front of the text.
    std::size_t prefix = 0;
    std::optional<StyledPiece> label;
    // Pieces continued on a later page carry no label.
    if (piece.starts_paragraph) {
        if (const std::optional<ListLabel>& list = paragraph.list_label) {
            if (hanging && list->suffix == LevelSuffix::Tab) {
                label = single_span(list->text, list->style);
            } else {
                std::string front = list->text;
                if (list->suffix == LevelSuffix::Tab) front += "\t";
                if (list->suffix == LevelSuffix::Space) front += " ";
                prepend_run_text(text.text, text.spans, front, list->style);
                // Counted in bytes, as the offsets are.
                prefix = front.size();
            }
        } else if (paragraph.has_numbering) {
            prepend_run_text(text.text, text.spans, kBulletPrefix, paragraph.mark_style);
            prefix = kBulletPrefix.size();
        } else if (hanging && styled.first_tab && styled.first_tab->first > 0 &&
                   styled.first_tab->second <= std::min(piece.end, styled.text.size())) {
            // A typed label: a short text before the first tab that fits the hang.
            const auto [tab, after] = *styled.first_tab;
            // For "a)", a tab and then text, the tab is at 2 and the text goes on at 3; "a)"
            // becomes the label if it fits.
            StyledPiece before = runs_in_range(styled, 0, tab);
            if (short_text_fits(before.text, base_size, hang)) {
                label = std::move(before);
                // Cut anew from behind the tab, so the closing line feed and the empty case have
                // to be dealt with again, and `base` moved.
                text = runs_in_range(styled, after, piece.end);
                drop_closing_line_feed(text);
                fill_empty(text, paragraph.mark_style);
                base = after;
            }
        }
    }

    auto input = std::make_shared<PageTextInput>();
    std::vector<std::size_t> shown;
    // The bullet prefix is 5 bytes long, so at base 0 the origin is -5 and the first byte of real
    // text, at offset 5, comes to position 0.
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(base) - static_cast<std::ptrdiff_t>(prefix);
    input->runs = build_page_runs(text.text, text.spans, base_size, styled.pictures, origin, input->styles,
                                  input->images, shown, context, palette);
    if (label) {
        // The label's offsets are dropped, so its characters have no selection positions; with no
        // pictures passed in, its image list stays empty.
        std::vector<std::size_t> discarded;
        std::vector<PageImage> no_images;
        input->label_runs = build_page_runs(label->text, label->spans, base_size, {}, 0, input->styles, no_images,
                                            discarded, context, palette);
    }
    const float indent_left = page_px(format.indent_left, zoom);
    input->tabs = page_tab_stops(format.tab_stops, context.setup ? context.setup->default_tab_stop : 0, hanging, zoom,
                                 indent_left);
    if (selection) {
        // What the display text adds at its end (the mark's "¶", the no-break
        // space of an empty paragraph) selects up to the text's end.
        std::size_t own_length = 0;
        for (const DisplayRun& run : paragraph.runs) own_length += run.text.size();
        const auto own = [&](std::size_t position) { return std::min(position, own_length); };
        PageTextSelection positions;
        positions.positions.reserve(shown.size() + 1);
        for (const std::size_t offset : shown)
            positions.positions.push_back(own(map_display_offsets(offset, prefix, base, styled.shifts)));
        // One position more than there are characters, for the end of the text. `piece.end`
        // already counts in the whole styled text, hence no prefix or base.
        positions.positions.push_back(
            own(map_display_offsets(std::min(styled.text.size(), piece.end), 0, 0, styled.shifts)));
        positions.callback = selection;
        input->selection = std::move(positions);
    }
    input->hanging = hanging;
    input->hang = hang;
    input->line_rule = format.line_rule;
    // Under the Auto rule the value is passed on as it stands, unscaled; under the others it is a
    // length in pixels.
    input->line_value =
        format.line_rule != LineRule::Auto ? page_px(format.line, zoom) : static_cast<float>(format.line);
    // The height of a line follows the face drawn, as in the report.
    const std::string family = dominant_font(paragraph);
    input->line_factor = line_height_factor(context.setup ? font_for_family(*context.setup, family).family : family);
    // A negative indent is already given as the hang, so only a positive one counts here.
    input->first_line_indent = page_px(std::max(format.first_line, 0), zoom);
    input->left_room = indent_left;
    input->base_size = base_size;
    input->alignment = format.alignment;
    input->right_to_left = format.bidi;

    PageBox text_box;
    text_box.kind = PageBox::Kind::Text;
    text_box.text = std::make_shared<PageText>(std::move(input));
    box.children.push_back(std::move(text_box));
    return box;
}

}  // namespace vantorel
