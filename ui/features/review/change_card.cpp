#include "ui/features/review/change_card.h"

#include <fmt/format.h>

#include <algorithm>

#include "document/change_sites/change_sites.h"
#include "document/view/changes.h"
#include "document/view/view.h"
#include "office/styles/format_words.h"
#include "records/issues/issue_edits.h"
#include "ui/features/review/filter_bar.h"
#include "ui/features/review/review_actions.h"
#include "ui/features/review/review_menus.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_labels.h"
#include "ui/window/project_issues/project_issues.h"
#include "use_cases/memo_case/change_links.h"

namespace vantorel {

namespace {

const ChangeEntry* entry_of(const Review& review, std::size_t change) {
    const auto found = review.entries.find(change);
    return found == review.entries.end() ? nullptr : &found->second;
}

CardControl control(std::string id, std::string label, std::string tooltip) {
    CardControl out;
    out.id = std::move(id);
    out.label = std::move(label);
    out.tooltip = std::move(tooltip);
    return out;
}

std::size_t visible_count(const ReviewState& state) {
    return static_cast<std::size_t>(std::count(state.visible.begin(), state.visible.end(), true));
}

}  // namespace

std::string CardControl::object_name() const { return index ? fmt::format("{}{}", id, *index) : id; }

std::string tag_button_tooltip(std::string_view tag, bool carried, std::size_t position) {
    return fmt::format("{} {}{}", carried ? "Remove the tag" : "Tag as", tag,
                       position < 9 ? fmt::format(" (Ctrl+{})", position + 1) : std::string());
}

std::optional<CardIssues> card_issues(const WindowState& view) {
    const std::optional<IssueList>& list = view.project_pane.issues_pane.issues;
    if (!list || !view.current_change) return std::nullopt;
    const std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    if (!context) return std::nullopt;
    const std::size_t change = *view.current_change;
    const ReviewState& state = view.review_state;
    const std::string fingerprint = change < state.fingerprints.size() ? state.fingerprints[change] : std::string();
    CardIssues out;
    const ChangeEntry* entry = entry_of(state.review, change);
    std::optional<std::uint32_t> group;
    if (entry && entry->group && find_review_group(state.review, *entry->group)) group = *entry->group;
    const MemoIssues issues{&*list, context->document, context->original, context->revised, std::nullopt};
    for (const ChangeIssueLink& link : issues_linked_to_shown_change(issues, fingerprint, group)) {
        if (link.through_group) {
            out.linked.push_back({fmt::format("{} (group)", issue_label(*link.issue)), link.issue->id, link.role});
            continue;
        }
        out.linked.push_back({issue_label(*link.issue), link.issue->id, link.role});
        out.links.emplace_back(link.issue->id, link.role);
    }
    std::string excerpt;
    if (view.preview)
        if (const std::optional<ChangeSite> site = locate_change(*view.preview, change)) excerpt = site->excerpt;
    for (const Issue& issue : list->issues) {
        const bool listed = std::any_of(out.linked.begin(), out.linked.end(),
                                        [id = issue.id](const CardIssueLink& link) { return link.id == id; });
        if (!listed && issue.document == context->document && issue.drift && issue.drift->version == context->revised &&
            !issue.drift->text.empty() && issue.drift->text == excerpt)
            out.drifted.push_back({issue.id, issue_label(issue)});
        if (issue.document == context->document || issue.document.empty()) {
            const IssueStatus* status = find_status(*list, issue.status);
            out.choices.push_back({issue_label(issue), issue.id, status && status->closed});
        }
    }
    return out;
}

std::optional<ChangeCardModel> render_change_card(const WindowState& view) {
    if (!view.shown_view || !view.current_change) return std::nullopt;
    const std::size_t change = *view.current_change;
    const ReviewState& state = view.review_state;
    const Review& review = state.review;
    const ChangeEntry* entry = entry_of(review, change);
    ChangeCardModel card;

    card.title = fmt::format("Change {} of {}", change + 1, view.shown_view->change_rows.size());
    const std::vector<std::optional<ChangePart>>& parts = view.shown_view->change_parts;
    if (change < parts.size() && parts[change] && parts[change]->count >= 2)
        card.detail += fmt::format(" · {} of {} in this paragraph", parts[change]->index + 1, parts[change]->count);
    if (change < state.visible.size() && !state.visible[change]) card.detail += " · left out by the filter";
    // What a formatting change did, as the report's list says it.
    if (view.preview)
        if (const std::optional<BlockChange> block = change_at(view.preview->stories, change))
            if (const std::vector<std::string> words = change_format_words(*block); !words.empty())
                card.detail += " · " + join_change_words(words);

    if (deciding_possible(view)) {
        const std::optional<ChangeDecision> decision = entry ? entry->decision : std::nullopt;
        CardControl accept =
            control("accept-change", "Accept",
                    "Keep the revised text in the working copy (Ctrl+Shift+A accepts and goes to the next change)");
        if (decision == ChangeDecision::Accept) accept.icon = "icons/check.svg";
        accept.click = [](WindowState& v, const Services& s) {
            toggle_decision_on_change(v, s, ChangeDecision::Accept);
        };
        card.actions.push_back(std::move(accept));
        CardControl decline = control(
            "decline-change", "Decline",
            "Bring the original text back in the working copy (Ctrl+Shift+D declines and goes to the next change)");
        if (decision == ChangeDecision::Decline) decline.icon = "icons/x.svg";
        decline.click = [](WindowState& v, const Services& s) {
            toggle_decision_on_change(v, s, ChangeDecision::Decline);
        };
        card.actions.push_back(std::move(decline));
        card.decision_spacer = true;
    }
    CardControl reviewed = control("reviewed", "Reviewed", "Mark this change as done (Ctrl+R)");
    reviewed.checked = entry && entry->reviewed;
    reviewed.click = toggle_reviewed_on_change;
    card.actions.push_back(std::move(reviewed));

    for (std::size_t position = 0; position < review.tags.size(); ++position) {
        const std::string& tag = review.tags[position];
        const bool carried = entry && std::find(entry->tags.begin(), entry->tags.end(), tag) != entry->tags.end();
        CardControl button = control("tag", tag, tag_button_tooltip(tag, carried, position));
        button.index = position;
        button.colour = review_tag_colour(review, tag);
        if (carried) button.icon = "icons/check.svg";
        button.click = [tag, carried](WindowState& v, const Services& s) {
            toggle_tag_item_action(v, s, tag, carried);
        };
        card.tags.push_back(std::move(button));
    }
    card.tag_placeholder = "Add tag…";
    card.tags_menu = control("tags-menu", {}, "Colour or remove a tag of the review");
    card.tags_menu.icon = "icons/ellipsis.svg";
    card.tags_menu.menu = [&view] { return review_tags_menu(view); };

    const GroupEntry* group = entry && entry->group ? find_review_group(review, *entry->group) : nullptr;
    card.group_menu =
        control("group-menu", group ? fmt::format("Group: {}", group->title) : std::string("No group"),
                "Put this change in a group: the PDF report shows a group's changes together, followed by the "
                "rationale for them");
    if (group) card.group_menu.colour = group->colour;
    const std::optional<std::uint32_t> group_id = group ? std::optional<std::uint32_t>(group->id) : std::nullopt;
    card.group_menu.menu = [&view, group_id] { return change_group_menu(view, group_id); };
    card.group_placeholder = view.group_input.placeholder;
    if (group) {
        CardControl actions = control("group-actions", {}, "Rename, colour, move or delete this group");
        actions.icon = "icons/ellipsis.svg";
        actions.menu = [id = group->id, colour = group->colour, shown = visible_count(state)] {
            return group_actions_menu(id, colour, shown);
        };
        card.group_actions = std::move(actions);
        const std::size_t count = group_changes(review, group->id).size();
        card.rationale_caption = fmt::format("Rationale for {} · {} {} · shown after them in the PDF report",
                                             group->title, count, count == 1 ? "change" : "changes");
    }
    // The caption above says where it goes: two lines hold this in the narrowest card.
    card.rationale_placeholder = "Why these changes were made";

    if (std::optional<CardIssues> issues = card_issues(view)) {
        std::vector<CardControl> row;
        CardControl menu =
            control("issue-menu",
                    issues->linked.empty() ? std::string("Issue") : fmt::format("Issues ({})", issues->linked.size()),
                    "Raise an issue from this change, or link it to an issue of the project as the change that "
                    "raised or resolved it");
        menu.icon = "icons/flag.svg";
        const std::optional<std::string> group_title = group ? std::optional<std::string>(group->title) : std::nullopt;
        menu.menu = [choices = issues->choices, links = issues->links, group_title] {
            return change_issue_menu(choices, links, group_title);
        };
        row.push_back(std::move(menu));
        for (std::size_t i = 0; i < issues->linked.size(); ++i) {
            const CardIssueLink& link = issues->linked[i];
            CardControl chip =
                control("issue-linked",
                        fmt::format("{} · {}", link.label, link.role == LinkRole::Raised ? "raised" : "resolved"),
                        "Show the issue");
            chip.index = i;
            chip.click = [id = link.id](WindowState& v, const Services& s) { show_issues_tab(v, s, id); };
            row.push_back(std::move(chip));
        }
        for (std::size_t i = 0; i < issues->drifted.size(); ++i) {
            const CardIssueDrift& drift = issues->drifted[i];
            CardControl chip = control("issue-drifted", fmt::format("{} · agreed, changed since", drift.label),
                                       "This change rewrites the clause of an agreed issue: show the issue");
            chip.index = i;
            chip.icon = "icons/triangle-alert.svg";
            chip.click = [id = drift.id](WindowState& v, const Services& s) { show_issues_tab(v, s, id); };
            row.push_back(std::move(chip));
        }
        card.issues = std::move(row);
    }
    card.note_placeholder = "Note on this change (goes into the saved redline and the reports)";
    return card;
}

void on_tag_input_event(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    if (event == InputEvent::TextChanged) view.tag_input = std::string(text);
    if (event != InputEvent::Enter) return;
    Review& review = view.review_state.review;
    const std::optional<std::string> tag = intern_review_tag(review, text);
    if (!tag) return;
    view.tag_input.clear();
    if (view.current_change) add_change_tag(review, *view.current_change, *tag, true);
    review_edited(view, services);
    redraw(services);
}

void on_group_input_event(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    if (event == InputEvent::TextChanged) view.group_input.text = std::string(text);
    ReviewState& state = view.review_state;
    if (event == InputEvent::Blur && state.renaming_group) {
        view.group_input = start_new_group(state);
        redraw(services);
        return;
    }
    if (event != InputEvent::Enter) return;
    if (state.renaming_group) {
        rename_review_group(state.review, *state.renaming_group, text);
        view.group_input = start_new_group(state);
        review_edited(view, services);
        redraw(services);
        return;
    }
    const std::optional<std::uint32_t> id = add_review_group(state.review, text);
    if (!id) return;
    view.group_input.text.clear();
    if (view.current_change) set_change_group(state.review, *view.current_change, *id);
    review_edited(view, services);
    sync_rationale_input(view);
    redraw(services);
}

}  // namespace vantorel
