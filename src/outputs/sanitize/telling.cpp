/*
 * Collects and words what a cleaning run tells: warnings without repeats, shortened quotations,
 * and removals grouped by part. tell_removed fills run.removals during the run, and
 * removal_warnings turns each entry into one sentence afterwards.
 */
#include "outputs/sanitize/telling.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "outputs/sanitize/run.h"
#include "support/base/text_rules.h"

namespace vantorel {

void add_once(std::vector<std::string>& warnings, std::string warning) {
    if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(std::move(warning));
}

std::string shown_quote(std::string_view text) {
    std::string t = collapse_whitespace(trim_whitespace(text));
    constexpr std::size_t kMost = 300;
    if (t.size() > kMost) {
        // t[cut] is the first byte dropped; while it continues a UTF-8 character the cut moves
        // back. A three-byte character at bytes 299 to 301 gives a cut at 299, so it goes whole.
        std::size_t cut = kMost;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t = t.substr(0, cut) + "\u2026";
    }
    return quoted_text(t);
}

void tell_removed(SanitizeRun& run, std::string_view part, std::string_view what) {
    auto it =
        std::find_if(run.removals.begin(), run.removals.end(), [&](const auto& entry) { return entry.first == part; });
    if (it == run.removals.end()) {
        run.removals.emplace_back(std::string(part), std::vector<std::string>{});
        it = std::prev(run.removals.end());
    }
    add_once(it->second, std::string(what));
}

std::vector<std::string> removal_warnings(const SanitizeRun& run) {
    std::vector<std::string> out;
    for (const auto& [part, whats] : run.removals) {
        std::string list;
        for (const std::string& what : whats) list += (list.empty() ? "" : "; ") + what;
        out.push_back(fmt::format("Removed from {} what no reader shows: {}.", part, list));
    }
    return out;
}

}  // namespace vantorel
