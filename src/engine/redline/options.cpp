/*
 * Fills in CompareOptions from what a caller gives, with defaults for the rest; only
 * compare_options takes a date from outside, so only it can fail.
 */
#include "engine/redline/options.h"

#include <fmt/format.h>

#include <utility>

#include "support/base/defaults.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

std::string author_or_default(const std::optional<std::string>& author) {
    return author.value_or(std::string(kDefaultChangeAuthor));
}

// "  Legal team " becomes "Legal team"; a setting of blanks alone becomes none, which
// author_or_default then replaces.
std::optional<std::string> author_setting(std::string_view setting) {
    std::string author = trim_whitespace(setting);
    if (author.empty()) return std::nullopt;
    return author;
}

Result<CompareOptions> compare_options(const std::optional<std::string>& author, const std::optional<std::string>& date,
                                       bool ignore_formatting) {
    // The flag is turned round here: the caller says what to ignore, the options say what to
    // track.
    CompareOptions options{author_or_default(author), {}, !ignore_formatting};
    if (!date) {
        options.date = now_utc_text();
        return options;
    }
    // Checked before it is stored, because the text is later written into the revisions as it
    // stands.
    if (Status checked = check_date_time(*date); !checked)
        return fail(std::move(checked.error())
                        .context(fmt::format("date {} is not of the form YYYY-MM-DDThh:mm:ssZ", quoted_text(*date))));
    options.date = *date;
    return options;
}

CompareOptions compare_options_now(const std::optional<std::string>& author, bool track_formatting) {
    return CompareOptions{author_or_default(author), now_utc_text(), track_formatting};
}

CompareOptions default_compare_options() { return compare_options_now(std::nullopt, true); }

}  // namespace vantorel
