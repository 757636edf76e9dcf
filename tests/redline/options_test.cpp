/*
 * Checks how comparison options are put together from an optional author, an optional date and a
 * formatting flag. Three routes are compared: the plain defaults, options stamped with the current
 * time, and options built from given values, which can fail and so come back in a Result. An
 * absent author is replaced by the default on these routes, while an empty one is kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/redline/options.h"

using namespace vantorel;

TEST(CompareOptions, Defaults) {
    // Two calls in one second give equal options; retry across a second boundary.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CompareOptions a = default_compare_options();
        const CompareOptions b = default_compare_options();
        EXPECT_EQ(a.author, "vantorel");
        EXPECT_TRUE(a.track_formatting);
        if (a.date == b.date) {
            EXPECT_EQ(b.author, a.author);
            EXPECT_EQ(b.track_formatting, a.track_formatting);
            return;
        }
    }
    ADD_FAILURE() << "dates of two immediate calls kept differing";
}

// The author as the comparison stamps it, from each front end's input: the
// command line's and the tools' author as given, the window's setting trimmed.
TEST(CompareOptions, TheDefaultAuthorAppliesOnlyWhenNoneIsGiven) {
    struct Case {
        const char* what;
        std::optional<std::string> author;
        std::string stamped;
    };
    const Case given[] = {
        {"none", std::nullopt, "vantorel"},
        {"one with spaces, kept", " Ann ", " Ann "},
        {"an empty one, kept", "", ""},
    };
    for (const Case& c : given) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(author_or_default(c.author), c.stamped);
        EXPECT_EQ(compare_options_now(c.author, false).author, c.stamped);
        // The last argument is the opposite of track_formatting: true here gives false in the
        // options, and false in the date test below gives true.
        const Result<CompareOptions> options = compare_options(c.author, "2024-03-04T05:06:07Z", true);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->author, c.stamped);
        EXPECT_EQ(options->date, "2024-03-04T05:06:07Z");
        EXPECT_FALSE(options->track_formatting);
    }
    const Case settings[] = {
        {"an empty setting", "", "vantorel"},
        {"a blank setting", " \t ", "vantorel"},
        {"a padded name", "  Ann Lee \t", "Ann Lee"},
        {"a name in wide spaces", "\u00a0Ann\u2003", "Ann"},
    };
    for (const Case& c : settings) {
        SCOPED_TRACE(c.what);
        // author_setting has to turn a setting with nothing left after trimming into no author,
        // because author_or_default keeps an empty string as it is.
        EXPECT_EQ(author_or_default(author_setting(*c.author)), c.stamped);
    }
}

TEST(CompareOptions, ADateGivenIsCheckedAndNoneIsNow) {
    const Result<CompareOptions> now = compare_options(std::nullopt, std::nullopt, false);
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->track_formatting);
    // The clock's value can't be known here, so only the length and the closing Z are compared
    // with a sample of the same form.
    EXPECT_EQ(now->date.size(), std::string("2024-03-04T05:06:07Z").size());
    EXPECT_EQ(now->date.back(), 'Z');
    const Result<CompareOptions> bad = compare_options("Ann", "2024-05-06", false);
    ASSERT_FALSE(bad);
    ASSERT_EQ(bad.error().messages.size(), 2U);
    EXPECT_EQ(bad.error().messages[0], "date \"2024-05-06\" is not of the form YYYY-MM-DDThh:mm:ssZ");
}
