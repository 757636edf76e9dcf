/*
 * Composes the key-changes memo from a comparison, its review and the issue list.
 * build_key_changes_memo settles the decision status and hands pointers to compose_memo, so what
 * they point to has to live until that call returns. compose_memo sorts changes into theme
 * sections, groups first, then counts what is left out, then gathers decisions from issues, groups
 * and single changes. The order matters: later steps use the listed indices and the decided
 * issues, and the lead sentence needs the final totals. Change indices count from 0, the shown
 * numbers from 1.
 */
#include "outputs/key_changes/memo.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>

#include "document/change_sites/change_sites.h"
#include "document/view/changes.h"
#include "records/issues/issue_edits.h"
#include "records/project/versions.h"
#include "records/review/fingerprint.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "support/json/arrays.h"

namespace vantorel {

namespace {

constexpr std::string_view kOtherChanges = "Other changes";
constexpr std::string_view kForClient = "For client";
constexpr std::string_view kTechnical = "Technical";

// Null means the change has no entry, which callers have to expect. Otherwise the pointer reaches
// into the review's own map.
const ChangeEntry* entry_at(const Review& review, std::size_t index) {
    const auto found = review.entries.find(index);
    return found == review.entries.end() ? nullptr : &found->second;
}

bool has_tag_like(const ChangeEntry& entry, std::string_view tag) {
    return std::any_of(entry.tags.begin(), entry.tags.end(),
                       [&](const std::string& t) { return same_words_ignore_case(t, tag); });
}

// The first theme, in the review's order, that any of the tags matches;
// "Other changes" (the last section) when none does.
std::size_t section_of(const std::vector<std::string>& themes, const std::vector<const ChangeEntry*>& entries) {
    // The outer loop runs over themes, so the review's theme order decides, not the order of the
    // entries. With themes Price and Term, a group whose first change is tagged Term and second
    // Price goes under Price.
    for (std::size_t t = 0; t < themes.size(); ++t) {
        for (const ChangeEntry* entry : entries) {
            if (entry && has_tag_like(*entry, themes[t])) return t;
        }
    }
    // This is the position of the extra last section that theme_sections adds, so both must be
    // given the same list of themes.
    return themes.size();
}

// The changes the memo leaves out, by why: tagged only "Technical", or not
// tagged at all (no entry, or an entry without tags). A change left out for
// another reason (an entry of a group the review no longer holds) is neither.
struct Unlisted {
    std::uint64_t all = 0;
    std::uint64_t technical = 0;
    std::uint64_t untagged = 0;
};

std::string one_or_words(std::uint64_t count) { return count == 1 ? "one" : count_words(count); }

// The closing sentence says what the changes left out are, and only that.
std::string unlisted_sentence(const Unlisted& unlisted) {
    // The caller makes sure at least one change is left out; with zero the first test would hold.
    const std::uint64_t m = unlisted.all;
    const bool one = m == 1;
    if (unlisted.technical == m)
        return one ? " The other one is technical or minor and is not listed."
                   : fmt::format(" The other {} are technical or minor and are not listed.", count_words(m));
    if (unlisted.untagged == m)
        return one ? " The other one has not been tagged and is not listed."
                   : fmt::format(" The other {} have not been tagged and are not listed.", count_words(m));
    // Both counts are above zero here, since either one alone would have matched before, so the
    // plural is right. Two technical and three untagged give "The other five are not listed: two
    // are tagged technical and three have not been tagged."
    if (unlisted.technical + unlisted.untagged == m)
        return fmt::format(" The other {} are not listed: {} {} tagged technical and {} {} not been tagged.",
                           count_words(m), one_or_words(unlisted.technical), unlisted.technical == 1 ? "is" : "are",
                           one_or_words(unlisted.untagged), unlisted.untagged == 1 ? "has" : "have");
    return fmt::format(" The other {} are not listed.", count_words(m));
}

// The theme count is used only when two or more changes are listed. The sentences follow one
// another with a leading space each, so any of them can be absent.
std::string lead_text(std::uint64_t changes, std::uint64_t listed, std::size_t themes, std::size_t decisions,
                      const Unlisted& unlisted) {
    if (changes == 0) return "The two versions have no changes.";
    std::string lead =
        fmt::format("This round makes {} {}.", count_words(changes), changes == 1 ? "change" : "changes");
    if (listed == 1) {
        lead += " The one that matters is summarised below, with the reasons for it.";
    } else if (listed >= 2) {
        lead += fmt::format(" The {} that matter are summarised below under {} {}, with the reasons for them.",
                            count_words(listed), count_words(themes), themes == 1 ? "theme" : "themes");
    }
    if (decisions == 1) {
        lead += " One point needs your decision.";
    } else if (decisions >= 2) {
        std::string count = count_words(decisions);
        // The count opens a sentence, so "two" becomes "Two", while digits such as "12" stay as
        // they are. The cast is needed because toupper is undefined for negative char values.
        count[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(count[0])));
        lead += fmt::format(" {} points need your decision.", count);
    }
    // "The other" makes sense only after some changes have been named, so nothing is said about
    // the rest when none is listed.
    if (listed >= 1 && listed < changes) lead += unlisted_sentence(unlisted);
    return lead;
}

// Looks only at the pair of versions, so a link to a group counts as much as one to a single
// change. The first match supplies the role shown in the memo.
const Link* first_link_to(const Issue& issue, std::string_view original, std::string_view revised) {
    for (const Link& link : issue.links) {
        if (link.original == original && link.revised == revised) return &link;
    }
    return nullptr;
}

std::string issue_number(const Issue& issue) { return fmt::format("#{}", issue.id); }

}  // namespace

// The table is indexed by the count itself: 0 gives "no", 10 gives "ten", and 11 is past its end
// and gives "11".
std::string count_words(std::uint64_t count) {
    static constexpr std::string_view words[] = {"no",  "one",   "two",   "three", "four", "five",
                                                 "six", "seven", "eight", "nine",  "ten"};
    if (count <= 10) return std::string(words[count]);
    return fmt::format("{}", count);
}

std::string dated_subtitle(std::optional<std::string_view> first, std::optional<std::string_view> second) {
    std::string out;
    // The date needs a named variable, since the list below holds only a view of it.
    const std::string date = today_local_shown_date();
    for (std::optional<std::string_view> text : {first, second, std::optional<std::string_view>(date)}) {
        // A missing or blank part is skipped before the separator is added, so no stray dot
        // appears. The date still stands when both names are absent.
        if (!text || is_blank_text(*text)) continue;
        if (!out.empty()) out += " \u00B7 ";
        out += *text;
    }
    return out;
}

// The heading uses the topic, else the clause, else the word "Change". Position 2 with no topic,
// clause "Clause 4" and issue "#7" gives "2. Clause 4 (#7)".
std::string decision_heading(std::size_t position, const MemoDecision& decision) {
    const std::string& title = !decision.topic.empty() ? decision.topic : decision.clause;
    const std::string_view shown = title.empty() ? std::string_view("Change") : std::string_view(title);
    if (decision.issue.empty()) return fmt::format("{}. {}", position, shown);
    return fmt::format("{}. {} ({})", position, shown, decision.issue);
}

std::string raised_or_resolved_heading(LinkRole role) {
    return role == LinkRole::Raised ? "Points raised this round" : "Points resolved this round";
}

// Each optional part brings its own punctuation, so an empty one leaves no gap. A full line reads
// "#3 Liability, Clause 9: raised this round (Open)".
std::string raised_or_resolved_line(const RaisedOrResolved& item) {
    std::string line = item.issue;
    if (!item.topic.empty()) line += " " + item.topic;
    if (!item.clause.empty()) line += ", " + item.clause;
    line += item.role == LinkRole::Raised ? ": raised this round" : ": resolved this round";
    if (!item.status.empty()) line += " (" + item.status + ")";
    return line;
}

// These two tags steer the memo instead of naming a section: "Technical" alone keeps a change off
// the list, and "For client" turns it into a decision.
bool is_theme_tag(std::string_view tag) {
    return !same_words_ignore_case(tag, kTechnical) && !same_words_ignore_case(tag, kForClient);
}

// Keeps the order of the tags, which section_of uses as the order of preference.
std::vector<std::string> theme_tags(const std::vector<std::string>& tags) {
    std::vector<std::string> themes;
    for (const std::string& tag : tags)
        if (is_theme_tag(tag)) themes.push_back(tag);
    return themes;
}

std::vector<MemoTheme> theme_sections(const std::vector<std::string>& themes) {
    std::vector<MemoTheme> sections;
    for (const std::string& theme : themes) sections.push_back(MemoTheme{theme, {}, {}});
    // Has to stay last: section_of returns the number of themes for changes that match none.
    sections.push_back(MemoTheme{std::string(kOtherChanges), {}, {}});
    return sections;
}

MemoChange memo_change(const DisplayDocument& preview, const Review& review, std::size_t index) {
    MemoChange change;
    // A change that cannot be located keeps an empty clause; the rest is still filled in.
    if (auto site = locate_change(preview, index)) change.clause = std::move(site->clause);
    MarkedExcerpt excerpt = marked_excerpt(preview, index);
    change.excerpt = std::move(excerpt.pieces);
    change.formatting_only = excerpt.formatting_only;
    if (const ChangeEntry* entry = entry_at(review, index)) change.note = trim_whitespace(entry->note);
    change.number = index + 1;
    return change;
}

// Uses an empty review, so no entry is found and these changes carry no notes of their own. In the
// memo the group's rationale stands for them.
std::vector<MemoChange> group_memo_changes(const DisplayDocument& preview, const std::vector<std::size_t>& indices) {
    static const Review no_review;
    std::vector<MemoChange> changes;
    for (std::size_t index : indices) changes.push_back(memo_change(preview, no_review, index));
    return changes;
}

// Links to a group never match here; issues_linked_to_group handles those. A stored "ab12" matches
// "ab12" and "ab12.2" but not "ab123", because a dot has to follow. A stored "ab12.1" matches only
// itself. An empty fingerprint matches nothing, so a change without one is not tied to links that
// also lack one.
bool link_matches_change(const Link& link, std::string_view original, std::string_view revised,
                         std::string_view fingerprint) {
    if (link.group || link.original != original || link.revised != revised || fingerprint.empty()) return false;
    if (link.fingerprint == fingerprint) return true;
    // A link that stores only the part before the dot stands for every
    // occurrence of that change.
    return !link.fingerprint.empty() && link.fingerprint.find('.') == std::string::npos &&
           fingerprint.size() > link.fingerprint.size() && fingerprint.starts_with(link.fingerprint) &&
           fingerprint[link.fingerprint.size()] == '.';
}

// The result points into the issues passed in, so that vector must stay alive and unchanged while
// it is used.
std::vector<std::pair<const Issue*, LinkRole>> issues_linked_to_change(const std::vector<Issue>& issues,
                                                                       std::string_view document,
                                                                       std::string_view original,
                                                                       std::string_view revised,
                                                                       std::string_view fingerprint) {
    std::vector<std::pair<const Issue*, LinkRole>> found;
    for (const Issue& issue : issues) {
        if (issue.document != document) continue;
        for (const Link& link : issue.links) {
            if (link_matches_change(link, original, revised, fingerprint)) {
                found.emplace_back(&issue, link.role);
                // One match is enough: an issue appears once, with the role of its first matching
                // link.
                break;
            }
        }
    }
    return found;
}

// The counterpart of issues_linked_to_change for links that name a whole group. Here too an issue
// appears once, with the role of its first match.
std::vector<std::pair<const Issue*, LinkRole>> issues_linked_to_group(const std::vector<Issue>& issues,
                                                                      std::string_view document,
                                                                      std::string_view original,
                                                                      std::string_view revised, std::uint32_t group) {
    std::vector<std::pair<const Issue*, LinkRole>> found;
    for (const Issue& issue : issues) {
        if (issue.document != document) continue;
        for (const Link& link : issue.links) {
            if (link.group == group && link.original == original && link.revised == revised) {
                found.emplace_back(&issue, link.role);
                break;
            }
        }
    }
    return found;
}

// Without issues the memo still lists changes, and its decisions come only from the "For client"
// tags. Both pointers in the context must be set.
KeyChangesMemo compose_memo(const MemoContext& context, const std::optional<MemoIssues>& issues) {
    const DisplayDocument& preview = *context.preview;
    const Review& review = *context.review;
    KeyChangesMemo memo;
    const std::size_t change_count = changed_blocks(preview.stories).size();
    const std::vector<std::string> fingerprints = change_fingerprints(preview);
    memo.changes = change_count;

    const std::vector<std::string> themes = theme_tags(review.tags);
    std::vector<MemoTheme> sections = theme_sections(themes);

    // A group's changes past the last change of this comparison name
    // nothing it holds; they are left out, and a group left empty with them.
    std::vector<GroupChanges> groups = groups_with_changes(review);
    // The indices have to be trimmed before the empty groups are removed, since this step may be
    // what empties a group.
    for (GroupChanges& group : groups) std::erase_if(group.changes, [&](std::size_t i) { return i >= change_count; });
    std::erase_if(groups, [](const GroupChanges& group) { return group.changes.empty(); });

    std::set<std::size_t> listed_indices;
    for (const GroupChanges& group : groups) {
        // A grouped change is listed whatever its tags, even when it is tagged only "Technical".
        listed_indices.insert(group.changes.begin(), group.changes.end());
        std::vector<const ChangeEntry*> entries;
        for (std::size_t index : group.changes) entries.push_back(entry_at(review, index));
        MemoTheme& section = sections[section_of(themes, entries)];
        memo.listed += group.changes.size();
        // Counts changes, not groups, and a change without an entry counts as not reviewed.
        for (const ChangeEntry* entry : entries)
            if (!entry || !entry->reviewed) ++memo.unreviewed;
        section.groups.push_back(MemoGroup{trim_whitespace(group.group.title), trim_whitespace(group.group.rationale),
                                           group_memo_changes(preview, group.changes)});
    }

    for (const auto& [index, entry] : review.entries) {
        // Entries that name a group are left to the loop above, so a grouped change is not listed
        // twice.
        if (entry.group || index >= change_count) continue;
        // One tag other than "Technical" is enough. "For client" alone qualifies, and such a
        // change lands under "Other changes". An entry without tags does not qualify.
        const bool listed = std::any_of(entry.tags.begin(), entry.tags.end(),
                                        [](const std::string& t) { return !same_words_ignore_case(t, kTechnical); });
        if (!listed) continue;
        if (!entry.reviewed) ++memo.unreviewed;
        sections[section_of(themes, {&entry})].changes.push_back(memo_change(preview, review, index));
        ++memo.listed;
        listed_indices.insert(index);
    }
    Unlisted unlisted;
    unlisted.all = change_count - memo.listed;
    // Changes without an entry do not show up in the loop below, so all are first taken as
    // untagged and the tagged ones are subtracted. With ten changes, six listed and two of the
    // rest tagged only "Technical", all is 4, technical 2 and untagged 2.
    unlisted.untagged = unlisted.all;
    for (const auto& [index, entry] : review.entries) {
        if (index >= change_count || listed_indices.contains(index) || entry.tags.empty()) continue;
        --unlisted.untagged;
        // all_of is true for an empty list, so the check for empty tags above is what keeps
        // untagged changes from counting as technical.
        const bool technical = std::all_of(entry.tags.begin(), entry.tags.end(),
                                           [](const std::string& t) { return same_words_ignore_case(t, kTechnical); });
        if (technical) ++unlisted.technical;
    }
    for (MemoTheme& section : sections) {
        // Empty sections can go only now, because section_of returns positions in the full list.
        if (!section.groups.empty() || !section.changes.empty()) memo.themes.push_back(std::move(section));
    }

    std::set<std::uint32_t> decision_issues;
    if (issues) {
        const IssueList& list = *issues->list;
        // Stays null when no decision status is set or the list has no such status. No issue is
        // then a decision, and linked ones are reported as raised or resolved.
        const IssueStatus* status = issues->decision_status ? find_status(list, *issues->decision_status) : nullptr;
        if (status) memo.decision_status = status->name;
        for (const Issue& issue : list.issues) {
            if (issue.document != issues->document) continue;
            const Link* link = first_link_to(issue, issues->original, issues->revised);
            // An issue in the decision status is listed even without a link to this pair of
            // versions; a link only adds its role for this round.
            if (status && issue.status == status->name) {
                MemoDecision decision;
                decision.issue = issue_number(issue);
                decision.topic = trim_whitespace(issue.topic);
                decision.clause = trim_whitespace(issue.clause);
                decision.their_position = trim_whitespace(issue.their_position);
                decision.our_position = trim_whitespace(issue.our_position);
                decision.note = trim_whitespace(issue.note);
                if (link) decision.this_round = link->role;
                memo.decisions.push_back(std::move(decision));
                // Remembered so that the loops below do not ask for the same decision again
                // through a tagged group or change.
                decision_issues.insert(issue.id);
            } else if (link) {
                memo.raised_or_resolved.push_back(RaisedOrResolved{issue_number(issue), trim_whitespace(issue.topic),
                                                                   trim_whitespace(issue.clause), issue.status,
                                                                   link->role});
            }
        }
    }
    auto any_decision = [&](const std::vector<std::pair<const Issue*, LinkRole>>& linked) {
        return std::any_of(linked.begin(), linked.end(),
                           [&](const auto& item) { return decision_issues.contains(item.first->id); });
    };

    for (const GroupChanges& group : groups) {
        // One change tagged "For client" makes the whole group one decision.
        const bool for_client = std::any_of(group.changes.begin(), group.changes.end(), [&](std::size_t index) {
            const ChangeEntry* entry = entry_at(review, index);
            return entry && has_tag_like(*entry, kForClient);
        });
        if (!for_client) continue;
        // The group is skipped when an issue already listed as a decision links to it. A linked
        // issue in another status does not hold it back.
        if (issues && any_decision(issues_linked_to_group(issues->list->issues, issues->document, issues->original,
                                                          issues->revised, group.group.id)))
            continue;
        MemoDecision decision;
        decision.topic = trim_whitespace(group.group.title);
        std::vector<std::string> labels;
        for (std::size_t index : group.changes) {
            auto site = locate_change(preview, index);
            if (!site || site->clause.empty()) continue;
            // Each clause is named once, in the order first met: changes in Clause 4, Clause 7 and
            // Clause 4 again give "Clause 4; Clause 7".
            if (std::find(labels.begin(), labels.end(), site->clause) == labels.end()) labels.push_back(site->clause);
        }
        for (std::size_t i = 0; i < labels.size(); ++i) decision.clause += (i ? "; " : "") + labels[i];
        decision.note = trim_whitespace(group.group.rationale);
        memo.decisions.push_back(std::move(decision));
    }

    for (const auto& [index, entry] : review.entries) {
        if (entry.group || index >= change_count || !has_tag_like(entry, kForClient)) continue;
        // Fingerprints are looked up by change index, so the bound is checked first. A change
        // without one cannot be matched to an issue and is kept as a decision.
        if (issues && index < fingerprints.size() &&
            any_decision(issues_linked_to_change(issues->list->issues, issues->document, issues->original,
                                                 issues->revised, fingerprints[index])))
            continue;
        MemoChange change = memo_change(preview, review, index);
        MemoDecision decision;
        decision.clause = std::move(change.clause);
        decision.note = std::move(change.note);
        decision.excerpt = std::move(change.excerpt);
        memo.decisions.push_back(std::move(decision));
    }

    // Has to come after all the loops above. The theme count covers only sections that hold
    // something.
    memo.lead = lead_text(memo.changes, memo.listed, memo.themes.size(), memo.decisions.size(), unlisted);
    memo.title = "Key changes";
    memo.subtitle = dated_subtitle(context.project_name, context.document_name);
    memo.compared = fmt::format("{} compared with {}", context.revised_name, context.original_name);
    return memo;
}

Result<KeyChangesMemo> build_key_changes_memo(const Project& project, const VersionComparison& comparison,
                                              const IssueList& list, std::optional<std::string_view> status) {
    std::optional<std::string> decision;
    if (status) {
        // The requested status is tried on a copy, so the caller's list keeps its own decision
        // status. If it is refused, the error is returned and no memo is built.
        IssueList copy = list;
        const std::string trimmed = trim_whitespace(*status);
        if (Status set = set_decision_status(copy, trimmed); !set) return std::unexpected(std::move(set.error()));
        decision = decision_status(copy);
    } else {
        decision = decision_status(list);
    }
    // Kept as a local because the context stores its address. A comparison without a review gets a
    // new one.
    const Review review = comparison.review ? *comparison.review : new_review();
    const Document& document = project.documents.at(comparison.document);
    MemoContext context{&comparison.preview,
                        &review,
                        project.name,
                        document.name,
                        version_display_name(project, comparison.document, comparison.from),
                        version_display_name(project, comparison.document, comparison.to)};
    // The decision status is moved into the issues here and should be read from there afterwards.
    MemoIssues issues{&list, document.folder, comparison.original, comparison.revised, std::move(decision)};
    return compose_memo(context, issues);
}

nlohmann::ordered_json memo_summary_json(const KeyChangesMemo& memo) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are added, so the order of these assignments is
    // the order in the output.
    ordered_json out = ordered_json::object();
    out["changes"] = memo.changes;
    out["listed"] = memo.listed;
    out["unreviewed"] = memo.unreviewed;
    out["themes"] = json::json_value_array(memo.themes, [](const MemoTheme& theme) {
        std::vector<std::string> titles;
        // Counts single and grouped changes together, while the groups are given only by title.
        // One single change and a group of three give 4.
        std::size_t count = theme.changes.size();
        for (const MemoGroup& group : theme.groups) {
            titles.push_back(group.title);
            count += group.changes.size();
        }
        ordered_json item = ordered_json::object();
        item["theme"] = theme.theme;
        item["groups"] = json::json_string_array(titles);
        item["changes"] = count;
        return item;
    });
    out["decisions"] = json::json_value_array(memo.decisions, [](const MemoDecision& decision) {
        ordered_json item = ordered_json::object();
        item["issue"] = decision.issue;
        item["topic"] = decision.topic;
        item["clause"] = decision.clause;
        // Null marks a decision with no linked issue behind it, such as one that comes from a "For
        // client" tag.
        item["this_round"] = decision.this_round ? ordered_json(std::string(role_text(*decision.this_round))) : nullptr;
        return item;
    });
    out["decision_status"] = memo.decision_status ? ordered_json(*memo.decision_status) : nullptr;
    out["raised_or_resolved"] = json::json_value_array(memo.raised_or_resolved, [](const RaisedOrResolved& item) {
        ordered_json o = ordered_json::object();
        o["issue"] = item.issue;
        o["topic"] = item.topic;
        o["role"] = std::string(role_text(item.role));
        o["status"] = item.status;
        return o;
    });
    return out;
}

// The format follows from the file's extension alone; anything but docx or pdf is an error that
// names the path.
Result<MemoFormat> memo_format(const std::filesystem::path& path) {
    const std::string extension = export_extension(path);
    if (extension == "docx") return MemoFormat::Docx;
    if (extension == "pdf") return MemoFormat::Pdf;
    return fail(fmt::format("write the key-changes memo to a .pdf or .docx file, not {}", display_path(path)));
}

}  // namespace vantorel
