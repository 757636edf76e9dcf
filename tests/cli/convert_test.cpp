/*
 * Checks the step that turns the matches of a command line into typed records, or into the
 * UsageError that ends the conversion. The match sets are built by hand, as named value lists with
 * an optional subcommand nested inside, and go straight to the conversion functions without any
 * parsing. A complete set for `compare` serves as the base, from which cases add or take away
 * single ids to reach one error at a time.
 */
#include "front_ends/cli/convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

using Path = std::filesystem::path;
using Values = std::vector<std::pair<std::string, std::vector<MatchValue>>>;

// Match sets made by hand, as no command line can make them: they stand for a
// definition that disagrees with the records.
ArgMatches chosen(std::string name, ArgMatches inner, Values values = {}) {
    // The values belong to the outer level and `inner` to the named subcommand, so a command two
    // levels deep is made by nesting calls, as in chosen("project", chosen("remove-issue", ...)).
    ArgMatches outer{.values = std::move(values)};
    outer.subcommand = std::make_unique<SubcommandMatches>(SubcommandMatches{std::move(name), std::move(inner)});
    return outer;
}

// Flags are listed with an explicit false, because a flag with no entry at all counts as a missing
// argument.
Values compare_values() {
    return {{"original", {Path("a.docx")}}, {"revised", {Path("b.docx")}},
            {"output", {Path("x.docx")}},   {"pdf_changes_only", {false}},
            {"pdf_no_comments", {false}},   {"author", {std::string("vantorel")}},
            {"ignore_formatting", {false}}, {"json", {false}}};
}

// Works on its own copy of the values. An id that is not there is passed over silently.
Values without(Values values, std::initializer_list<const char*> ids) {
    for (const char* id : ids) std::erase_if(values, [&](const auto& entry) { return entry.first == id; });
    return values;
}

TEST(Conversion, FillsTheRecordAndIgnoresIdsItDoesNotKnow) {
    Values values = compare_values();
    values.push_back({"unknown", {std::string("x")}});
    UsageResult<Cli> cli = cli_from_matches(chosen("compare", ArgMatches{.values = values}));
    ASSERT_TRUE(cli);
    // Fields not named here keep their defaults, and the comparison covers them too. The "unknown"
    // entry must leave no trace in the record.
    EXPECT_EQ(*cli, (Cli{CompareArgs{.original = "a.docx",
                                     .revised = "b.docx",
                                     .compare_output = {.output = "x.docx", .author = "vantorel"}}}));
    EXPECT_EQ(cli_from_matches(chosen("mcp", {})), (Cli{Mcp{}}));
}

TEST(Conversion, MissingSubcommandsAndNamesThatMatchNoVariant) {
    const UsageError missing{UsageErrorKind::MissingSubcommand, "a subcommand is required but one was not provided"};
    EXPECT_EQ(cli_from_matches({}).error(), missing);
    // The name is recognized, but `comments` needs a subcommand of its own, so the error is the
    // same as at the root.
    EXPECT_EQ(cli_from_matches(chosen("comments", {})).error(), missing);
    EXPECT_EQ(project_command_from_matches({}).error(), missing);
    EXPECT_EQ(cli_from_matches(chosen("Compare", {})).error(),
              (UsageError{UsageErrorKind::InvalidSubcommand, "the subcommand 'Compare' wasn't recognized"}));
    EXPECT_EQ(cli_from_matches(chosen("comments", chosen("lists", {}))).error().message,
              "the subcommand 'lists' wasn't recognized");
    // Names must match exactly: the command is spelled `add-issue`, with a hyphen, and the
    // underscore form is refused just as "Compare" is for its capital.
    EXPECT_EQ(cli_from_matches(chosen("project", chosen("add_issue", {}))).error().message,
              "the subcommand 'add_issue' wasn't recognized");
}

// The first field in record order without a value decides the message; a
// flag without a value counts, an optional or a list does not.
TEST(Conversion, FirstRequiredFieldWithoutValueEndsTheConversion) {
    // Where two fields are missing, the order of the record counts, not the order of the ids taken
    // out: without json and revised, revised is reported.
    const struct {
        Values values;
        const char* id;
    } cases[] = {
        {without(compare_values(), {"original"}), "original"},
        {without(compare_values(), {"json", "revised"}), "revised"},
        {without(compare_values(), {"author", "json"}), "author"},
        {without(compare_values(), {"json"}), "json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        UsageResult<Cli> cli = cli_from_matches(chosen("compare", ArgMatches{.values = c.values}));
        ASSERT_FALSE(cli);
        EXPECT_EQ(cli.error(), (UsageError{UsageErrorKind::MissingRequiredArgument,
                                           std::string("the following required argument was not provided: ") + c.id}));
    }
    // Optional fields and lists may be absent.
    EXPECT_TRUE(cli_from_matches(chosen("compare", ArgMatches{.values = without(compare_values(), {"output"})})));

    // Inside a nested group: the issue link's role.
    ArgMatches issue{.values = {{"project", {Path("P")}}, {"json", {false}}}};
    // The message names the plain id, with no mention of the group that holds the field.
    EXPECT_EQ(add_issue_args_from_matches(issue).error().message,
              "the following required argument was not provided: role");
}

TEST(Conversion, CommentsStoreNeverFails) {
    ArgMatches none;
    EXPECT_EQ(comments_store_from_matches(none), CommentsStore{});
    ArgMatches some{.values = {{"comments_dir", {Path("notes")}}}};
    EXPECT_EQ(comments_store_from_matches(some), (CommentsStore{.comments_dir = Path("notes")}));
    EXPECT_TRUE(some.values.empty());  // taken out, not copied
}

// A value of the wrong kind ends the process instead of coming back as a UsageError. GoogleTest
// runs suites named *DeathTest before the others, and the expected message is matched as a regular
// expression.
TEST(ConversionDeathTest, ReadingAValueAsAnotherKindStopsTheProgram) {
    const auto read_text_as_number = [] {
        ArgMatches remove{.values = {{"project", {Path("P")}}, {"id", {std::string("7")}}}};
        (void)cli_from_matches(chosen("project", chosen("remove-issue", std::move(remove))));
    };
    EXPECT_DEATH(read_text_as_number(),
                 "Mismatch between definition and access of `id`. Could not read a text value as a whole number");
}

}  // namespace
}  // namespace vantorel
