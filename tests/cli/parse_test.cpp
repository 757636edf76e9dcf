/*
 * Runs the command line parser on lists of arguments and checks what comes back: a filled record
 * for a valid line, or an exit with a status and text for a refused one. Most cases are rows of
 * two tables, and one looping test per table parses each row and compares the outcome with what
 * the row holds. Small helpers build the expected records and fill in defaults that the parser
 * supplies, so a row names little more than what its command line gives. The remaining two tests
 * compare whole exit texts, for a usage error and for the version. The tests share no changing
 * state, so they can run in any order.
 */
#include "front_ends/cli/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

using Args = std::vector<std::string>;
using Project = ProjectCommand;
using Comments = CommentsCommand;

// Turns an argument list into one readable line for failure messages. With {"compare", "", "b"} it
// gives "vantorel [compare] [] [b]", so an empty argument stays visible.
std::string joined(const Args& args) {
    // The program name is put in front here because the lists hold only what follows it.
    // parse_command_line gets the list as it stands, so a row must not start with the program
    // name.
    std::string out = "vantorel";
    // The brackets show where one argument ends and the next begins: "--name", "Sale of Acme"
    // prints as [--name] [Sale of Acme], which a plain join with spaces would not tell apart from
    // four arguments.
    for (const std::string& arg : args) out += " [" + arg + "]";
    return out;
}

// Fills in the author that the parser supplies when a compare or project compare line has no
// --author. The record comes in by value, so a row can pass a braced list with just the fields it
// sets and get the completed copy back.
CompareOutput compare_output(CompareOutput output) {
    // An empty author stands for "not given" here. The row with "--author=" expects a truly empty
    // author, so it has to write its record without this helper, which would turn "" into
    // "vantorel".
    if (output.author.empty()) output.author = "vantorel";
    return output;
}

// Does the same as compare_output for the record that untracked and project check share. Sanitize
// rows don't go through a helper, since their default is a different one, "Author".
UntrackedOutput untracked_output(UntrackedOutput output) {
    // Applies only to rows without --author. The untracked row that passes "Me" writes its record
    // directly, and would come through here unchanged as well.
    if (output.author.empty()) output.author = "vantorel";
    return output;
}

// The link as the parser leaves it when no link option is given: every field at its default except
// the role, which is "raised". Rows of update-issue need it too, even one that gives just
// --unlink, because the default role is filled in whether or not a link is asked for. Rows that
// set another link field, such as --change, write the role out themselves.
IssueLinkArgs raised_link() { return {.role = "raised"}; }

// Wraps a record twice, first as a project command and then as a whole command line, which is the
// nesting the parser returns for "project ...". The auto parameter lets one helper take both the
// types nested in Project, such as Project::New, and the separate ones, such as
// ProjectCompareArgs. Commands without a parent, such as compare or turn, go straight into Cli.
Cli project(auto record) { return Cli{Project{std::move(record)}}; }
// The same double wrapping for "comments ...". The record is moved through both layers, so strings
// and lists in it are handed on, not copied again.
Cli comments(auto record) { return Cli{Comments{std::move(record)}}; }

// One valid command line and the record it must give. The whole record is compared, so a row also
// checks that the parser left alone each field the row doesn't name.
struct Accepted {
    // Plain byte strings, one per argument, as a shell would hand them over after quoting. They
    // need not be UTF-8: one row passes "\xff.docx" as a path and expects the same bytes back.
    Args args;
    // Written with designated initialisers, which C++ accepts only in the order the fields are
    // declared, so a new field must go into the rows at its own place. Defaults that the parser
    // supplies, such as from = "base", to = "latest" or layout = "issues", are spelled out in the
    // rows that expect them.
    Cli expected;
};

// Every command line here must parse into exactly this record.
const std::vector<Accepted>& accepted() {
    // Built on the first call and kept until the program ends. The rows show that the parser
    // checks form and not meaning: the date "yesterday", the day "2024-02-30", the priority
    // "urgent" and the spaces around "  Liability cap " come through as typed. Options may stand
    // before, between or after positionals. A repeatable option collects its values in order and
    // keeps duplicates, so --document 1, SPA, 1 gives {"1", "SPA", "1"}. Ids are read as decimal:
    // "010" is 10 and not octal 8, "+3" is 3, and 4294967295 is the largest value.
    static const std::vector<Accepted> table = {
        // compare: defaults, the group "outputs" and the options that need --pdf.
        {{"compare", "a.docx", "b.docx", "-o", "out.docx"},
         Cli{CompareArgs{
             .original = "a.docx", .revised = "b.docx", .compare_output = compare_output({.output = "out.docx"})}}},
        {{"compare", "a.docx", "b.docx", "--pdf", "r.pdf"},
         Cli{CompareArgs{
             .original = "a.docx", .revised = "b.docx", .compare_output = compare_output({.pdf = "r.pdf"})}}},
        {{"compare", "-o", "x.docx", "a.docx", "--pdf", "r.pdf", "b.docx"},
         Cli{CompareArgs{.original = "a.docx",
                         .revised = "b.docx",
                         .compare_output = compare_output({.output = "x.docx", .pdf = "r.pdf"})}}},
        {{"compare", "a", "b", "--pdf", "r.pdf", "--against", "e1.docx", "--against", "3", "--pdf-changes-only",
          "--pdf-no-comments"},
         Cli{CompareArgs{
             .original = "a",
             .revised = "b",
             .compare_output = compare_output(
                 {.pdf = "r.pdf", .pdf_changes_only = true, .pdf_no_comments = true, .against = {"e1.docx", "3"}})}}},
        {{"compare", "a", "b", "-o", "x", "--author", "Käufer", "--date", "yesterday", "--ignore-formatting", "--json"},
         Cli{CompareArgs{
             .original = "a",
             .revised = "b",
             .compare_output =
                 {.output = "x", .author = "Käufer", .date = "yesterday", .ignore_formatting = true, .json = true}}}},
        // Attached values: the only way to give a value that starts with "-".
        {{"compare", "a", "b", "-ox.docx", "--pdf=r.pdf", "--author=-me-"},
         Cli{CompareArgs{.original = "a",
                         .revised = "b",
                         .compare_output = {.output = "x.docx", .pdf = "r.pdf", .author = "-me-"}}}},
        {{"compare", "a", "b", "-o=x.docx", "--author="},
         Cli{CompareArgs{.original = "a", .revised = "b", .compare_output = {.output = "x.docx", .author = ""}}}},
        // A dash alone is a value; after "--" everything is a positional.
        {{"compare", "-o", "-", "--", "-a.docx", "--json"},
         Cli{CompareArgs{
             .original = "-a.docx", .revised = "--json", .compare_output = compare_output({.output = "-"})}}},
        // A path is any string of the system, UTF-8 or not.
        {{"compare", "\xff.docx", "b", "-o", "x"},
         Cli{CompareArgs{.original = "\xff.docx", .revised = "b", .compare_output = compare_output({.output = "x"})}}},

        // sanitize
        {{"sanitize", "in.docx"}, Cli{SanitizeArgs{.input = "in.docx", .author = "Author"}}},
        {{"sanitize", "--accept-changes", "in.docx", "-o", "out.docx", "--author", "A. N. Other", "--remove-comments",
          "--json"},
         Cli{SanitizeArgs{.input = "in.docx",
                          .output = "out.docx",
                          .author = "A. N. Other",
                          .accept_changes = true,
                          .remove_comments = true,
                          .json = true}}},

        // untracked and turn
        {{"untracked", "sent.docx", "back.docx"},
         Cli{UntrackedArgs{.sent = "sent.docx", .received = "back.docx", .untracked_output = untracked_output({})}}},
        {{"untracked", "s", "r", "-o", "x.docx", "--pdf", "x.pdf", "--author", "Me", "--ignore-formatting", "--json"},
         Cli{UntrackedArgs{
             .sent = "s",
             .received = "r",
             .untracked_output =
                 {.output = "x.docx", .pdf = "x.pdf", .author = "Me", .ignore_formatting = true, .json = true}}}},
        {{"turn", "s", "r", "--decline", "3", "--decline", "the fee", "--accept", "5"},
         Cli{TurnArgs{.sent = "s", .received = "r", .turn_decisions = {.decline = {"3", "the fee"}, .accept = {"5"}}}}},
        {{"turn", "s", "r", "--ignore-formatting", "--decline-all", "--accept", "2", "--list", "--json", "-o",
          "w.docx"},
         Cli{TurnArgs{.sent = "s",
                      .received = "r",
                      .output = "w.docx",
                      .turn_decisions = {.decline_all = true, .accept = {"2"}, .list = true, .json = true},
                      .ignore_formatting = true}}},

        // mcp
        {{"mcp"}, Cli{Mcp{}}},

        // comments
        {{"comments", "list", "d.docx", "--json", "--all"},
         comments(Comments::List{.document = "d.docx", .all = true, .json = true})},
        {{"comments", "add", "d.docx", "--quote", "the Seller"},
         comments(Comments::Add{.document = "d.docx", .quote = "the Seller", .text = ""})},
        {{"comments", "add", "d.docx", "--tag", "a", "Say who.", "--quote", "the Seller", "--near", "shall", "--tag",
          "b", "--author", "Ann", "--comments-dir", "notes"},
         comments(Comments::Add{.document = "d.docx",
                                .quote = "the Seller",
                                .near = "shall",
                                .tags = {"a", "b"},
                                .author = "Ann",
                                .text = "Say who.",
                                .comments_store = {.comments_dir = "notes"}})},
        {{"comments", "reply", "d.docx", "3", "Done.", "--resolve"},
         comments(Comments::Reply{.document = "d.docx", .id = 3, .text = "Done.", .resolve = true})},
        {{"comments", "resolve", "d.docx", "4294967295"},
         comments(Comments::Resolve{.document = "d.docx", .id = 4294967295u})},
        {{"comments", "resolve", "d.docx", "010", "--reopen", "--author", "Ann"},
         comments(Comments::Resolve{.document = "d.docx", .id = 10, .reopen = true, .author = "Ann"})},
        {{"comments", "remove", "d.docx", "0"}, comments(Comments::Remove{.document = "d.docx", .id = 0})},
        {{"comments", "remove", "d.docx", "+3"}, comments(Comments::Remove{.document = "d.docx", .id = 3})},
        {{"comments", "export", "d.docx", "-o", "c.docx"},
         comments(Comments::Export{.document = "d.docx", .output = "c.docx"})},
        {{"comments", "export", "d.docx", "--markdown", "c.md"},
         comments(Comments::Export{.document = "d.docx", .markdown = "c.md"})},
        {{"comments", "export", "d.docx", "-o", "c.docx", "--markdown", "c.md", "--all", "--author", "Ann"},
         comments(
             Comments::Export{
                 .document = "d.docx", .output = "c.docx", .markdown = "c.md", .all = true, .author = "Ann"})},
        {{"comments", "carry", "v1.docx", "v2.docx", "--comments-dir", "notes"},
         comments(
             Comments::Carry{.earlier = "v1.docx", .later = "v2.docx", .comments_store = {.comments_dir = "notes"}})},
        {{"comments", "carry", "v1.docx", "v2.docx"},
         comments(Comments::Carry{.earlier = "v1.docx", .later = "v2.docx"})},

        // project: documents and versions
        {{"project", "new", "matter", "--json"}, project(Project::New{.dir = "matter", .json = true})},
        {{"project", "new", "matter", "--name", "Sale of Acme", "--our-party", "Seller"},
         project(Project::New{.dir = "matter", .name = "Sale of Acme", .our_party = "Seller"})},
        {{"project", "set", "p.vantorel", "--our-party", ""},
         project(Project::Set{.project = "p.vantorel", .our_party = ""})},
        {{"project", "set", "p.vantorel"}, project(Project::Set{.project = "p.vantorel"})},
        {{"project", "add-document", "p", "--folder", "annexes"},
         project(Project::AddDocument{.project = "p", .folder = "annexes"})},
        {{"project", "add-document", "p", "Share Purchase Agreement"},
         project(Project::AddDocument{.project = "p", .name = "Share Purchase Agreement"})},
        {{"project", "add-document", "p", "SPA", "--folder", "spa"},
         project(Project::AddDocument{.project = "p", .name = "SPA", .folder = "spa"})},
        {{"project", "add-version", "p", "2", "v3.docx", "--ours"},
         project(Project::AddVersion{.project = "p", .document = "2", .file = "v3.docx", .ours = true})},
        {{"project", "add-version", "p", "SPA", "v3.docx", "--party", "Buyer", "--label", "Buyer's comments", "--date",
          "last Tuesday", "--note", "by e-mail"},
         project(Project::AddVersion{.project = "p",
                                     .document = "SPA",
                                     .file = "v3.docx",
                                     .label = "Buyer's comments",
                                     .party = "Buyer",
                                     .date = "last Tuesday",
                                     .note = "by e-mail"})},
        {{"project", "list", "p"}, project(Project::List{.project = "p"})},

        // project: comparisons, reports, checks and turns
        {{"project", "compare", "p", "SPA", "-o", "x.docx"},
         project(ProjectCompareArgs{.project = "p",
                                    .document = "SPA",
                                    .from = "base",
                                    .to = "latest",
                                    .compare_output = compare_output({.output = "x.docx"})})},
        {{"project", "compare", "p", "SPA", "v2", "--pdf", "r.pdf", "--against", "v1", "--against", "base"},
         project(ProjectCompareArgs{.project = "p",
                                    .document = "SPA",
                                    .from = "v2",
                                    .to = "latest",
                                    .compare_output = compare_output({.pdf = "r.pdf", .against = {"v1", "base"}})})},
        // A relative version reaches a positional only after "--".
        {{"project", "compare", "p", "SPA", "-o", "x.docx", "--", "-2", "latest"},
         project(ProjectCompareArgs{.project = "p",
                                    .document = "SPA",
                                    .from = "-2",
                                    .to = "latest",
                                    .compare_output = compare_output({.output = "x.docx"})})},
        {{"project", "report", "p", "--pdf", "r.pdf"},
         project(ProjectReportArgs{.project = "p", .pdf = "r.pdf", .author = "vantorel"})},
        {{"project",
          "report",
          "p",
          "--document",
          "1",
          "--pdf",
          "r.pdf",
          "--document",
          "SPA",
          "--document",
          "1",
          "--title",
          "Round 2",
          "--pdf-changes-only",
          "--pdf-no-comments",
          "--author",
          "Me",
          "--date",
          "now",
          "--ignore-formatting",
          "--json"},
         project(ProjectReportArgs{.project = "p",
                                   .pdf = "r.pdf",
                                   .documents = {"1", "SPA", "1"},
                                   .title = "Round 2",
                                   .pdf_changes_only = true,
                                   .pdf_no_comments = true,
                                   .author = "Me",
                                   .date = "now",
                                   .ignore_formatting = true,
                                   .json = true})},
        {{"project", "check", "p", "SPA"},
         project(ProjectCheckArgs{
             .project = "p", .document = "SPA", .version = "latest", .untracked_output = untracked_output({})})},
        {{"project", "check", "p", "SPA", "v3", "--against", "sent", "-o", "x.docx", "--pdf", "x.pdf"},
         project(ProjectCheckArgs{.project = "p",
                                  .document = "SPA",
                                  .version = "v3",
                                  .against = "sent",
                                  .untracked_output = untracked_output({.output = "x.docx", .pdf = "x.pdf"})})},
        {{"project", "turn", "p", "SPA"}, project(ProjectTurnArgs{.project = "p", .document = "SPA", .from = "base"})},
        {{"project", "turn", "p", "SPA", "v2", "v4", "--no-review", "--decline", "1", "--decline-all", "--accept", "2",
          "--list", "--json"},
         project(ProjectTurnArgs{
             .project = "p",
             .document = "SPA",
             .from = "v2",
             .to = "v4",
             .turn_decisions = {.decline = {"1"}, .decline_all = true, .accept = {"2"}, .list = true, .json = true},
             .no_review = true})},

        // project: the issues list
        {{"project", "issues", "P"}, project(IssuesArgs{.project = "P", .layout = "issues"})},
        {{"project", "issues", "P", "--open", "--drifted"},
         project(IssuesArgs{.project = "P", .open = true, .drifted = true, .layout = "issues"})},
        {{"project", "issues", "P", "--status", "parked", "--drifted", "--json", "--document", "SPA"},
         project(IssuesArgs{.project = "P",
                            .document = "SPA",
                            .status = "parked",
                            .drifted = true,
                            .json = true,
                            .layout = "issues"})},
        {{"project", "issues", "P", "--export", "table.xlsx", "--layout", "comments"},
         project(IssuesArgs{.project = "P", .export_ = "table.xlsx", .layout = "comments"})},
        {{"project", "issues", "P", "--closed", "--export", "table.pdf"},
         project(IssuesArgs{.project = "P", .closed = true, .export_ = "table.pdf", .layout = "issues"})},
        {{"project", "add-issue", "P"}, project(AddIssueArgs{.project = "P", .issue_link = raised_link()})},
        {{"project", "add-issue", "P", "--change", "3"},
         project(AddIssueArgs{.project = "P", .issue_link = {.change = "3", .role = "raised"}})},
        {{"project", "add-issue", "P", "--role", "resolved"},
         project(AddIssueArgs{.project = "P", .issue_link = {.role = "resolved"}})},
        {{"project",
          "add-issue",
          "P",
          "--document",
          "SPA",
          "--topic",
          "  Liability cap ",
          "--clause",
          "12.3",
          "--our-position",
          "1x fees",
          "--their-position",
          "uncapped",
          "--priority",
          "high",
          "--owner",
          "Ann",
          "--status",
          "open",
          "--note",
          "n",
          "--response",
          "accepted as amended",
          "--raised",
          "2024-02-30",
          "--group",
          "Payment",
          "--from",
          "v1",
          "--to",
          "v2",
          "--json"},
         project(AddIssueArgs{.project = "P",
                              .document = "SPA",
                              .issue_fields = {.topic = "  Liability cap ",
                                               .clause = "12.3",
                                               .our_position = "1x fees",
                                               .their_position = "uncapped",
                                               .priority = "high",
                                               .owner = "Ann",
                                               .status = "open",
                                               .note = "n",
                                               .response = "accepted as amended",
                                               .raised = "2024-02-30"},
                              .issue_link = {.group = "Payment", .from = "v1", .to = "v2", .role = "raised"},
                              .json = true})},
        {{"project", "update-issue", "P", "7", "--priority", "none", "--response", "none"},
         project(UpdateIssueArgs{.project = "P",
                                 .id = 7,
                                 .issue_fields = {.priority = "none", .response = "none"},
                                 .issue_link = raised_link()})},
        {{"project", "update-issue", "P", "7", "--priority", "urgent"},
         project(UpdateIssueArgs{
             .project = "P", .id = 7, .issue_fields = {.priority = "urgent"}, .issue_link = raised_link()})},
        {{"project", "update-issue", "P", "4294967295"},
         project(UpdateIssueArgs{.project = "P", .id = 4294967295u, .issue_link = raised_link()})},
        {{"project", "update-issue", "P", "7", "--unlink"},
         project(UpdateIssueArgs{.project = "P", .id = 7, .issue_link = raised_link(), .unlink = true})},
        {{"project", "update-issue", "P", "7", "--document", "2", "--change", "the fee", "--role", "resolved",
          "--acknowledge-drift", "--json"},
         project(UpdateIssueArgs{.project = "P",
                                 .id = 7,
                                 .document = "2",
                                 .issue_link = {.change = "the fee", .role = "resolved"},
                                 .acknowledge_drift = true,
                                 .json = true})},

        // project: upkeep, statuses and the memo
        {{"project", "check-issues", "P", "--json"}, project(Project::CheckIssues{.project = "P", .json = true})},
        {{"project", "remove-issue", "P", "0"}, project(Project::RemoveIssue{.project = "P", .id = 0})},
        {{"project", "issue-statuses", "P"}, project(Project::IssueStatuses{.project = "P"})},
        {{"project", "issue-statuses", "P", "open", "--closed", "closed", "for client", "--closed", "agreed"},
         project(
             Project::IssueStatuses{.project = "P", .names = {"open", "for client"}, .closed = {"closed", "agreed"}})},
        {{"project", "issue-statuses", "P", "open", "parked", "for client", "--closed", "parked", "--decisions",
          "none"},
         project(Project::IssueStatuses{
             .project = "P", .names = {"open", "parked", "for client"}, .closed = {"parked"}, .decisions = "none"})},
        {{"project", "key-changes", "P", "SPA", "-o", "memo.pdf"},
         project(
             KeyChangesArgs{.project = "P", .document = "SPA", .from = "base", .to = "latest", .output = "memo.pdf"})},
        {{"project", "key-changes", "P", "SPA", "v2", "--output", "memo.docx", "--status", "none", "--json"},
         project(KeyChangesArgs{.project = "P",
                                .document = "SPA",
                                .from = "v2",
                                .to = "latest",
                                .output = "memo.docx",
                                .status = "none",
                                .json = true})},
        {{"project", "key-changes", "P", "SPA", "v1", "v2", "-o", "memo.pdf"},
         project(KeyChangesArgs{.project = "P", .document = "SPA", .from = "v1", .to = "v2", .output = "memo.pdf"})},
    };
    // A reference to the static table, so callers copy no rows and may keep references to them for
    // as long as the test runs.
    return table;
}

// Goes through the whole table even when rows fail, so one run reports each command line that is
// refused or read wrongly. To cover a new option, add a row to the table; the loop needs no
// change.
TEST(CommandLine, ParsesIntoTheRecord) {
    for (const Accepted& row : accepted()) {
        // The trace lasts until the end of this pass of the loop and is added to each failure
        // raised in it. Without it a failure would show the line of the check but not which row
        // was being parsed.
        SCOPED_TRACE(joined(row.args));
        // The result is a variant that holds either the parsed record or an exit. It is kept in a
        // local because the pointer taken from it next points into it.
        CliParse parsed = parse_command_line(row.args);
        // get_if gives a null pointer when the variant holds the other alternative, so the body
        // runs just for a refused line. This has to come before the std::get below, which expects
        // a parsed record.
        if (const CliExit* exit = std::get_if<CliExit>(&parsed)) {
            // Shows the status and the parser's full text, since that text says why the line was
            // refused. ADD_FAILURE marks the test as failed but doesn't leave it.
            ADD_FAILURE() << "refused with status " << exit->status << ":\n" << exit->text;
            // Without this the std::get<Cli> below would throw on the exit alternative and end the
            // test at this row, leaving the later rows unchecked.
            continue;
        }
        // Compares the complete records, including the command chosen: the right field values
        // under the wrong subcommand would still fail. A mismatch reports only that the comparison
        // was false, so the trace with the command line is what leads to the row.
        EXPECT_TRUE(std::get<Cli>(parsed) == row.expected);
    }
}

// One command line that must be refused and a piece of the message expected for it. The status
// isn't stored per row, because each refusal in this table has to end with 2.
struct Refused {
    // Apart from the mistake under test, a row should be complete. In {"compare", "a", "b", "-o",
    // "x", "--version"} the paths and the output are given so that a missing argument can't be
    // what gets reported instead.
    Args args;
    // Matched anywhere in that line, so it can be as short as the case allows. For options that
    // rule each other out it is just "excludes", which holds for --ours before --party and for the
    // reverse order without fixing which option is named first.
    std::string message;  // part of the error line
};

// Every command line here is a usage error: status 2, and the parser's message
// on its first line.
const std::vector<Refused>& refused() {
    // Several rows pair with accepted ones. "project issues P" is fine with its default layout,
    // but an explicit --layout needs --export. "-1" as an id is taken for an option and refused as
    // unexpected; after "--" it reaches ID and fails as a number. 4294967296 is one above the
    // largest 32-bit value. In the UTF-8 rows, "\xc3(" starts a two-byte character without its
    // second byte, and "\xed\xa0\x80" encodes a surrogate, which UTF-8 forbids. The bytes count as
    // an error there because the value is text; a path may hold them.
    static const std::vector<Refused> table = {
        // Names that the definition does not have, and prefixes of names.
        {{"compar", "a", "b"}, "unrecognized subcommand 'compar'"},
        {{"project", "add-vers", "p", "d", "f"}, "unrecognized subcommand 'add-vers'"},
        {{"project", "list", "p", "--js"}, "unexpected argument '--js' found"},
        {{"--json", "compare", "a", "b", "-o", "x"}, "unexpected argument '--json' found"},
        {{"compare", "a", "b", "-o", "x", "--version"}, "unexpected argument '--version' found"},
        {{"compare", "a", "b", "-o", "x", "-V"}, "unexpected argument '-V' found"},
        {{"mcp", "--json"}, "unexpected argument '--json' found"},
        {{"mcp", "x"}, "unexpected argument 'x' found"},
        {{"untracked", "s", "r", "--decline", "3"}, "unexpected argument '--decline' found"},
        {{"turn", "s", "r", "--pdf", "x.pdf"}, "unexpected argument '--pdf' found"},
        {{"turn", "s", "r", "--author", "Me"}, "unexpected argument '--author' found"},
        {{"comments", "remove", "d", "1", "--author", "Ann"}, "unexpected argument '--author' found"},
        {{"comments", "--comments-dir", "notes", "carry", "a", "b"}, "unexpected argument '--comments-dir' found"},
        {{"--", "compare"}, "unexpected argument 'compare' found"},
        {{"--"}, "A subcommand is required"},
        {{"project", "--"}, "A subcommand is required"},

        // Missing required arguments and groups.
        {{"compare", "a.docx", "b.docx"}, "At least 1 option from [-o,--output,--pdf] is required"},
        {{"project", "compare", "p", "d"}, "At least 1 option from [-o,--output,--pdf] is required"},
        {{"compare", "a.docx", "-o", "x"}, "REVISED is required"},
        {{"sanitize"}, "INPUT is required"},
        {{"untracked", "s"}, "RECEIVED is required"},
        {{"turn"}, "SENT is required"},
        {{"comments", "list"}, "DOCUMENT is required"},
        {{"comments", "add", "d.docx", "Say who."}, "--quote is required"},
        {{"comments", "reply", "d.docx", "3"}, "TEXT is required"},
        {{"comments", "export", "d.docx"}, "At least 1 option from [-o,--output,--markdown] is required"},
        {{"project", "new", "--name", "N"}, "DIR is required"},
        {{"project", "add-document", "p"}, "At least 1 option from [NAME,--folder] is required"},
        {{"project", "add-version", "p", "SPA"}, "FILE is required"},
        {{"project", "compare", "p", "-o", "x"}, "DOCUMENT is required"},
        {{"project", "report", "p", "--title", "T", "--json", "--document", "1"}, "--pdf is required"},
        {{"project", "update-issue", "P"}, "ID is required"},
        {{"project", "key-changes", "P", "SPA", "v1", "v2", "--status", "x", "--json"}, "--output is required"},

        // Requirements and conflicts; a default does not count as given.
        {{"compare", "a", "b", "-o", "x", "--against", "v1"}, "--against requires --pdf"},
        {{"compare", "a", "b", "-o", "x", "--pdf-changes-only"}, "--pdf-changes-only requires --pdf"},
        {{"compare", "a", "b", "-o", "x", "--pdf-no-comments"}, "--pdf-no-comments requires --pdf"},
        {{"project", "compare", "p", "d", "-o", "x", "--against", "v1"}, "--against requires --pdf"},
        {{"project", "add-version", "p", "d", "f", "--ours", "--party", "Buyer"}, "excludes"},
        {{"project", "add-version", "p", "d", "f", "--party", "Buyer", "--ours"}, "excludes"},
        {{"project", "issues", "P", "--open", "--closed"}, "excludes"},
        {{"project", "issues", "P", "--status", "open", "--open"}, "excludes"},
        {{"project", "issues", "P", "--closed", "--status", "agreed"}, "excludes"},
        {{"project", "issues", "P", "--layout", "comments"}, "--layout requires --export"},
        {{"project", "add-issue", "P", "--change", "3", "--group", "Payment"}, "excludes"},
        {{"project", "update-issue", "P", "1", "--group", "Payment", "--change", "3"}, "excludes"},

        // Two values for a single option; a flag given twice or given a value.
        {{"compare", "a", "b", "-o", "x", "-o", "y"}, "--output was given twice"},
        {{"compare", "a", "b", "-o", "x", "--output=y"}, "--output was given twice"},
        {{"project", "report", "p", "--pdf", "r", "--title", "A", "--title", "B"}, "--title was given twice"},
        {{"project", "issue-statuses", "P", "--decisions", "a", "--decisions", "b"}, "--decisions was given twice"},
        {{"project", "key-changes", "P", "D", "-o", "a", "--status", "x", "--status", "y"}, "--status was given twice"},
        {{"comments", "add", "d", "--quote", "q", "--author", "A", "--author", "B"}, "--author was given twice"},
        {{"turn", "s", "r", "--list", "--list"}, "--list was given twice"},
        {{"project", "list", "p", "--json", "--json"}, "--json was given twice"},
        {{"project", "turn", "p", "d", "--no-review", "--no-review"}, "--no-review was given twice"},
        {{"compare", "a", "b", "-o", "x", "--json=true"}, "unexpected value 'true' for '--json' found"},
        {{"compare", "a", "b", "-o", "x", "--json="}, "unexpected value '' for '--json' found"},
        {{"--help=all"}, "unexpected value 'all' for '--help' found"},

        // An option that takes a value, without one; a value starting with "-".
        {{"compare", "a", "b", "-o"}, "a value is required for '--output <OUTPUT>' but none was supplied"},
        {{"turn", "s", "r", "--decline"}, "a value is required for '--decline <CHANGE>' but none was supplied"},
        {{"compare", "a", "b", "--author", "-x", "-o", "y"},
         "a value is required for '--author <AUTHOR>' but none was supplied; to give a value that starts with '-', "
         "write '--author=-x'"},
        {{"compare", "a", "b", "-o", "--pdf", "r.pdf"}, "a value is required for '--output <OUTPUT>'"},
        {{"project", "issue-statuses", "P", "--closed", "--decisions", "x"},
         "a value is required for '--closed <NAME>'"},

        // Positionals beyond the last; a version reference that starts with "-"
        // reads as an option unless "--" comes first.
        {{"compare", "a", "b", "c", "-o", "x"}, "unexpected argument 'c' found"},
        {{"project", "compare", "p", "d", "-2", "-o", "x"},
         "unexpected argument '-2' found; to give '-2' as a value, write it after '--'"},
        {{"project", "compare", "p", "d", "a", "b", "c", "-o", "x"}, "unexpected argument 'c' found"},
        {{"project", "turn", "p", "d", "a", "b", "c"}, "unexpected argument 'c' found"},
        {{"project", "check", "p", "d", "v", "w"}, "unexpected argument 'w' found"},
        {{"project", "report", "p", "q", "--pdf", "r"}, "unexpected argument 'q' found"},
        {{"project", "check-issues", "P", "x"}, "unexpected argument 'x' found"},
        {{"project", "remove-issue", "P", "1", "2"}, "unexpected argument '2' found"},
        {{"project", "issues", "P", "x"}, "unexpected argument 'x' found"},
        {{"project", "add-issue", "P", "x"}, "unexpected argument 'x' found"},
        {{"project", "key-changes", "P", "D", "a", "b", "c", "-o", "x"}, "unexpected argument 'c' found"},

        // Numbers: decimal digits only, 0 to 4294967295.
        {{"comments", "resolve", "d", "4294967296"}, "ID: '4294967296' is not a whole number from 0 to 4294967295"},
        {{"comments", "resolve", "d", "word"}, "ID: 'word' is not a whole number from 0 to 4294967295"},
        {{"comments", "resolve", "d", "0x10"}, "ID: '0x10' is not a whole number"},
        {{"comments", "resolve", "d", " 3"}, "ID: ' 3' is not a whole number"},
        {{"comments", "resolve", "d", "-1"}, "unexpected argument '-1' found"},
        {{"project", "update-issue", "P", "4294967296"}, "ID: '4294967296' is not a whole number"},
        {{"project", "update-issue", "P", "7a"}, "ID: '7a' is not a whole number"},
        {{"project", "remove-issue", "P", "3a"}, "ID: '3a' is not a whole number"},
        {{"project", "remove-issue", "P", "-1"}, "unexpected argument '-1' found"},
        {{"project", "remove-issue", "P", "--", "-1"}, "ID: '-1' is not a whole number"},

        // Empty paths and text that is not UTF-8.
        {{"compare", "a", "b", "-o", ""}, "--output: a path cannot be empty"},
        {{"compare", "", "b", "-o", "x"}, "ORIGINAL: a path cannot be empty"},
        {{"comments", "list", "d", "--comments-dir="}, "--comments-dir: a path cannot be empty"},
        {{"project", "key-changes", "P", "D", "-o="}, "--output: a path cannot be empty"},
        {{"compare", "a", "b", "-o", "x", "--author", "\xc3("}, "--author: the value is not valid UTF-8"},
        {{"project", "add-version", "p", "\xed\xa0\x80", "f"}, "DOCUMENT: the value is not valid UTF-8"},

        // The help subcommand names only subcommands.
        {{"help", "bogus"}, "unrecognized subcommand 'bogus'"},
        {{"help", "compare", "extra"}, "unrecognized subcommand 'extra'"},
    };
    // Returned by reference like the accepted rows, from a table that is built once, on first use.
    return table;
}

// Checks three things for each row: the exit status, the "error: " prefix, and the row's fragment
// on the first line. All are non-fatal, so one row can report more than one mismatch and the later
// rows still run.
TEST(CommandLine, RefusesWithStatusTwoAndTheParsersMessage) {
    for (const Refused& row : refused()) {
        SCOPED_TRACE(joined(row.args));
        // Needs a name of its own: the exit pointer on the next line refers into this variant and
        // is used until the end of the pass.
        CliParse parsed = parse_command_line(row.args);
        // Null here means that the parser accepted a line it should have refused. The pointer is
        // used without further checks once that case is out of the way.
        const CliExit* exit = std::get_if<CliExit>(&parsed);
        if (!exit) {
            ADD_FAILURE() << "accepted";
            // Skips the checks below, which would go through a null pointer.
            continue;
        }
        // Separates a usage error from an exit that isn't one: the version request further down
        // also returns a CliExit, but with status 0.
        EXPECT_EQ(exit->status, 2);
        // Only the first line is searched, because the usage text after it names options too. For
        // "error: --pdf is required", the usage line also contains "--pdf", so searching
        // everything could match in the wrong place. If the text has no line break, find returns
        // npos and substr takes the whole text.
        const std::string first_line = exit->text.substr(0, exit->text.find('\n'));
        // rfind with position 0 can match only at the very start, so it gives 0 when the line
        // begins with "error: " and npos otherwise. The whole text is printed on failure, since
        // the first line alone may not explain the refusal.
        EXPECT_EQ(first_line.rfind("error: ", 0), 0u) << exit->text;
        // npos means that the fragment is missing. This is where a reworded message in the parser
        // shows up, and the row's text then has to follow it.
        EXPECT_NE(first_line.find(row.message), std::string::npos) << exit->text;
    }
}

// The table checks only the first line of a refusal, so this test fixes the rest: the layout of
// the text and which command's usage it shows. The mistake lies in "project report", so the usage
// must be for that subcommand and not for the program or for "project".
TEST(CommandLine, UsageErrorShowsTheUsageOfTheCommandInError) {
    // The project is given and just the required --pdf is left out, so there is one thing to
    // complain about.
    const CliParse parsed = parse_command_line({"project", "report", "p"});
    // An ASSERT, because the std::get in the next check would throw if the line had been accepted.
    ASSERT_TRUE(std::holds_alternative<CliExit>(parsed));
    // Compares status and text together, down to the last line break. The text has three parts
    // with a blank line between them: the error, the usage and the hint about --help. In the
    // usage, the required option stands after [OPTIONS] and before the positional, with its value
    // name in angle brackets.
    EXPECT_EQ(std::get<CliExit>(parsed), (CliExit{2,
                                                  "error: --pdf is required\n\n"
                                                  "Usage: vantorel project report [OPTIONS] --pdf <PDF> <PROJECT>\n\n"
                                                  "For more information, try '--help'.\n"}));
}

// The version option belongs to the program itself. Before any subcommand it prints the version
// and ends with status 0; after one it is an unknown option like any other.
TEST(CommandLine, VersionOnlyOnTheRoot) {
    // The third list shows that the version wins over what follows: "compare" without its paths
    // would be refused on its own, yet "-V compare" still has to succeed.
    for (const Args& args : {Args{"--version"}, Args{"-V"}, Args{"-V", "compare"}}) {
        SCOPED_TRACE(joined(args));
        // The version number is written out here, so it has to be changed together with the
        // program's. std::get throws when a line parses into a command, and the test then ends
        // with that exception.
        EXPECT_EQ(std::get<CliExit>(parse_command_line(args)), (CliExit{0, "vantorel 0.21.0\n"}));
    }
    // The same option one level down. "project" alone would also be refused for want of a
    // subcommand, so this checks just the status; the table of refused lines has the message for
    // --version after compare.
    EXPECT_EQ(std::get<CliExit>(parse_command_line({"project", "--version"})).status, 2);
}

}  // namespace
}  // namespace vantorel
