/*
 * Gathers what is attached to a row (changes with their annotations, and text comments) and turns
 * it into the card models drawn with it. row_change_entries picks the row's changes out of the
 * view; row_marks then reduces them to the row's marker and dimming, while render_row_cards builds
 * the lines and comment cards. split_beside_chips can afterwards divide a finished model into
 * short chips that stand beside the row and the cards that remain. Clicks come back through
 * click_row_cards to the callbacks held in RowCards. A change is identified by its index in the
 * view throughout, since the lists built here may leave changes out.
 */
#include "ui/window/panel/row_cards.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "document/view/row_text.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// The text comments' accent when no tag gives one: hsl(45°, 100%, 43.9%).
constexpr kit::Rgba kCommentAmber{0xE0, 0xA8, 0x00, 255};

// A tag without a colour stays without one, and the choice is left to render_tag_chip.
std::optional<kit::Rgba> tag_rgba(const std::optional<TagColour>& colour, bool dark) {
    if (!colour) return std::nullopt;
    return tag_colour_rgba(*colour, dark);
}

std::vector<TagChip> tag_chips(const std::vector<TagWithColour>& tags, const PanelPalette& palette) {
    std::vector<TagChip> chips;
    chips.reserve(tags.size());
    for (const auto& [name, colour] : tags)
        chips.push_back(render_tag_chip(name, tag_rgba(colour, palette.dark), palette));
    return chips;
}

// An entry shows a line unless it carries nothing at all.
// The decision, the untracked and the reviewed marks alone make no line:
// the row marker shows the first two, the change card the third.
bool has_line(const RowChangeEntry& entry) {
    const CardAnnotations& a = entry.annotations;
    return entry.change_text || a.group || !a.tags.empty() || !is_blank_text(a.note);
}

// The excerpt in curly quotes, its pieces in the page's change colours and
// lines.
std::vector<HeaderPiece> header_excerpt(const std::vector<ShownPiece>& pieces, const PanelPalette& palette) {
    std::vector<HeaderPiece> excerpt;
    // No words to quote: the change's number stands alone.
    if (pieces.empty()) return excerpt;
    // Two more than the pieces, for the opening and closing quotes.
    excerpt.reserve(pieces.size() + 2);
    excerpt.push_back({"\u201C", palette.muted_text});
    for (const ShownPiece& piece : pieces) {
        HeaderPiece shown{piece.text, palette.muted_text};
        switch (piece.mark) {
        case RevisionMark::None: break;
        case RevisionMark::Inserted: shown = {piece.text, palette.inserted, true, false}; break;
        case RevisionMark::Deleted: shown = {piece.text, palette.deleted, false, true}; break;
        case RevisionMark::MovedFrom: shown = {piece.text, palette.moved, false, true}; break;
        case RevisionMark::MovedTo: shown = {piece.text, palette.moved, true, false}; break;
        }
        excerpt.push_back(std::move(shown));
    }
    excerpt.push_back({"\u201D", palette.muted_text});
    return excerpt;
}

TagChip boxed_label(std::string label, kit::Rgba border, kit::Rgba text) {
    return TagChip{std::move(label), border, std::nullopt, text};
}

}  // namespace

// The pieces are joined with nothing between them, so spaces have to be part of the pieces; the
// curly quotes are included.
std::string excerpt_text(const ChangeLineHeader& header) {
    std::string text;
    for (const HeaderPiece& piece : header.excerpt) text += piece.text;
    return text;
}

std::optional<RowCards> row_change_entries(const ComparisonView& view, std::size_t row,
                                           std::span<const CardAnnotations> annotations,
                                           const std::vector<bool>& formatting_only, std::optional<std::size_t> current,
                                           const ChangeClick& on_change_click) {
    // change_rows holds the row of each change and must be sorted. With rows 0, 2, 2, 5 and row 2
    // asked for, first is 1 and end is 3, so changes 1 and 2 belong to the row. A row without
    // changes gives an empty range, and the result is none.
    const auto [lower, upper] = std::equal_range(view.change_rows.begin(), view.change_rows.end(), row);
    const auto first = static_cast<std::size_t>(lower - view.change_rows.begin());
    const auto end = static_cast<std::size_t>(upper - view.change_rows.begin());
    // Counted before formatting-only changes are skipped, so a row with one text change and one
    // formatting change still counts as several, and its remaining entry gets a header.
    const bool several = end - first > 1;
    // Only the change side is filled in here; text comments, highlights and the comment callback
    // are left unset.
    RowCards cards;
    for (std::size_t change = first; change < end; ++change) {
        // A list shorter than the changes counts as false for the rest, so those changes are kept.
        if (change < formatting_only.size() && formatting_only[change]) continue;
        RowChangeEntry entry;
        // Annotations past the list are those of a change nobody annotated.
        if (change < annotations.size()) entry.annotations = annotations[change];
        entry.change_index = change;
        entry.current = current == change;
        // An empty list stands in when no pieces are found, so change_text is set for every change
        // of such a row. has_line and render_change_badges test whether it is set, and the line
        // then shows its number without a quote.
        if (several) entry.change_text = row_paragraph_pieces(view, change).value_or(std::vector<ShownPiece>());
        cards.changes.push_back(std::move(entry));
    }
    if (cards.changes.empty()) return std::nullopt;
    if (several) {
        cards.on_change_click = on_change_click;
        // The current change must lie in this row's range and within change_parts, and may still
        // have no part. In each of those cases the range stays unset and no text is tinted as
        // current.
        if (current && *current >= first && *current < end && *current < view.change_parts.size())
            if (const std::optional<ChangePart>& part = view.change_parts[*current])
                cards.current_change_range = CurrentChangeRange{part->start, part->end, part->includes_mark};
    }
    return cards;
}

// Collects at most three distinct colours in order of appearance, a change's group before its
// tags. A group in teal with tags in pink, teal, brown and slate gives teal, pink and brown.
// Repeats are compared as TagColour values, before the light or dark shade is chosen.
std::vector<kit::Rgba> row_tag_colours(const RowCards& cards, bool dark) {
    constexpr std::size_t kMost = 3;
    std::vector<TagColour> found;
    const auto keep = [&](const std::optional<TagColour>& colour) {
        if (colour && found.size() < kMost && std::find(found.begin(), found.end(), *colour) == found.end())
            found.push_back(*colour);
    };
    for (const RowChangeEntry& entry : cards.changes) {
        if (entry.annotations.filtered_out) continue;
        if (entry.annotations.group) keep(entry.annotations.group->second);
        for (const auto& tag : entry.annotations.tags) keep(tag.second);
    }
    std::vector<kit::Rgba> colours;
    colours.reserve(found.size());
    for (const TagColour colour : found) colours.push_back(tag_colour_rgba(colour, dark));
    return colours;
}

RowMarks row_marks(const ViewRow& row, const RowCards* cards, const PanelPalette& palette) {
    RowMarks marks;
    if (cards) {
        marks.tag_colours = row_tag_colours(*cards, palette.dark);
        // all_of is true for an empty list, so without the first test a row that has text comments
        // but no changes would be dimmed.
        marks.dimmed = !cards->changes.empty() &&
                       std::all_of(cards->changes.begin(), cards->changes.end(),
                                   [](const RowChangeEntry& entry) { return entry.annotations.filtered_out; });
    }
    // Taken from the row itself and not from the cards, so a row without cards still gets its
    // kind. Dimming has to be settled first, as a dimmed row gets none.
    if (!marks.dimmed) marks.kind = block_change_kind(row);
    if (cards && !marks.dimmed) {
        // Each sign is added at most once, in the order declined, accepted, untracked, however
        // many changes call for it. A row with one accepted and one declined change shows both
        // signs. Filtered-out changes are ignored, so in a mixed row the signs speak for the
        // changes that pass the filter.
        const auto any = [&](auto pred) { return std::any_of(cards->changes.begin(), cards->changes.end(), pred); };
        const auto decided = [](ChangeDecision decision) {
            return [decision](const RowChangeEntry& entry) {
                return !entry.annotations.filtered_out && entry.annotations.decision == decision;
            };
        };
        if (any(decided(ChangeDecision::Decline))) marks.signs.push_back(MarkerSign::Kind::Declined);
        if (any(decided(ChangeDecision::Accept))) marks.signs.push_back(MarkerSign::Kind::Accepted);
        if (any([](const RowChangeEntry& entry) {
                return !entry.annotations.filtered_out && entry.annotations.untracked;
            }))
            marks.signs.push_back(MarkerSign::Kind::Untracked);
    }
    return marks;
}

std::string untracked_tooltip() {
    return "The other side made a change here without tracking: their redline does not show it";
}

ChangeLine render_change_badges(const RowChangeEntry& entry, const PanelPalette& palette) {
    constexpr int kSemibold = 600;
    const CardAnnotations& a = entry.annotations;
    ChangeLine line;
    line.change_index = entry.change_index;
    line.colour = palette.muted_text;
    // The index counts from 0 and the label from 1, so change 0 reads "Change 1".
    if (entry.change_text)
        line.header = ChangeLineHeader{fmt::format("Change {}", entry.change_index + 1),
                                       entry.current ? palette.primary : palette.text,
                                       header_excerpt(*entry.change_text, palette)};
    // Without a header of its own the line leaves these to the row marker:
    // coming and going with a decision, they would change its height.
    const bool badges = entry.change_text.has_value();
    if (badges && a.untracked)
        line.untracked = CardBadge{CardElementId{"untracked", std::nullopt},
                                   "icons/triangle-alert.svg",
                                   "Untracked",
                                   palette.warning,
                                   kSemibold,
                                   true,
                                   untracked_tooltip()};
    if (badges && a.reviewed)
        line.reviewed = CardBadge{.icon = "icons/check.svg", .label = "Reviewed", .colour = palette.muted_text};
    if (badges && a.decision) {
        const bool accept = *a.decision == ChangeDecision::Accept;
        line.decision = CardBadge{.icon = accept ? "icons/check.svg" : "icons/close.svg",
                                  .label = accept ? "Accepted" : "Declined",
                                  .colour = palette.text,
                                  .weight = kSemibold};
    }
    // The group, the tags and the note are shown with or without a header, unlike the badges
    // above.
    if (a.group)
        line.group =
            render_tag_chip(fmt::format("Group: {}", a.group->first), tag_rgba(a.group->second, palette.dark), palette);
    line.tags = tag_chips(a.tags, palette);
    // A note of nothing but whitespace leaves line.note unset, and chips_alone depends on that to
    // recognise a line that holds only chips.
    if (std::string note = trim_whitespace(a.note); !note.empty()) line.note = std::move(note);
    return line;
}

std::vector<ChangeLine> change_lines(const RowCards& cards, const PanelPalette& palette) {
    // Dimming marks the filtered-out changes among others; a row of nothing
    // but filtered-out changes is dimmed as a whole by its renderer instead.
    const bool some_pass = std::any_of(cards.changes.begin(), cards.changes.end(),
                                       [](const RowChangeEntry& entry) { return !entry.annotations.filtered_out; });
    std::vector<ChangeLine> lines;
    for (const RowChangeEntry& entry : cards.changes) {
        if (!has_line(entry)) continue;
        ChangeLine line = render_change_badges(entry, palette);
        // A line can be clicked only if it has a header and there is a callback;
        // row_change_entries provides both just for rows with several changes. The id uses the
        // change's index and not the line's place, because entries without a line are skipped
        // above.
        if (entry.change_text && cards.on_change_click) {
            line.id = CardElementId{"part-line", entry.change_index};
            line.clickable = true;
            if (entry.annotations.filtered_out && some_pass) line.opacity = 0.4F;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// True for a line made of a group or tags and nothing else. The lines of a row with several
// changes have headers, so they do not qualify.
bool chips_alone(const ChangeLine& line) {
    return !line.header && !line.untracked && !line.reviewed && !line.decision && !line.note &&
           (line.group || !line.tags.empty());
}

TextCommentCardModel text_comment_card(const TextCommentCard& comment, bool clickable, const PanelPalette& palette) {
    TextCommentCardModel card;
    card.comment = comment.id;
    card.id = CardElementId{"comment-card", comment.id};
    card.clickable = clickable;
    card.opacity = comment.resolved ? 0.6F : 1.0F;
    card.accent = kCommentAmber;
    // The first tag that has a colour sets the accent: tags without a colour, in teal and in pink
    // give teal. Without such a tag the amber stays.
    for (const auto& tag : comment.tags) {
        if (!tag.second) continue;
        card.accent = tag_colour_rgba(*tag.second, palette.dark);
        break;
    }
    // Derived from the accent, so it must follow the loop over the tags. The current comment's
    // alpha becomes 36 of 255, the others' 15.
    card.background = with_alpha(card.accent, comment.current ? 0.14 : 0.06);
    card.icon = "icons/message-square.svg";
    card.title = fmt::format("Comment {}", comment.id);
    card.title_colour = comment.current ? palette.primary : palette.text;
    if (!comment.author.empty()) card.author = comment.author;
    card.date = stamp_date_text(comment.created);
    // A comment with no carried state gets no label, which differs from NotChanged, a state with a
    // label of its own.
    if (comment.carried) {
        switch (*comment.carried) {
        case CarriedState::NotChanged:
            card.carried = boxed_label("Not changed", palette.warning, palette.warning);
            break;
        case CarriedState::Changed:
            card.carried = boxed_label("Text changed", palette.divider, palette.muted_text);
            break;
        case CarriedState::Deleted:
            card.carried = boxed_label("Text deleted", palette.divider, palette.muted_text);
            break;
        }
    }
    if (comment.words_not_found)
        card.words_not_found = boxed_label("Words not found", palette.warning, palette.warning);
    if (comment.resolved)
        card.resolved = CardBadge{.icon = "icons/check.svg", .label = "Resolved", .colour = palette.muted_text};
    card.tags = tag_chips(comment.tags, palette);
    card.header_colour = palette.muted_text;
    // The quote is tested after its whitespace is collapsed and before the curly quotes are added,
    // so an empty one leaves card.quote unset instead of showing a bare pair of quotes.
    if (std::string quote = collapse_whitespace(comment.quote); !quote.empty())
        card.quote = fmt::format("\u201C{}\u201D", quote);
    card.quote_colour = palette.muted_text;
    if (std::string text = trim_whitespace(comment.text); !text.empty()) card.text = std::move(text);
    card.text_colour = palette.text;
    for (const auto& [author, text] : comment.replies)
        card.replies.push_back(CommentReplyLine{fmt::format("{}:", author), text, palette.text, palette.text});
    return card;
}

// Null stands both for a row without cards and for cards that produce nothing to show, such as a
// lone change with no group, tags or note. One null test therefore tells a caller whether there is
// anything to draw.
std::shared_ptr<const RowCardsModel> render_row_cards(const RowCards* cards, const PanelPalette& palette) {
    if (!cards) return nullptr;
    auto model = std::make_shared<RowCardsModel>();
    model->changes = change_lines(*cards, palette);
    // Whether a comment callback is set decides if the cards can be clicked; the callback itself
    // stays in RowCards for click_row_cards.
    for (const TextCommentCard& comment : cards->comments)
        model->comments.push_back(text_comment_card(comment, static_cast<bool>(cards->on_comment_click), palette));
    if (model->changes.empty() && model->comments.empty()) return nullptr;
    return model;
}

// Divides the lines in two without touching the shared model, whose lines are copied. Given one
// line with just two tags and another with a note, chips receives the first, reduced to one chip,
// and rest the second along with the text comments. The result is none if no line qualifies, so
// chips is never empty in a result, while rest is null when nothing remains.
std::optional<BesideChips> split_beside_chips(const std::shared_ptr<const RowCardsModel>& model,
                                              const std::function<bool(const TagChip&)>& fits) {
    if (!model || std::none_of(model->changes.begin(), model->changes.end(), chips_alone)) return std::nullopt;
    auto chips = std::make_shared<RowCardsModel>();
    auto rest = std::make_shared<RowCardsModel>();
    for (const ChangeLine& line : model->changes) {
        if (!chips_alone(line)) {
            rest->changes.push_back(line);
            continue;
        }
        // The copy keeps the line's change index and its other fields. Group and tags are both
        // replaced, since the single chip already counts them all.
        ChangeLine beside = line;
        beside.group.reset();
        beside.tags = {beside_chip(line, fits)};
        chips->changes.push_back(std::move(beside));
    }
    rest->comments = model->comments;
    BesideChips out{std::move(chips), std::move(rest)};
    if (out.rest->changes.empty() && out.rest->comments.empty()) out.rest.reset();
    return out;
}

// Shrinks a line's chips to one: the first, the group if there is one, plus a count of the others.
// "Group: Price" with two tags becomes "Group: Price +2", in the look of the group's chip. A line
// without chips gives a default chip.
TagChip beside_chip(const ChangeLine& line, const std::function<bool(const TagChip&)>& fits) {
    std::vector<const TagChip*> chips;
    if (line.group) chips.push_back(&*line.group);
    for (const TagChip& tag : line.tags) chips.push_back(&tag);
    if (chips.empty()) return TagChip{};
    TagChip chip = *chips.front();
    // Set before fits is called, so that the chip being tested is the one that will be returned.
    chip.small = true;
    const std::string count = chips.size() > 1 ? fmt::format(" +{}", chips.size() - 1) : std::string();
    std::string name = chips.front()->label;
    // Whole characters off the end of the first name until the chip fits.
    chip.label = name + count;
    // Without a test for the width the full name is kept.
    if (!fits) return chip;
    // Each pass removes at least one byte, so the loop ends. It also stops once the name is used
    // up, and the chip is then returned with only the ellipsis and the count, whether or not that
    // fits.
    while (!fits(chip) && !name.empty()) {
        // Steps back from the last byte to the first byte of its character, so the cut never
        // splits one: "né" is three bytes long, cut moves from 2 to 1, and "n" is left.
        std::size_t cut = name.size() - 1;
        while (cut > 0 && is_utf8_continuation(name[cut])) --cut;
        name.resize(cut);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Spaces left at the end are gone by now, so "Group: A" shortens to "Group:…" with no gap
        // before the ellipsis. The count is added again each time and is never shortened.
        chip.label = name + "\u2026" + count;
    }
    return chip;
}

// Runs at most one callback, the change's before the comment's, and tells the caller whether one
// ran. A hit on a change without a callback falls through to the comment test.
bool click_row_cards(const RowCards& cards, const RowCardsHit& hit) {
    if (hit.change_click && cards.on_change_click) {
        cards.on_change_click(*hit.change_click);
        return true;
    }
    if (hit.comment_click && cards.on_comment_click) {
        cards.on_comment_click(*hit.comment_click);
        return true;
    }
    return false;
}

}  // namespace vantorel
