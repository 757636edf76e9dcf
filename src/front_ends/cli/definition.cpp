/*
 * Builds the tree of commands, arguments and groups that describes the program's command line, and
 * looks entries up in it. Small helpers complete each argument's table entry, shared functions
 * append the same set of arguments to several commands, and one function per subcommand puts its
 * spec together; cli_command() joins them under the root. The tree is plain data held by value:
 * nothing here parses or runs a command. Relations between arguments (needs, conflicts,
 * required_unless, group members) are written as ids, so renaming an id means changing every
 * relation that names it. The ids must also agree with the conversion that reads the matches back
 * by them.
 */
#include "front_ends/cli/definition.h"

#include <algorithm>
#include <utility>

#include "support/base/defaults.h"

namespace vantorel {
namespace {

// An option's long name is its id in kebab case, its value name the id in
// upper case, unless the table names others.
std::string kebab_case(std::string_view id) {
    // Works on a copy, since the id itself must keep its underscores: relations, groups and
    // find_arg() use that form. For example, `pdf_changes_only` gives the long name
    // `pdf-changes-only`.
    std::string out(id);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

std::string upper_case(std::string_view id) {
    std::string out(id);
    // Changes only ASCII letters and does not depend on the locale. Underscores stay, so
    // `our_position` becomes the value name `OUR_POSITION` while its long name is `our-position`.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Takes the entry by value and returns it completed, so a table row can be written in place as a
// braced list. The long name is not filled in, because a positional is recognised by its place.
// That place comes from the order in which a command's positionals are added, so reordering the
// pushes changes the command line.
ArgSpec positional(ArgSpec arg) {
    arg.positional = true;
    if (arg.value_name.empty()) arg.value_name = upper_case(arg.id);
    return arg;
}

// Fills only what the row left empty, so a name given in the table wins over the derived one.
// `comments_dir` names DIR as its value and still gets the long name `comments-dir`. A flag takes
// no value and so gets no value name.
ArgSpec option(ArgSpec arg) {
    if (arg.long_name.empty()) arg.long_name = kebab_case(arg.id);
    if (arg.value_name.empty() && arg.kind != ArgKind::Flag) arg.value_name = upper_case(arg.id);
    return arg;
}

ArgSpec flag(ArgSpec arg) {
    // The kind has to be set before option() runs: option() looks at it to decide on a value name,
    // and would otherwise give `json` the value name JSON as if it took one.
    arg.kind = ArgKind::Flag;
    return option(std::move(arg));
}

// Joins the parts with one blank line between them and none at either end: two parts A and B give
// "A\n\nB". The commands that use it repeat their `about` sentence, with a full stop, as the first
// part, so a change to one of the two texts has to be made in the other as well.
std::string paragraphs(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* part : parts) {
        if (!out.empty()) out += "\n\n";
        out += part;
    }
    return out;
}

// The group "The fields of an issue" lists all its members and restricts nothing.
GroupSpec group_of(std::string id, const std::vector<ArgSpec>& args, std::size_t from) {
    // Holds copies of the ids, not references to the arguments, so the argument vector may grow or
    // be moved afterwards. Arguments added after this call are not members.
    GroupSpec group{.id = std::move(id)};
    // Covers the arguments from index `from` to the end as the vector stands now. The caller
    // therefore notes the size before adding its own arguments and calls this after the last of
    // them. If nothing was added in between, the group has no members.
    for (std::size_t i = from; i < args.size(); ++i) group.members.push_back(args[i].id);
    return group;
}

// The first positional of every `project` subcommand except `new`, which takes a folder because
// there is no project file yet. The conversion reads it by the id `project`, so the subcommands
// have to share that one.
ArgSpec project_file() {
    return positional({.id = "project",
                       .kind = ArgKind::Path,
                       .required = true,
                       .help = "The project file, or the matter folder holding it"});
}

// For subcommands that cannot work without one document. Those where the document is optional
// define an option with the same id `document` instead, so a command can have one or the other but
// not both. The value is not a path kind, because a number or a name is accepted too.
ArgSpec document_name() {
    return positional({.id = "document", .required = true, .help = "The document: its number, name or folder"});
}

// What a comparison writes, and how; with its group "outputs".
void add_compare_output(CommandSpec& command) {
    // Shared by `compare` and `project compare`, so a change here alters both command lines.
    // Neither caller may add an id that is used here, `json` and `pdf` included: find_arg() would
    // return only the first of the two.
    auto& args = command.args;
    args.push_back(option({.id = "output",
                           .short_name = 'o',
                           .kind = ArgKind::Path,
                           .help = "Where to write the redline document (Word documents only)"}));
    args.push_back(
        option({.id = "pdf", .kind = ArgKind::Path, .help = "Where to write the comparison as a PDF report"}));
    // This and the other report settings below need `pdf`, because they shape the PDF report only.
    // With `--output` alone they would have nothing to act on, so that combination is ruled out
    // instead of being ignored silently.
    args.push_back(flag({.id = "pdf_changes_only",
                         .needs = {"pdf"},
                         .help = "Show only the changed paragraphs in the PDF report, with one paragraph of context "
                                 "around each"}));
    args.push_back(flag({.id = "pdf_no_comments",
                         .needs = {"pdf"},
                         .help = "Leave the Word comments of the two documents out of the PDF report"}));
    // One definition serves two commands that read the value differently: a file path with
    // `compare`, a version name with `project compare`. That is why the kind is not set to Path
    // here, unlike that of the output options. The value name is given because the derived AGAINST
    // would say nothing about what to pass.
    args.push_back(option(
        {.id = "against",
         .value_name = "EARLIER",
         .repeatable = true,
         .needs = {"pdf"},
         .help = "Also compare the revised document with this earlier version, in the same PDF report (repeatable). "
                 "Each reader then reads the comparison with the version they last reviewed; changes made after a "
                 "newer earlier version are marked with it. With `compare`, a file (the original comes first, then "
                 "these in the order given); with `project compare`, a version, named as FROM is (newest first in "
                 "the report)"}));
    args.push_back(option({.id = "author",
                           .default_value = std::string(kDefaultChangeAuthor),
                           .help = "Author recorded on the tracked changes"}));
    // Has no default_value, since the current time is known only when the command runs and a text
    // in this table is fixed. The conversion has to accept that the option is absent.
    args.push_back(option({.id = "date",
                           .help = "Timestamp recorded on the tracked changes (YYYY-MM-DDThh:mm:ssZ). Defaults to the "
                                   "current time"}));
    args.push_back(flag(
        {.id = "ignore_formatting", .help = "Do not record formatting differences (bold, style, ...) as changes"}));
    args.push_back(flag({.id = "json", .help = "Print the change summary as JSON"}));
    // Required and multiple together mean at least one of the two and possibly both: `--output
    // a.docx`, `--pdf a.pdf` or the pair are accepted, neither is refused. Without the group, a
    // comparison could run and write no document at all. The members are named by id and must
    // exist in the same command.
    command.groups.push_back({.id = "outputs", .members = {"output", "pdf"}, .required = true, .multiple = true});
}

// What the check for untracked changes writes; no group and no relations.
void add_untracked_output(CommandSpec& command) {
    // Reuses ids of add_compare_output() such as `output`, `pdf` and `json`, so one command can
    // take only one of the two sets. Here neither file is required, because the untracked changes
    // are listed in any case and a run without files is a normal one.
    auto& args = command.args;
    args.push_back(option({.id = "output",
                           .short_name = 'o',
                           .kind = ArgKind::Path,
                           .help = "Where to write the redline of the changes made without tracking"}));
    args.push_back(
        option({.id = "pdf", .kind = ArgKind::Path, .help = "Where to write those changes as a PDF report"}));
    args.push_back(option({.id = "author",
                           .default_value = std::string(kDefaultChangeAuthor),
                           .help = "Author recorded on the redline's tracked changes"}));
    args.push_back(flag({.id = "ignore_formatting", .help = "Do not report formatting differences"}));
    args.push_back(flag({.id = "json", .help = "Print the result as JSON"}));
}

// What is decided on the changes of a draft; no relations.
void add_turn_decisions(CommandSpec& command) {
    auto& args = command.args;
    // The value stays text and is not a Number, because it may be either a position such as `3` or
    // words from the change. Which of the two it is gets decided after parsing. The id is singular
    // although several values can be collected under it.
    args.push_back(option({.id = "decline",
                           .value_name = "CHANGE",
                           .repeatable = true,
                           .help = "A change to decline (repeatable): its number in the comparison (as the app "
                                   "counts them, from 1) or text that only it contains"}));
    // Declares no conflict with `accept`, since the two are meant to be used together:
    // `--decline-all --accept 3` declines everything but change 3. A conflict added here would
    // take that use away.
    args.push_back(flag({.id = "decline_all", .help = "Decline every change, except those of --accept"}));
    args.push_back(option({.id = "accept",
                           .value_name = "CHANGE",
                           .repeatable = true,
                           .help = "A change to accept after all (repeatable), named as for --decline"}));
    args.push_back(
        flag({.id = "list", .help = "List the changes with their numbers and decisions, and write nothing"}));
    // The commands that take these decisions get their `json` flag from here and must not add one
    // of their own.
    args.push_back(flag({.id = "json", .help = "Print the result as JSON"}));
}

// Where comments are kept. The group's own description never shows: each
// including subcommand replaces it with its own.
void add_comments_store(CommandSpec& command) {
    command.args.push_back(
        option({.id = "comments_dir",
                .value_name = "DIR",
                .kind = ArgKind::Path,
                .help = "The folder the comments are kept in, instead of the project's or the desktop app's"}));
}

// Adds the descriptive fields shared by `add-issue` and `update-issue`. None of them has a
// default_value: an update must be able to tell a field that was not mentioned from one that was
// set, and a default would put a value into every update. Defaults that the help texts speak of,
// such as today for `raised`, are therefore applied later.
void add_issue_fields(CommandSpec& command) {
    auto& args = command.args;
    // The callers have already added arguments of their own, which must stay out of the group. In
    // `add-issue` the project and document come first, so this is 2 and the group covers the ten
    // fields at 2 to 11; in `update-issue` it is 3 and they lie at 3 to 12.
    const std::size_t first = args.size();
    args.push_back(option({.id = "topic", .help = "A short label, such as \"Liability cap\""}));
    args.push_back(option({.id = "clause", .help = "The clause, such as \"12.3 (Limitation of liability)\""}));
    args.push_back(option({.id = "our_position", .help = "Our position"}));
    args.push_back(option({.id = "their_position", .help = "Their position"}));
    args.push_back(option({.id = "priority", .help = "high, medium or low; \"none\" clears it"}));
    args.push_back(option({.id = "owner", .help = "Who on our side deals with it"}));
    args.push_back(option({.id = "status", .help = "One of the project's statuses (see `issue-statuses`)"}));
    args.push_back(option({.id = "note", .help = "A note: the response, a fallback, what was traded"}));
    args.push_back(option({.id = "response",
                           .help = "How we answered their comment: accepted, rejected or \"accepted as amended\"; "
                                   "\"none\" clears it"}));
    args.push_back(option({.id = "raised", .help = "The day it was raised (YYYY-MM-DD). Defaults to today"}));
    command.groups.push_back(group_of("IssueFieldArgs", args, first));
}

// Adds the options that point at a change or a group in a comparison of two versions. It comes
// after add_issue_fields() in both callers, so its own starting index lies just behind the fields:
// 12 in `add-issue`, 13 in `update-issue`.
void add_issue_link(CommandSpec& command) {
    auto& args = command.args;
    const std::size_t first = args.size();
    // A link goes to a single change or to a single group, so the two options exclude each other.
    // The conflict refers to the argument with the id `group`, not to an argument group of the
    // command.
    args.push_back(option({.id = "change",
                           .conflicts = {"group"},
                           .help = "The change: its number in the comparison (as the app counts them, from 1) or text "
                                   "that only it contains"}));
    args.push_back(option({.id = "group", .help = "A group of the comparison's review, by its title"}));
    // Unlike in `project compare`, `from` and `to` are options here and have no default_value.
    // Their fallbacks appear only in the help, which leaves it visible in the matches whether a
    // version was named.
    args.push_back(option({.id = "from",
                           .help = "The comparison's original version, named as for `compare`; by default the version "
                                   "the revised one answers"}));
    args.push_back(option({.id = "to", .help = "The comparison's revised version; `latest` by default"}));
    // The default gives the link a role when only `--change` or `--group` is passed. It also means
    // that a role being present does not show that a link was asked for; that has to be judged by
    // `change` and `group`.
    args.push_back(option({.id = "role",
                           .default_value = "raised",
                           .help = "Whether the change or group raised the issue or resolved it"}));
    command.groups.push_back(group_of("IssueLinkArgs", args, first));
}

// Both documents are positionals, so their order decides which one is the older. Swapping the two
// pushes would still parse, but would turn every insertion into a deletion and the other way
// round.
CommandSpec compare_command() {
    CommandSpec command{
        .name = "compare",
        .about = "Produce a Word-style redline (tracked changes) of two DOCX files",
        .long_about = paragraphs(
            {"Produce a Word-style redline (tracked changes) of two DOCX files.",
             "The output is the revised document with every difference from the original recorded as a tracked "
             "change at word granularity. Accepting all changes yields the revised text; rejecting all yields the "
             "original text. With --pdf, the comparison is also (or instead) written as a PDF report: a summary "
             "cover, the redline and a list of the changes.",
             "Two PowerPoint presentations (PPTX) are compared slide by slide. PowerPoint has no tracked changes, so "
             "for them only the PDF report (--pdf) is written."}),
    };
    command.args.push_back(positional({.id = "original",
                                       .kind = ArgKind::Path,
                                       .required = true,
                                       .help = "The original (older) document or presentation"}));
    command.args.push_back(positional({.id = "revised",
                                       .kind = ArgKind::Path,
                                       .required = true,
                                       .help = "The revised (newer) document or presentation"}));
    add_compare_output(command);
    return command;
}

CommandSpec sanitize_command() {
    CommandSpec command{
        .name = "sanitize",
        .about = "Remove identifying data from a DOCX file before sharing it",
        .long_about = paragraphs(
            {"Remove identifying data from a DOCX file before sharing it.",
             "Attributes every tracked change and comment to one neutral author, and removes document properties "
             "(author, company, dates, ...), custom properties, custom XML, document variables, the template path, "
             "editing-session ids and image metadata (EXIF, GPS). Reports what it removed and what identifying data "
             "it could not remove."}),
    };
    auto& args = command.args;
    args.push_back(positional({.id = "input",
                               .kind = ArgKind::Path,
                               .required = true,
                               .help = "The document to sanitize. It is not changed"}));
    // Optional, because the fallback name is derived from the input path and cannot be written as
    // a fixed default_value. The code that handles the record has to work it out when no value is
    // given.
    args.push_back(option({.id = "output",
                           .short_name = 'o',
                           .kind = ArgKind::Path,
                           .help = "Where to write the sanitized document. Defaults to <input>-sanitized.docx next to "
                                   "the input"}));
    // The default is a neutral name of its own and not kDefaultChangeAuthor, which the comparison
    // commands use. Here the name replaces the authors already in the document, where the other
    // one signs changes that the program records itself.
    args.push_back(option(
        {.id = "author", .default_value = "Author", .help = "Name every tracked change and comment is attributed to"}));
    args.push_back(flag({.id = "accept_changes", .help = "Accept all tracked changes instead of keeping them"}));
    args.push_back(flag({.id = "remove_comments", .help = "Remove all comments instead of keeping them"}));
    args.push_back(flag({.id = "json", .help = "Print the report as JSON"}));
    return command;
}

// Shared by `untracked` and `turn`, which compare the same pair in the same direction. The version
// sent has to stay first: both are paths, so a mix-up of the order would pass the parser and only
// show in the result.
void add_sent_and_received(CommandSpec& command) {
    command.args.push_back(positional(
        {.id = "sent", .kind = ArgKind::Path, .required = true, .help = "The version sent to the other side"}));
    command.args.push_back(
        positional({.id = "received", .kind = ArgKind::Path, .required = true, .help = "The draft they returned"}));
}

CommandSpec untracked_command() {
    CommandSpec command{
        .name = "untracked",
        .about = "Find the changes a returned draft made without tracking",
        .long_about = paragraphs(
            {"Find the changes a returned draft made without tracking.",
             "Compares the draft the other side returned with the version sent to them, as if they had made only the "
             "changes they tracked: their tracked changes are rejected and ours still open in the version sent are "
             "accepted. Whatever still differs was changed without tracking, and is listed (and, with --output or "
             "--pdf, written as a redline). A change of ours they rejected is listed too, since Word keeps no trace "
             "of a rejection. Word documents only."}),
    };
    // The two positionals go in first and the output options follow. The whole argument list of
    // this command comes from shared functions, so to give it an option of its own, push it here
    // and not in a helper that `project check` or `turn` also uses.
    add_sent_and_received(command);
    add_untracked_output(command);
    return command;
}

CommandSpec turn_command() {
    CommandSpec command{
        .name = "turn",
        .about =
            "Start our turn: write a working copy of a returned draft, with each of its changes accepted or "
            "declined",
        .long_about = paragraphs(
            {"Start our turn: write a working copy of a returned draft, with each of its changes accepted or "
             "declined.",
             "The draft is compared with the version it answers (the one sent to the other side). An accepted change "
             "keeps the draft's text; a declined one brings back the text of the version sent. The working copy is "
             "the draft with the declined changes undone, without tracked changes (the draft's own are accepted) and "
             "with the draft's comments. Changes made without tracking are decided like any other. With --list, the "
             "changes are listed with their numbers and nothing is written. Word documents only."}),
    };
    add_sent_and_received(command);
    // Defined here and not in add_turn_decisions(), because `project turn` uses the same decisions
    // but puts the working copy into the document's folder and offers no choice of path.
    command.args.push_back(option({.id = "output",
                                   .short_name = 'o',
                                   .kind = ArgKind::Path,
                                   .help = "Where to write the working copy. Defaults to `<draft> - working copy.docx` "
                                           "next to the draft"}));
    add_turn_decisions(command);
    // Kept out of the shared decisions as well: only this command offers it, and `project turn`
    // has no such flag.
    command.args.push_back(
        flag({.id = "ignore_formatting", .help = "Do not count formatting differences (bold, style, ...) as changes"}));
    return command;
}

CommandSpec project_new() {
    CommandSpec command{.name = "new",
                        .about =
                            "Start a project in a matter folder. Every folder in it, at any depth, that already "
                            "holds documents becomes a document of the project, with its files as versions, "
                            "oldest first"};
    // Only the folder is required. The other values have fallbacks that depend on the folder or
    // may stay unset, so they carry no default_value.
    auto& args = command.args;
    args.push_back(positional(
        {.id = "dir", .kind = ArgKind::Path, .required = true, .help = "The matter folder (created if needed)"}));
    args.push_back(option({.id = "name", .help = "The project's name. Defaults to the folder's name"}));
    args.push_back(option({.id = "our_party", .help = "The party we act for, as versions name it (\"Seller\")"}));
    args.push_back(flag({.id = "json", .help = "Print the project as JSON"}));
    return command;
}

CommandSpec project_set() {
    CommandSpec command{.name = "set", .about = "Change the project's settings"};
    command.args.push_back(project_file());
    // An option although it is the only setting, so that further settings can stand beside it
    // without depending on position. Leaving it out and passing an empty value are different
    // requests, since an empty value clears the party; a default here would blur the two.
    command.args.push_back(
        option({.id = "our_party",
                .help = "The party we act for, as versions name it (\"Seller\"). Versions from this party are the ones "
                        "we sent; a draft from anyone else is compared with the last of them. An empty value clears "
                        "it"}));
    return command;
}

CommandSpec project_add_document() {
    CommandSpec command{.name = "add-document",
                        .about =
                            "Add a document, with a new folder for its versions beside the project file, or with "
                            "`--folder` an existing folder anywhere (nested in the matter folder or outside it), "
                            "whose documents become its versions"};
    auto& args = command.args;
    args.push_back(project_file());
    // Required only when `--folder` is absent, because the folder's own name can then stand in. So
    // `add-document deal.vantorel "Share Purchase Agreement"` and `add-document deal.vantorel
    // --folder Annexes` are both accepted, while the project file alone is refused. The relation
    // names the id `folder` of the option below.
    args.push_back(positional({.id = "name",
                               .required_unless = "folder",
                               .help = "The document's name, such as \"Share Purchase Agreement\". Defaults to the "
                                       "folder's name with `--folder`"}));
    args.push_back(
        option({.id = "folder", .kind = ArgKind::Path, .help = "An existing folder to use as the document's folder"}));
    return command;
}

CommandSpec project_add_version() {
    CommandSpec command{.name = "add-version",
                        .about =
                            "Add a file as the newest version of a document. A file from elsewhere is copied into "
                            "the document's folder, keeping its name"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(document_name());
    args.push_back(positional(
        {.id = "file", .kind = ArgKind::Path, .required = true, .help = "The Word document or presentation to add"}));
    args.push_back(
        option({.id = "label", .help = "What the version is (\"Buyer's comments\"). Defaults to the file's name"}));
    // Both this and `--ours` say where the version came from, so only one may be given. Both may
    // also be left out, in which case nothing on the command line states the party.
    args.push_back(option({.id = "party", .conflicts = {"ours"}, .help = "Who the version came from"}));
    args.push_back(flag({.id = "ours", .help = "The version is one we sent: it comes from the party we act for"}));
    // The fallback comes from the file itself, so it cannot be a text in the table. Only a day is
    // expected here, while the `date` of the comparison commands is a full timestamp.
    args.push_back(option(
        {.id = "date", .help = "The version's date (YYYY-MM-DD). Defaults to the day the file was last modified"}));
    args.push_back(option({.id = "note", .help = "A note on the version"}));
    return command;
}

CommandSpec project_list() {
    CommandSpec command{.name = "list",
                        .about =
                            "List the documents and their versions. Files saved into a document's folder since "
                            "are added as versions first"};
    command.args.push_back(project_file());
    command.args.push_back(flag({.id = "json", .help = "Print the project as JSON"}));
    return command;
}

CommandSpec project_compare() {
    CommandSpec command{
        .name = "compare",
        .about =
            "Compare two versions of a document (by default the latest with the version it answers: the last one "
            "we sent when the latest came from the other side, otherwise the one before it). A draft from the "
            "other side compared with the last version we sent before it has the changes they made without "
            "tracking marked"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(document_name());
    // Both versions have defaults and can be left out from the end: the project and document alone
    // compare `base` with `latest`, and a third value sets only `from`. To choose `to`, `from`
    // must be given as well, for example `base 3`. The words `base` and `latest` are resolved
    // after parsing.
    args.push_back(positional({.id = "from",
                               .default_value = "base",
                               .help = "The original version: `base` (the default: the version the revised one "
                                       "answers), `previous`, `sent` (the last version we sent), `latest`, a number "
                                       "(`2`, `v2`, `-2`), a label or a file name"}));
    args.push_back(positional({.id = "to",
                               .default_value = "latest",
                               .help = "The revised version, named the same ways; `latest` by default"}));
    // Brings in the group that asks for `--output` or `--pdf`, so leaving out both versions is
    // fine but leaving out both outputs is not.
    add_compare_output(command);
    return command;
}

// Spells its options out instead of calling add_compare_output(): a report on several documents is
// a PDF only, so there is no `--output`, and `pdf` is required by itself instead of through a
// group. A change to the shared comparison options has to be repeated here if it should apply to
// the report too.
CommandSpec project_report() {
    CommandSpec command{
        .name = "report",
        .about =
            "Write one PDF report of several documents (an agreement and its annexes) for the client: an "
            "overview of every document and what changed in it, then the complete comparison of each one that "
            "changed. Each document's latest version is compared with the version it answers, as `compare` does "
            "by default"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(
        option({.id = "pdf", .kind = ArgKind::Path, .required = true, .help = "Where to write the PDF report"}));
    // The id is plural, for the list it fills, while each use on the command line names one
    // document: `--document 1 --document Annexes`. Without the given long name the option would be
    // derived as `--documents`, and the value name as DOCUMENTS.
    args.push_back(option({.id = "documents",
                           .long_name = "document",
                           .value_name = "DOCUMENT",
                           .repeatable = true,
                           .help = "A document to include: its number, name or folder (repeatable). Every document "
                                   "with two versions or more by default"}));
    args.push_back(option({.id = "title", .help = "The report's title. Defaults to the project's name"}));
    // Unlike in add_compare_output(), this and the next flag do not need to name `pdf`, because
    // the PDF is required in every run of this command.
    args.push_back(flag({.id = "pdf_changes_only",
                         .help = "Show only the changed paragraphs, with one paragraph of context around each"}));
    args.push_back(
        flag({.id = "pdf_no_comments", .help = "Leave the Word comments of the documents out of the report"}));
    args.push_back(option({.id = "author",
                           .default_value = std::string(kDefaultChangeAuthor),
                           .help = "Author recorded on the tracked changes"}));
    args.push_back(option(
        {.id = "date", .help = "Timestamp of the comparison (YYYY-MM-DDThh:mm:ssZ). Defaults to the current time"}));
    args.push_back(flag(
        {.id = "ignore_formatting", .help = "Do not record formatting differences (bold, style, ...) as changes"}));
    args.push_back(flag({.id = "json", .help = "Print the summary as JSON"}));
    return command;
}

CommandSpec project_check() {
    CommandSpec command{.name = "check",
                        .about =
                            "Check a draft from the other side for changes made without tracking, against the "
                            "last version we sent before it"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(document_name());
    args.push_back(positional({.id = "version",
                               .default_value = "latest",
                               .help = "The draft to check, named as for `compare`; `latest` by default"}));
    // Shares its id with the option of `project compare` but means something else: here it is a
    // single version that replaces the usual base, there a repeatable list of additional ones. It
    // has no default_value, because the fallback depends on which draft is checked.
    args.push_back(option({.id = "against",
                           .help = "The version it is checked against. Defaults to the last version we sent before "
                                   "it"}));
    add_untracked_output(command);
    return command;
}

CommandSpec project_turn() {
    CommandSpec command{
        .name = "turn",
        .about =
            "Start our turn on a draft: write its working copy into the document's folder and add it as the "
            "newest version, from our side. The draft (by default the latest version) is compared with the "
            "version it answers; the changes declined in the desktop app, and those of --decline, are undone in "
            "the working copy, and every other change stays as the draft has it. See `vantorel turn`"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(document_name());
    args.push_back(positional({.id = "from",
                               .default_value = "base",
                               .help = "The version the draft answers, named as for `compare`; `base` by default: the "
                                       "last version we sent before the draft"}));
    // Has no default_value, although `from` does. The fallback is the latest version that did not
    // come from our side, which is not the same as `latest`: once a working copy has been added,
    // `latest` would be that copy and not the draft it was made from.
    args.push_back(
        positional({.id = "to", .help = "The draft; by default the latest version that is not from our side"}));
    add_turn_decisions(command);
    // Concerns only decisions stored outside the command line. The ones from add_turn_decisions()
    // count either way, so the flag has no conflict with them.
    args.push_back(flag({.id = "no_review",
                         .help = "Leave out the decisions made in the desktop app: only --decline and --decline-all "
                                 "count"}));
    return command;
}

CommandSpec project_issues() {
    CommandSpec command{
        .name = "issues",
        .about =
            "List the project's issues: the open points of the negotiation, kept in `.vantorel/issues.json` in "
            "the matter folder. With --export, the issues are written as an issues list (or, with --layout "
            "comments, a response-to-comments schedule) to a Word document or spreadsheet"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(option({.id = "document", .help = "Only the issues of this document: its number, name or folder"}));
    // This filter, `--open` and `--closed` each select by status, so only one can be used at a
    // time. Each of the three lists the other two; a further filter of this sort has to be added
    // to all three lists. `--drifted` is independent and can be combined with any of them.
    args.push_back(
        option({.id = "status", .conflicts = {"open", "closed"}, .help = "Only the issues with this status"}));
    args.push_back(flag({.id = "open", .conflicts = {"status", "closed"}, .help = "Only the open issues"}));
    args.push_back(flag({.id = "closed", .conflicts = {"status", "open"}, .help = "Only the closed issues"}));
    args.push_back(flag({.id = "drifted", .help = "Only the issues whose agreed clause changed since"}));
    args.push_back(flag({.id = "json", .help = "Print the issues as JSON"}));
    args.push_back(option({.id = "export",
                           .value_name = "FILE",
                           .kind = ArgKind::Path,
                           .help = "Write the issues as a table, one row per issue, to this .docx or .xlsx file"}));
    // The default is present in every run, but `needs` can only apply to a layout that was typed.
    // If the default counted as given, a plain `project issues` without `--export` would be
    // refused. So a parser working from this table has to keep defaults and given values apart.
    args.push_back(option({.id = "layout",
                           .default_value = "issues",
                           .needs = {"export"},
                           .help = "The table --export writes: `issues` (clause, topic, their position, our position, "
                                   "response, status) or `comments` (a response-to-comments schedule: their comment, "
                                   "our response, amended drafting, notes)"}));
    // Must remain the last step. Starting at 0, it takes in every argument added above, including
    // the project positional; an argument pushed after it would be left out of the group.
    command.groups.push_back(group_of("IssuesArgs", args, 0));
    return command;
}

CommandSpec project_add_issue() {
    CommandSpec command{
        .name = "add-issue",
        .about =
            "Add an issue. With --change or --group, the issue is linked to that change or group of a comparison "
            "(by default the latest version with the one it answers) and its clause is taken from it"};
    // A group without members, named after the record and restricting nothing. It is pushed before
    // the two helpers run so that it precedes their groups, giving the order AddIssueArgs,
    // IssueFieldArgs, IssueLinkArgs.
    command.groups.push_back({.id = "AddIssueArgs"});
    command.args.push_back(project_file());
    command.args.push_back(
        option({.id = "document", .help = "The document the issue is about: its number, name or folder"}));
    add_issue_fields(command);
    add_issue_link(command);
    command.args.push_back(flag({.id = "json", .help = "Print the issue as JSON"}));
    return command;
}

CommandSpec project_update_issue() {
    CommandSpec command{.name = "update-issue", .about = "Change an issue's fields, or link a change or group to it"};
    command.groups.push_back({.id = "UpdateIssueArgs"});
    // Refers to the vector itself and not to an element, so it stays valid while the two helpers
    // below add to the same vector and make it reallocate.
    auto& args = command.args;
    args.push_back(project_file());
    // A Number, since issues are addressed by number alone. Changes, by contrast, are passed as
    // text because they can also be named by their words.
    args.push_back(positional({.id = "id", .kind = ArgKind::Number, .required = true, .help = "The issue's number"}));
    args.push_back(
        option({.id = "document", .help = "Move the issue to another document: its number, name or folder"}));
    add_issue_fields(command);
    add_issue_link(command);
    // Pushed after the helpers so that it belongs to neither of their groups. It reverses what
    // `--change` or `--group` does, and those still say which link is meant.
    args.push_back(flag({.id = "unlink", .help = "Remove the link to the change or group named instead of adding it"}));
    args.push_back(flag({.id = "acknowledge_drift",
                         .help = "Accept the new wording of an agreed clause that changed since (see `check-issues`): "
                                 "the issue follows that version and its flag is cleared"}));
    args.push_back(flag({.id = "json", .help = "Print the issue as JSON"}));
    return command;
}

CommandSpec project_check_issues() {
    CommandSpec command{
        .name = "check-issues",
        .about =
            "Carry the issues over to the newest version of their documents. Each issue's paragraph is found in "
            "the version it was last found in and followed into the newest one: an open issue takes the new "
            "wording, and a closed issue whose clause changed since it was agreed is flagged (its status is left "
            "alone). Runs by itself when a version is added"};
    command.args.push_back(project_file());
    command.args.push_back(flag({.id = "json", .help = "Print what was done as JSON"}));
    return command;
}

CommandSpec project_remove_issue() {
    CommandSpec command{.name = "remove-issue", .about = "Remove an issue. Its number is not given out again"};
    command.args.push_back(project_file());
    command.args.push_back(
        positional({.id = "id", .kind = ArgKind::Number, .required = true, .help = "The issue's number"}));
    return command;
}

CommandSpec project_issue_statuses() {
    CommandSpec command{.name = "issue-statuses",
                        .about =
                            "Show or set the statuses issues can have. Without names, lists them; with names, "
                            "replaces them, in that order"};
    auto& args = command.args;
    args.push_back(project_file());
    // Takes all the remaining positional values, so it has to stay the last positional. It is not
    // required, and an empty list has a meaning of its own: the statuses are shown and not
    // replaced. Names with spaces have to be quoted in the shell, or each word becomes a status.
    args.push_back(positional(
        {.id = "names", .repeatable = true, .help = "The statuses, such as \"open\" \"for client\" \"agreed\""}));
    // Takes a value here, unlike the `--closed` flag of `project issues`. One status is given per
    // use, as in `--closed agreed --closed dropped`, which keeps its values apart from the
    // positional names.
    args.push_back(option({.id = "closed",
                           .value_name = "NAME",
                           .repeatable = true,
                           .help = "A status that closes an issue (repeat for each): an issue gets its closing date "
                                   "when it is given one"}));
    args.push_back(option({.id = "decisions",
                           .value_name = "NAME",
                           .help = "The status whose issues the key-changes memo lists as decisions for the client "
                                   "(by default \"for client\"); \"none\" for none"}));
    return command;
}

CommandSpec project_key_changes() {
    CommandSpec command{
        .name = "key-changes",
        .about =
            "Write a short memo for the client on a round of comments (PDF or Word): the decisions the client "
            "needs to make (the document's issues with the \"for client\" status, and the changes and groups "
            "tagged For client), then the key changes grouped by theme (the review's tags) with each group's "
            "rationale, then the issues the round raised or resolved. The review is the one the desktop app "
            "keeps of the comparison"};
    auto& args = command.args;
    args.push_back(project_file());
    args.push_back(document_name());
    args.push_back(positional({.id = "from",
                               .default_value = "base",
                               .help = "The original version, named as for `compare`; by default the version the "
                                       "revised one answers"}));
    args.push_back(
        positional({.id = "to", .default_value = "latest", .help = "The revised version; `latest` by default"}));
    // Required directly, since the memo is the whole result and there is no second kind of output
    // to choose instead. PDF and Word share this one option, and the file's extension tells them
    // apart.
    args.push_back(option({.id = "output",
                           .short_name = 'o',
                           .kind = ArgKind::Path,
                           .required = true,
                           .help = "Where to write the memo: a .pdf or .docx file"}));
    // Has no default_value, because the fallback is a choice stored in the project, which this
    // table cannot know. Putting "for client" here would override that choice in every run.
    args.push_back(option({.id = "status",
                           .help = "The status whose issues are the decisions needed, for this memo only (\"none\" for "
                                   "none). By default the project's choice (see `issue-statuses --decisions`), \"for "
                                   "client\""}));
    args.push_back(flag({.id = "json", .help = "Print what the memo holds as JSON"}));
    return command;
}

CommandSpec project_command() {
    CommandSpec command{
        .name = "project",
        .about = "Keep the documents of a matter, and every version of each, in a project",
        .long_about = paragraphs(
            {"Keep the documents of a matter, and every version of each, in a project.",
             "A project is a file, `<name>.vantorel`, in the matter's folder; each document has a folder of its own "
             "beside it holding all its versions. The project records the versions in order with a label, the party "
             "they came from and a date, so any two can be compared by name. When the project knows which party we "
             "act for, a draft from the other side is compared with the last version we sent, and checked for "
             "changes made without tracking. The project also keeps the issues of the negotiation, linked to the "
             "changes that raised or resolved them."}),
        .subcommand_required = true,
    };
    // A subcommand exists on the command line only once it is listed here; writing its function is
    // not enough. `compare` and `turn` also exist at the top level, which does not clash, because
    // names need to be unique only within one level.
    command.subcommands = {
        project_new(),          project_set(),          project_add_document(),   project_add_version(),
        project_list(),         project_compare(),      project_report(),         project_check(),
        project_turn(),         project_issues(),       project_add_issue(),      project_update_issue(),
        project_check_issues(), project_remove_issue(), project_issue_statuses(), project_key_changes()};
    return command;
}

// One `comments` subcommand: its own arguments, then the comments folder, and
// the member-less group named after its record.
CommandSpec comments_subcommand(std::string name, std::string about, std::string variant, std::vector<ArgSpec> args) {
    CommandSpec command{.name = std::move(name), .about = std::move(about), .args = std::move(args)};
    // Comes after the subcommand's own arguments were moved in, so `comments_dir` is added behind
    // them. Being an option, it does not shift the positionals. Each subcommand built here gets it
    // without listing it, and must not list it itself.
    add_comments_store(command);
    command.groups.push_back({.id = std::move(variant)});
    return command;
}

// A path to a file, whereas document_name() names a document within a project. Both use the id
// `document`, so the value has to be read according to the command it came from.
ArgSpec comment_document() { return positional({.id = "document", .kind = ArgKind::Path, .required = true}); }

CommandSpec comments_command() {
    CommandSpec command{
        .name = "comments",
        .about =
            "Comment on the text of a document, clean draft or not, for a colleague or an AI assistant to make "
            "the changes from",
        .long_about = paragraphs(
            {"Comment on the text of a document, clean draft or not, for a colleague or an AI assistant to make the "
             "changes from.",
             "A comment is on words of the document (found by their quote) and asks for something to be done about "
             "them; with tags and no text it is a highlight. The comments are kept beside the reviews, where the "
             "desktop app keeps them (in the project's `.vantorel/reviews` when the document is a version of a "
             "project in a folder above it), named after the document's contents. When a later version is compared "
             "with a commented one, its open comments are carried to the later version and marked with whether their "
             "text changed."}),
        .subcommand_required = true,
    };
    const auto comment_id = [](std::string help) {
        return positional({.id = "id", .kind = ArgKind::Number, .required = true, .help = std::move(help)});
    };
    command.subcommands.push_back(
        comments_subcommand("list", "List the comments of a document (the open ones, unless --all)", "List",
                            {comment_document(), flag({.id = "all", .help = "Resolved comments too"}),
                             flag({.id = "json", .help = "Print JSON instead of a Markdown brief"})}));
    // The options stand between the two positionals in this list, but only the order among
    // positionals counts: the document comes first, the text second. `--quote` is required, since
    // a comment has to be attached to words of the document, while `--near` only helps when the
    // quote occurs more than once.
    command.subcommands.push_back(comments_subcommand(
        "add", "Comment on words of a document", "Add",
        {comment_document(),
         option({.id = "quote", .required = true, .help = "The words to comment on, as the document has them"}),
         option({.id = "near", .help = "Other words of the same paragraph, when the quote occurs more than once"}),
         option({.id = "tags",
                 .long_name = "tag",
                 .repeatable = true,
                 .help = "A tag to put on the comment (repeatable)"}),
         option({.id = "author", .help = "Who the comment is from"}),
         positional({.id = "text",
                     .default_value = "",
                     .help = "What to do about the words; leave it out for a highlight"})}));
    // Here the text is required, unlike in `add`, where leaving it out makes a highlight. The
    // positionals are the document, the comment's number and the text, in that order.
    command.subcommands.push_back(comments_subcommand(
        "reply", "Reply to a comment: what was done about it", "Reply",
        {comment_document(), comment_id("The comment's number"), positional({.id = "text", .required = true}),
         option({.id = "author"}), flag({.id = "resolve", .help = "Also mark the comment as resolved"})}));
    command.subcommands.push_back(
        comments_subcommand("resolve", "Mark a comment as resolved (or, with --reopen, open again)", "Resolve",
                            {comment_document(), comment_id(""), flag({.id = "reopen"}), option({.id = "author"})}));
    command.subcommands.push_back(
        comments_subcommand("remove", "Remove a comment", "Remove", {comment_document(), comment_id("")}));
    // Kept in a variable instead of being pushed at once like its siblings, because it needs a
    // second group that comments_subcommand() does not know about.
    CommandSpec export_command = comments_subcommand(
        "export",
        "Write the comments out: a copy of the document with them as Word comments on their words (-o), or a "
        "Markdown brief (--markdown)",
        "Export",
        {comment_document(),
         option({.id = "output",
                 .short_name = 'o',
                 .kind = ArgKind::Path,
                 .help = "The copy of the document with Word comments"}),
         option({.id = "markdown", .kind = ArgKind::Path, .help = "The Markdown brief"}),
         flag({.id = "all", .help = "Resolved comments too"}),
         option({.id = "author", .help = "The author of the Word comments"})});
    // Placed in front of the member-less `Export` group that the helper added, so the groups end
    // up as `to`, then `Export`. It asks for `--output`, `--markdown` or both, since an export to
    // neither would have nothing to write.
    export_command.groups.insert(export_command.groups.begin(),
                                 {.id = "to", .members = {"output", "markdown"}, .required = true, .multiple = true});
    command.subcommands.push_back(std::move(export_command));
    // Both documents are paths, so the parser cannot notice a swap. The earlier one is where the
    // comments are read from and the later one is where they go.
    command.subcommands.push_back(comments_subcommand(
        "carry", "Carry the open comments of an earlier version to a later one, marked with whether their text changed",
        "Carry",
        {positional({.id = "earlier", .kind = ArgKind::Path, .required = true}),
         positional({.id = "later", .kind = ArgKind::Path, .required = true})}));
    return command;
}

// Takes no arguments, because everything a client asks for arrives over stdin. The tool names in
// the text are plain words with no link to the server's own list, so a tool that is added or
// renamed has to be changed here by hand.
CommandSpec mcp_command() {
    return CommandSpec{
        .name = "mcp",
        .about = "Run a Model Context Protocol server on stdin/stdout",
        .long_about = paragraphs(
            {"Run a Model Context Protocol server on stdin/stdout.",
             "Lets an AI assistant such as Claude call the tools directly (`compare_documents`, `sanitize_document`, "
             "`read_document`, `list_project`, `create_project`, `set_our_party`, `add_project_document`, "
             "`add_project_version`, `compare_versions`, `export_documents_report`, `check_untracked_changes`, "
             "`list_issues`, `add_issue`, `update_issue`, `check_issues`, `export_issues`, `export_key_changes`, "
             "`list_comments`, `add_comment`, `reply_to_comment`, `export_comments`, `start_turn`). Add it to the "
             "assistant's MCP configuration as a stdio server with the command `vantorel mcp`."}),
    };
}

}  // namespace

// Builds the complete tree anew on each call and returns it by value. A caller that looks things
// up with the functions below should keep the result in a variable and not call this for each
// lookup. Only the root carries a version, and like `project` and `comments` it is no use without
// a subcommand.
CommandSpec cli_command() {
    CommandSpec root{
        .name = "vantorel",
        .about = "Command-line tools for working with DOCX files: Word-style redlines and more",
        .version = kVantorelVersion,
        .subcommand_required = true,
    };
    root.subcommands = {compare_command(), sanitize_command(), untracked_command(), turn_command(),
                        project_command(), comments_command(), mcp_command()};
    return root;
}

// Searches this command's own arguments and not those of its subcommands. The id is compared
// exactly, so `pdf_changes_only` is found and the long name `pdf-changes-only` is not. Returns
// null if there is no match, and the first match if an id occurs twice. The pointer refers into
// `command`: it ends with that object and may become invalid when arguments are added.
const ArgSpec* find_arg(const CommandSpec& command, std::string_view id) {
    for (const ArgSpec& arg : command.args)
        if (arg.id == id) return &arg;
    return nullptr;
}

// Looks one level down only, so a nested command takes two steps: find `project` in the root, then
// `add-version` in the result. Names are matched exactly as typed on the command line, with
// hyphens and in lower case. The result is null for an unknown name, and otherwise lives only as
// long as the tree passed in, so do not pass a temporary and keep the pointer.
const CommandSpec* find_subcommand(const CommandSpec& command, std::string_view name) {
    for (const CommandSpec& sub : command.subcommands)
        if (sub.name == name) return &sub;
    return nullptr;
}

}  // namespace vantorel
