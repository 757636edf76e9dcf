/*
 * Builds what an MCP client reads before it calls anything: the array of tool descriptors from
 * tool_list and the text from server_instructions. Small helpers make JSON Schema fragments, one
 * function per tool assembles its input schema, optional output schema and hints into a
 * descriptor, and tool_list collects these in a fixed order. No state is shared and nothing is
 * read from outside, so each call builds an equal tree anew. The JSON type keeps keys in insertion
 * order, so the order of the assignments is the order a client sees. Property names have to match
 * the arguments the handlers read.
 */
#include "front_ends/mcp_catalogue/catalogue.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Describes one scalar argument. The type is a JSON Schema type name, written as it comes and not
// checked, so a misspelt one would go out to clients. For example, property("string", "Our
// position.") gives {"type":"string","description":"Our position."}.
Json property(std::string_view type, std::string_view description) {
    Json schema = Json::object();
    schema["type"] = type;
    schema["description"] = description;
    return schema;
}

// The form without a description: output schemas use it for their plain fields, and string_items
// and string_enum build on it.
Json typed(std::string_view type) {
    Json schema = Json::object();
    schema["type"] = type;
    return schema;
}

// A string limited to the given values, which JSON Schema compares exactly, case included. Clients
// choose from this list alone, so it has to grow together with what the handler takes.
Json enum_property(std::initializer_list<std::string_view> values, std::string_view description) {
    Json schema = Json::object();
    schema["type"] = "string";
    // Set before the loop so that the key is an array even when there are no values; filled by
    // push_back alone, it would then be absent altogether.
    schema["enum"] = Json::array();
    for (std::string_view value : values) schema["enum"].push_back(value);
    schema["description"] = description;
    return schema;
}

// The bound is inclusive: a minimum of 0 lets a client ask for the counts with no listed changes,
// while 1 suits numbers that start at 1, such as an issue's. It is unsigned, so it cannot express
// a bound below zero.
Json minimum_property(std::uint64_t minimum, std::string_view description) {
    Json schema = Json::object();
    schema["type"] = "integer";
    schema["minimum"] = minimum;
    schema["description"] = description;
    return schema;
}

// Each entry has to be a string, but there is no lower bound on how many there are, so an empty
// array conforms. A bare number in the list does not: 3 has to be written as "3".
Json string_items() {
    Json schema = Json::object();
    schema["type"] = "array";
    schema["items"] = typed("string");
    return schema;
}

// Adds the description to what string_items gives, so the keys come out as `type`, `items`,
// `description`.
Json string_list_property(std::string_view description) {
    Json schema = string_items();
    schema["description"] = description;
    return schema;
}

// The counterpart of enum_property for results: the same kind of closed set, without a
// description.
Json string_enum(std::initializer_list<std::string_view> values) {
    Json schema = typed("string");
    schema["enum"] = Json::array();
    for (std::string_view value : values) schema["enum"].push_back(value);
    return schema;
}

// Serves the two places in a schema that take a list of names: `required`, and a `type` that
// allows more than one. For example, name_list({"string", "null"}) gives ["string","null"] for a
// field that may be null.
Json name_list(std::initializer_list<std::string_view> names) {
    Json list = Json::array();
    for (std::string_view name : names) list.push_back(name);
    return list;
}

// Without required arguments the schema has no "required" key at all.
Json input_schema(Json properties, std::initializer_list<std::string_view> required) {
    // Each tool's arguments form one flat object. `properties` is taken by value and moved in, so
    // callers hand over their finished object with std::move and must not use it afterwards;
    // further arguments have to be added before that call.
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(properties);
    if (required.size() > 0) schema["required"] = name_list(required);
    // Under JSON Schema this makes an argument not named in `properties` nonconforming, a misspelt
    // one included. An argument a handler starts to read therefore has to be declared in its
    // descriptor as well.
    schema["additionalProperties"] = false;
    return schema;
}

// Unlike input_schema it leaves `additionalProperties` out, so a result may hold keys the schema
// does not name. A property missing from `required` is one the result may leave out; with an empty
// list the key `required` is absent and no field is promised.
Json object_schema(Json properties, std::initializer_list<std::string_view> required) {
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(properties);
    if (required.size() > 0) schema["required"] = name_list(required);
    return schema;
}

// The order of the three flags matters, since they share one type and a swap compiles:
// hints(false, false, true) is a tool that may write, is not marked destructive and may be
// repeated with the same effect. They advise the client and enforce nothing. `openWorldHint` is
// false for every tool of the catalogue.
Json hints(bool read_only, bool destructive, bool idempotent) {
    Json annotations = Json::object();
    annotations["readOnlyHint"] = read_only;
    annotations["destructiveHint"] = destructive;
    annotations["idempotentHint"] = idempotent;
    annotations["openWorldHint"] = false;
    return annotations;
}

// A tool that only reads says nothing about destruction or repetition.
Json read_only_hints() {
    Json annotations = Json::object();
    annotations["readOnlyHint"] = true;
    annotations["openWorldHint"] = false;
    return annotations;
}

// Puts the parts together in one fixed key order. `input` and `annotations` are JSON values of the
// same type, so the compiler does not catch one in the other's place: `input` comes from
// input_schema, the last argument from hints or read_only_hints.
Json descriptor(std::string_view name, std::string_view title, std::string_view description, Json input,
                std::optional<Json> output, Json annotations) {
    Json tool = Json::object();
    tool["name"] = name;
    tool["title"] = title;
    tool["description"] = description;
    tool["inputSchema"] = std::move(input);
    // Without an output schema the key is left out, not set to null. Under MCP a tool that
    // declares one must return structured content that fits it, so a handler's result and its
    // schema have to change together. compare_documents, sanitize_document and read_document
    // declare one.
    if (output) tool["outputSchema"] = std::move(*output);
    tool["annotations"] = std::move(annotations);
    return tool;
}

// Works from the inside out: `comparison` describes one entry of `comparisons` and `change` one
// entry of `changes`, each filled first and then moved into the array that holds it.
Json compare_documents_output_schema() {
    Json comparison = Json::object();
    comparison["original"] = typed("string");
    comparison["original_title"] = typed("string");
    // Seven integer fields of one comparison, set in the order listed. None of them is promised to
    // the client, because the entry's schema is made below with no required names.
    for (const char* count : {"insertions", "deletions", "formatting_changes", "moves", "changed_rows",
                              "changed_since_newer", "total_changes"})
        comparison[count] = typed("integer");
    comparison["changes_truncated"] = typed("boolean");
    // Only said to be an array: the shape of the entries is spelled out for the result's own
    // `changes` alone.
    comparison["changes"] = typed("array");

    Json change = Json::object();
    // A closed set: a result with a fifth kind would not fit the schema until that kind is added
    // here.
    change["kind"] = string_enum({"insertion", "deletion", "formatting", "move"});
    change["text"] = typed("string");
    Json formatting = typed("string");
    formatting["description"] =
        "For a formatting change: what it did, in words (such as \"Bold added; Size 12 pt\"); absent when the "
        "redline does not record it.";
    // Not among the required keys of a change, so an insertion or a deletion can go without it.
    change["formatting"] = std::move(formatting);
    Json number = Json::object();
    // The field may be an integer, null or missing altogether: the type allows the first two, and
    // leaving it out of the required names allows the third.
    number["type"] = name_list({"integer", "null"});
    number["description"] =
        "The change's number (from 1) in the numbered list of changes that the PDF report, add_issue's `change` "
        "and start_turn's `decline` use; changes of one paragraph or row that no unchanged words separate share "
        "one. Absent with `also_against` and for presentations.";
    // In the result the number sits under the key `change` inside an entry of `changes`. The
    // arguments of add_issue and start_turn that take the same number want it as text, such as
    // "3".
    change["change"] = std::move(number);

    Json properties = Json::object();
    // Tells the two kinds of comparison apart, and with them which paths to expect: presentations
    // get no redline, so `output` may be missing for them.
    properties["format"] = string_enum({"word", "powerpoint"});
    properties["output"] = typed("string");
    properties["pdf"] = typed("string");
    for (const char* count : {"insertions", "deletions", "formatting_changes", "moves", "untracked_blocks",
                              "untracked_stories", "total_changes"})
        properties[count] = typed("integer");
    properties["changes_truncated"] = typed("boolean");
    // Its description stands before its items.
    Json comparisons = typed("array");
    comparisons["description"] = "With `also_against`: each comparison of the report, newest earlier version first.";
    comparisons["items"] = object_schema(std::move(comparison), {});
    properties["comparisons"] = std::move(comparisons);
    Json changes = typed("array");
    changes["items"] = object_schema(std::move(change), {"kind", "text"});
    properties["changes"] = std::move(changes);
    // Ten of the thirteen properties are promised. The other three, `output`, `pdf` and
    // `comparisons`, depend on the kind of document or on the arguments of the call, so a client
    // has to test for them.
    return object_schema(std::move(properties),
                         {"format", "insertions", "deletions", "formatting_changes", "moves", "untracked_blocks",
                          "untracked_stories", "total_changes", "changes_truncated", "changes"});
}

// The pair of name and value that two of the fields list is described once, under `$defs`, and
// referred to from both, so that the two cannot drift apart.
Json sanitize_document_output_schema() {
    Json property_list = typed("array");
    property_list["items"] = Json::object();
    // The reference counts from the root of the schema, so `$defs` has to sit at its top level
    // with an entry of exactly this name; moved into a nested object, it would no longer resolve.
    property_list["items"]["$ref"] = "#/$defs/property";
    Json nullable_string = Json::object();
    // Used for `attached_template`, which is required but may be null: the key has to be there
    // even when there is no text to give.
    nullable_string["type"] = name_list({"string", "null"});

    Json properties = Json::object();
    properties["output"] = typed("string");
    properties["authors_replaced"] = string_items();
    properties["tracked_changes"] = typed("integer");
    properties["tracked_changes_accepted"] = typed("boolean");
    properties["comments"] = typed("integer");
    properties["comments_removed"] = typed("boolean");
    // Copied and not moved, as the same list is needed again for `custom_properties`.
    properties["document_properties"] = property_list;
    properties["custom_properties"] = property_list;
    properties["document_variables"] = string_items();
    properties["custom_xml_parts"] = typed("integer");
    properties["attached_template"] = std::move(nullable_string);
    properties["revision_ids"] = typed("integer");
    properties["image_metadata"] = string_items();
    properties["image_file_names"] = typed("integer");
    properties["warnings"] = string_items();

    Json definition = Json::object();
    definition["name"] = typed("string");
    definition["value"] = typed("string");

    // All fifteen properties are required, so a result has to carry its counts and lists even when
    // they are 0 or empty. A field added above needs its name here too if clients are to count on
    // it.
    Json schema = object_schema(
        std::move(properties),
        {"output", "authors_replaced", "tracked_changes", "tracked_changes_accepted", "comments", "comments_removed",
         "document_properties", "custom_properties", "document_variables", "custom_xml_parts", "attached_template",
         "revision_ids", "image_metadata", "image_file_names", "warnings"});
    // Added once object_schema has built the rest, since that function has no place for `$defs`;
    // the key thus comes last in the schema.
    schema["$defs"] = Json::object();
    schema["$defs"]["property"] = object_schema(std::move(definition), {"name", "value"});
    return schema;
}

// `paragraphs` is promised for either kind of file. `slides` is declared but not required, so the
// result for a Word document can go without it.
Json read_document_output_schema() {
    Json slide = Json::object();
    slide["slide"] = typed("integer");
    slide["paragraphs"] = string_items();
    Json slides = typed("array");
    // Each entry has to hold both its number and its texts, so a slide without text needs an empty
    // array and not a missing key.
    slides["items"] = object_schema(std::move(slide), {"slide", "paragraphs"});

    Json properties = Json::object();
    properties["path"] = typed("string");
    // A plain string here, although the argument of the same name is limited to two values.
    properties["view"] = typed("string");
    properties["paragraphs"] = string_items();
    properties["slides"] = std::move(slides);
    return object_schema(std::move(properties), {"path", "view", "paragraphs"});
}

// The properties add_issue and update_issue share, in their order.
void put_issue_properties(Json& properties) {
    // These seventeen keys are written into the caller's object, so that each caller decides what
    // surrounds them: add_issue has nothing else, while update_issue puts `id` in front and its
    // own switches behind. A change of wording here shows in both tools.
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document the issue is about: its number, name or folder.");
    properties["topic"] = property("string", "A short label, such as \"Liability cap\".");
    properties["clause"] = property("string", "The clause, such as \"12.3 (Limitation of liability)\".");
    properties["our_position"] = property("string", "Our position.");
    properties["their_position"] = property("string", "Their position.");
    // The text "none" is a value of its own and differs from leaving the argument out:
    // update_issue changes only the fields that are given, so an absent priority stays as it was.
    properties["priority"] = enum_property({"high", "medium", "low", "none"}, "How much the issue matters.");
    properties["owner"] = property("string", "Who on our side deals with it.");
    // Left open and not made an enum, because the statuses come from the project's own list and
    // may differ from one project to the next. The three in the text are examples.
    properties["status"] =
        property("string",
                 "One of the project's statuses (see list_issues), such as \"open\", \"for client\" or "
                 "\"agreed\".");
    properties["note"] = property("string", "A note: the response, a fallback, what was traded.");
    properties["response"] = enum_property({"accepted", "rejected", "accepted as amended", "none"},
                                           "How we answered their comment, for a response-to-comments schedule.");
    properties["raised"] = property("string", "The day it was raised, YYYY-MM-DD. Defaults to today.");
    // Text and not an integer, because it may hold either the number or words of the change: the
    // fourth change is given as "4".
    properties["change"] =
        property("string",
                 "A change of the comparison to link: its number (from 1, a listed change's `change` in "
                 "compare_versions) or text only it contains.");
    properties["group"] = property("string", "A group of the comparison's review to link, by its title.");
    // `from` and `to`, declared next, choose the comparison in which `change` or `group` is looked
    // up. A number therefore means something only together with them: "4" may name another change
    // as soon as either version differs.
    properties["from"] =
        property("string",
                 "The comparison's original version, named as in compare_versions. Defaults to the version "
                 "`to` answers.");
    properties["to"] = property("string", "The comparison's revised version. Defaults to \"latest\".");
    properties["role"] = enum_property(
        {"raised", "resolved"}, "Whether the change or group raised the issue or resolved it. Defaults to \"raised\".");
}

}  // namespace

// The five arguments shared by the four comment tools, followed by the caller's own. The schema
// offers both `path` and the project's three without saying which combination is valid; that
// choice falls to resolve_document_arg, where a `path` that is not blank wins. It stands between
// the two unnamed namespaces because it is linked from outside, which a function inside them could
// not be.
Json document_ref_properties(std::span<const std::pair<std::string, Json>> extra) {
    Json properties = Json::object();
    properties["path"] = property("string", "The Word document's path. Or name it by project, document and version.");
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The project document: its number, name or folder.");
    properties["version"] = property("string", "The version, named as for compare_versions. Default the latest.");
    properties["include_resolved"] = property("boolean", "Resolved comments too. Default false.");
    // The caller's properties come after the shared ones, in the caller's order. A name already
    // there would have its schema replaced but keep its place, as assigning does not move a key.
    // The schemas are copied, so the caller's list stays usable.
    for (const auto& [name, schema] : extra) properties[name] = schema;
    return properties;
}

namespace {

// Only the two input paths are required. The defaults of the other arguments stand in their
// descriptions as prose and not as a JSON Schema `default`, so a default changed in the handler
// has to be changed in this text as well.
Json compare_documents_descriptor() {
    Json properties = Json::object();
    properties["original"] = property("string", "Path of the original (older) .docx or .pptx file.");
    properties["revised"] = property("string", "Path of the revised (newer) file, of the same kind as the original.");
    // For Word documents an absent `output` still gives a file, next to the revised one: SPA.docx
    // leads to SPA-redline.docx. An absent `pdf` gives no report, unless `also_against` calls for
    // one.
    properties["output"] =
        property("string",
                 "Where to write the redline .docx (Word documents only). Defaults to <revised "
                 "name>-redline.docx next to the revised file. An existing file there is overwritten; it "
                 "may not be one of the two inputs.");
    properties["pdf"] =
        property("string",
                 "Where to write the comparison as a PDF report (a path ending in .pdf). No report is "
                 "written without it. An existing file there is overwritten; it may not be one of the two "
                 "inputs.");
    properties["pdf_changes_only"] =
        property("boolean",
                 "Show only the changed paragraphs in the PDF report, with one paragraph of context around "
                 "each, instead of the whole document. Defaults to false.");
    properties["pdf_comments"] =
        property("boolean",
                 "Show the Word comments of both documents in the PDF report, under the paragraphs they are "
                 "on. Defaults to true.");
    properties["author"] = property("string", "Author recorded on the tracked changes. Defaults to \"vantorel\".");
    properties["date"] =
        property("string", "Timestamp recorded on the tracked changes, YYYY-MM-DDThh:mm:ssZ. Defaults to now.");
    properties["ignore_formatting"] =
        property("boolean",
                 "Do not record formatting differences (bold, style, numbering, …) as changes. Defaults to "
                 "false.");
    // Limits the listing alone. With a limit of 2 and five changes, two are listed while the
    // counts still cover all five; `changes_truncated` in the result belongs to this limit.
    properties["max_changes"] =
        minimum_property(0,
                         "At most this many changes are listed in the result (the counts always cover all of them). "
                         "Defaults to 200.");
    // Takes file paths, as this tool has no project to look versions up in. The argument of
    // compare_versions that takes version names for the same purpose is `also_from`.
    properties["also_against"] = string_list_property(
        "Paths of further earlier versions to compare the revised file with, in the same PDF "
        "report (one complete comparison per earlier version: the original first, then these in "
        "order, newest first), so that each reader reads the comparison with the version they last "
        "reviewed. Changes made after a newer earlier version are marked with it. The PDF report "
        "is written (by default <revised name>-comparison.pdf); the redline is that of the "
        "original. The result adds `comparisons`, one per earlier version.");
    Json input = input_schema(std::move(properties), {"original", "revised"});
    // Not marked read-only, since files are written. The text tells how one change number can
    // cover several listed changes, which a client needs to know before it passes numbers on to
    // add_issue or start_turn.
    return descriptor("compare_documents", "Compare documents (redline)",
                      "Compares two DOCX files the way Word's Compare does and writes a redline: the revised "
                      "document with every difference from the original recorded as a tracked change "
                      "(insertions, deletions, moves and formatting changes, at word level, including tables, "
                      "footnotes, endnotes, headers and footers). Accepting all changes in the redline gives the "
                      "revised document; rejecting all gives the original. With `pdf`, also writes the "
                      "comparison as a PDF report to share: a summary cover, the redline in Word's colours with "
                      "numbered change bars, and a list of the changes with their pages. Returns the path of the "
                      "redline (and of the report), the counts, and the changes in document order, each an "
                      "insertion, deletion, move or formatting change with `change`: its number in the numbered "
                      "list that the report, add_issue and start_turn use (one number can cover several listed "
                      "changes, such as the deleted and the inserted words of a replacement). Two PPTX "
                      "presentations are compared slide by slide (text, tables, notes, pictures; moved, inserted "
                      "and deleted slides); PowerPoint has no tracked changes, so for them only the PDF report "
                      "is written (by default <revised name>-comparison.pdf) and `output` is not used. Paths "
                      "should be absolute.",
                      std::move(input), compare_documents_output_schema(), hints(false, false, true));
}

// What the tool removes is told twice, in words in this description and as fields in
// sanitize_document_output_schema, so a newly handled kind of data belongs in both.
Json sanitize_document_descriptor() {
    Json properties = Json::object();
    properties["path"] = property("string", "Path of the .docx file to sanitize. It is not changed.");
    properties["output"] =
        property("string",
                 "Where to write the sanitized .docx. Defaults to <name>-sanitized.docx next to the input. "
                 "An existing file there is overwritten; it may not be the input.");
    properties["author"] =
        property("string", "Name every tracked change and comment is attributed to. Defaults to \"Author\".");
    properties["accept_changes"] =
        property("boolean", "Accept all tracked changes instead of keeping them. Defaults to false.");
    properties["remove_comments"] =
        property("boolean", "Remove all comments instead of keeping them. Defaults to false.");
    // Only the input path is needed, as the copy has a default name beside it: contract.docx goes
    // to contract-sanitized.docx.
    Json input = input_schema(std::move(properties), {"path"});
    return descriptor("sanitize_document", "Remove identifying data",
                      "Writes a copy of a DOCX file with identifying data removed, for sending it outside the "
                      "organisation: every tracked change and comment is attributed to one neutral author and "
                      "loses its timestamp; the people list (e-mail addresses, account ids) is reduced to that "
                      "author; document properties (author, last modified by, company, manager, template, dates, "
                      "tags, ...), custom properties, custom XML (DMS/SharePoint metadata), document variables, "
                      "the attached template's path, editing-session ids and image metadata (EXIF, GPS, XMP) are "
                      "removed. Optionally accepts all tracked changes and removes all comments. Returns what "
                      "was removed and warnings about identifying data that remains (the title, kept tracked "
                      "changes and comments, hidden text, local file links, embedded files). The body text "
                      "itself is not changed. Paths should be absolute.",
                      std::move(input), sanitize_document_output_schema(), hints(false, false, true));
}

// The one tool that uses read_only_hints. It takes no project, so unlike the listing tools it has
// no newly saved files to record on the way.
Json read_document_descriptor() {
    Json properties = Json::object();
    properties["path"] = property("string", "Path of the .docx or .pptx file.");
    // The default is told in the text alone. A call without `view` conforms, as `path` is the one
    // required name.
    properties["view"] = enum_property(
        {"accepted", "rejected"}, "accepted (default): tracked changes applied; rejected: tracked changes undone.");
    Json input = input_schema(std::move(properties), {"path"});
    return descriptor("read_document", "Read document text",
                      "Returns the paragraphs of a DOCX file's main body as plain text, one string per paragraph "
                      "(table cells included). For a document with tracked changes, such as a redline, `view` "
                      "chooses whether to read it with all changes accepted (the revised text) or rejected (the "
                      "original text). For a PPTX presentation, returns every slide's paragraphs (shapes, tables "
                      "and speaker notes) under `slides`, and all of them in `paragraphs`; `view` makes no "
                      "difference. Paths should be absolute.",
                      std::move(input), read_document_output_schema(), read_only_hints());
}

// Reads like a pure query but is not marked as one: resolving the project first records files
// newly saved into the documents' folders, which changes the project. A second call right after
// finds nothing new to record, which fits the idempotent hint.
Json list_project_descriptor() {
    Json properties = Json::object();
    properties["project"] =
        property("string", "Path of the .vantorel project file, or of the matter folder holding it.");
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("list_project", "List a project's documents and versions",
                      "Reads a Vantorel project: a matter (a deal, a case) whose documents each have a folder "
                      "holding every version of the document, recorded in order in a `<name>.vantorel` file in "
                      "the matter folder. Returns the documents with their versions, oldest first: each "
                      "version's number (from 1), file path, label, party, date and note. Files saved into a "
                      "document's folder since the last look are added as its newest versions first. Use it to "
                      "find which versions to compare with `compare_versions`.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// Only the folder is required, as the name falls back on the folder's. The idempotent hint is off:
// a second call meets the project that the first one made, so it does not start from the same
// state.
Json create_project_descriptor() {
    Json properties = Json::object();
    properties["folder"] = property("string", "The matter folder (created if needed).");
    properties["name"] =
        property("string", "The project's name, such as \"Sale of Company A\". Defaults to the folder's name.");
    properties["documents"] = string_list_property("Names of documents to add, such as \"Share Purchase Agreement\".");
    // The text has to match what versions carry in their `party`, since that is how a version
    // counts as ours. The default base in compare_versions and check_untracked_changes rests on
    // it.
    properties["our_party"] =
        property("string",
                 "The party we act for, as versions name it in `party`, such as \"Seller\". Versions from "
                 "this party are the ones we sent; a draft from anyone else is compared with the last of "
                 "them.");
    Json input = input_schema(std::move(properties), {"folder"});
    return descriptor("create_project", "Create a project",
                      "Starts a Vantorel project in a matter folder: writes `<name>.vantorel` there. Every "
                      "folder in it, at any depth, that already holds .docx or .pptx files becomes a document of "
                      "the project (named after its folder, or by its path such as `Buyer/SHA` when folders "
                      "share a name), with its files as versions (oldest first by modification time). "
                      "`documents` adds further documents, each with a new folder. Returns the project as "
                      "`list_project` does.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

// `our_party` is required although an empty text is a valid value. Clearing the party thus has to
// be asked for outright and does not follow from leaving the argument out, which the schema does
// not allow.
Json set_our_party_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["our_party"] = property("string", "The party we act for.");
    Json input = input_schema(std::move(properties), {"project", "our_party"});
    return descriptor("set_our_party", "Say which party we act for in a project",
                      "Records in a Vantorel project the party we act for, as versions name it in `party` "
                      "(\"Seller\", a firm's name). Versions from that party are the ones we sent: "
                      "`compare_versions` then compares a draft from the other side with the last version we "
                      "sent, and `check_untracked_changes` checks it against that version. An empty party clears "
                      "it. Returns the project as `list_project` does.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// The schema requires only the project, but by the descriptions the tool needs `name` or `folder`:
// the name falls back on the folder's, and without a folder the new one is named after the
// document.
Json add_project_document_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["name"] =
        property("string",
                 "The document's name, such as \"Share Purchase Agreement\". Defaults to the folder's name "
                 "when `folder` is given.");
    properties["folder"] =
        property("string",
                 "An existing folder to use as the document's folder; a relative path is read from the "
                 "matter folder.");
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("add_project_document", "Add a document to a project",
                      "Adds a document to a Vantorel project. With `folder`, an existing folder anywhere becomes "
                      "the document's folder: nested deeper in the matter folder (such as `Annexes/Annex 1`) or "
                      "outside it, and the .docx and .pptx files already in it become its versions, oldest "
                      "first. Without it, a new folder named after the document is made beside the project file. "
                      "Returns the project as `list_project` does.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

// `party` and `ours` are alternatives: one names who the version came from, the other says it is
// the party we act for. The schema alone accepts both at once, so only the text tells clients to
// choose.
Json add_project_version_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document: its number, name or folder.");
    properties["file"] = property("string", "The .docx or .pptx file to add.");
    properties["label"] =
        property("string", "What the version is, such as \"Buyer's comments\". Defaults to the file's name.");
    properties["party"] = property("string", "Who the version came from.");
    properties["ours"] =
        property("boolean",
                 "The version is one we sent: its party is the one we act for (see `set_our_party`). Use "
                 "instead of `party`.");
    properties["date"] =
        property("string", "The version's date, YYYY-MM-DD. Defaults to the day the file was last modified.");
    properties["note"] = property("string", "A note on the version.");
    // Off by default, so that a misspelt document name does not quietly start a new document.
    properties["create_document"] =
        property("boolean", "Add the document when the project has none of that name. Defaults to false.");
    Json input = input_schema(std::move(properties), {"project", "document", "file"});
    // The idempotent hint is off because each call adds a version. When the name of a file from
    // elsewhere is taken, the copy gets a new one: Draft.docx is kept as Draft (2).docx.
    return descriptor("add_project_version", "Add a version to a project document",
                      "Adds a file as the newest version of a document of a Vantorel project. A file from "
                      "elsewhere is copied into the document's folder, keeping its name (with \" (2)\" when the "
                      "name is taken); the original is left in place. A document that does not exist yet is "
                      "added when `create_document` is true. Returns the version's number and path.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

// tool_compare_versions takes out `project`, `document`, `from`, `to` and `also_from` and hands
// the other arguments to the file comparison as they are. Those others therefore have to keep the
// names and meanings they have in compare_documents_descriptor.
Json compare_versions_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document: its number, name or folder.");
    // Words, numbers, labels and file names share this one text argument. A negative number counts
    // back from the end: with five versions, "-2" is version 4.
    properties["from"] = property("string",
                                  "The original version: \"base\" (the default: the version the revised one answers), "
                                  "\"previous\", \"sent\" (the last version we sent), \"latest\", \"first\", a number "
                                  "(\"2\", \"v2\", \"-2\" for the one before the latest), a label or a file name.");
    properties["to"] = property("string", "The revised version, named the same ways. Defaults to \"latest\".");
    properties["output"] = property("string", "Where to write the redline .docx.");
    properties["pdf"] = property("string", "Where to write the PDF report.");
    properties["pdf_changes_only"] = property("boolean", "Only the changed paragraphs in the PDF report.");
    properties["pdf_comments"] = property("boolean", "Show the Word comments in the PDF report. Defaults to true.");
    properties["author"] = property("string", "Author recorded on the tracked changes.");
    properties["date"] =
        property("string", "Timestamp recorded on the tracked changes, YYYY-MM-DDThh:mm:ssZ. Defaults to now.");
    properties["ignore_formatting"] = property("boolean", "Do not record formatting differences as changes.");
    properties["max_changes"] = minimum_property(0, "At most this many changes are listed. Defaults to 200.");
    // These are version names that the handler resolves within the project, not paths. The first
    // of the resolved versions is then reported as `original_version`, which need not be the one
    // given in `from`.
    properties["also_from"] = string_list_property(
        "Further earlier versions, named as `from` is, to compare the revised version with in the "
        "same PDF report: one complete comparison per earlier version, newest first, each with the "
        "review the desktop app keeps of it, so that each reader reads the comparison with the "
        "version they last reviewed (e.g. [\"previous\", \"v1\"]). Changes made after a newer "
        "earlier version are marked with it (`since` on each change, `changed_since_newer` per "
        "comparison). The PDF report is written (by default <revised name>-comparison.pdf). The "
        "result adds `comparisons`, each with `original_version` and `original_title`.");
    // Not taken out by the handler, so it reaches the file comparison unchanged: a list of paths,
    // although the rest of this tool speaks of versions.
    properties["also_against"] = string_list_property(
        "Paths of further earlier versions to compare the revised version with in the same PDF "
        "report, as compare_documents takes them. Not used with `also_from`.");
    Json input = input_schema(std::move(properties), {"project", "document"});
    // No output schema is declared. The keys added to the result of compare_documents, such as
    // `document`, `original_version` and `revised_version`, are known to clients from this text
    // alone, so it has to keep up with the handler.
    return descriptor("compare_versions", "Compare two versions of a project document",
                      "Compares two versions of a document of a Vantorel project, as `compare_documents` does, "
                      "naming the versions instead of giving paths. By default the latest version is compared "
                      "with the one it answers: when it came from the other side and the project knows which "
                      "party we act for, the last version we sent; otherwise the version before it. Writes the "
                      "redline (by default <revised name>-redline.docx in the document's folder, which the "
                      "project leaves out of its versions) and, with `pdf`, the PDF report. Returns what "
                      "`compare_documents` returns, with the document and the two version numbers. When a draft "
                      "from the other side is compared with the last version we sent, each change also says "
                      "whether they made it without tracking (`untracked`), `untracked_changes` counts those and "
                      "`untracked_rows` the paragraphs or rows holding them, and the PDF report marks them. With "
                      "`also_from`, the revised version is compared with several earlier versions in one PDF "
                      "report.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// The eight arguments are the ones tool_export_documents_report reads. `from` and `to` are not
// among them, because each document is compared by the default choice of versions.
Json export_documents_report_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    // The handler treats a blank text as absent, so it too gives the default path, which
    // default_documents_report_path builds from the project's name made fit for a file name.
    properties["pdf"] =
        property("string",
                 "Where to write the PDF report. Defaults to <project name>-comparison.pdf in the matter "
                 "folder.");
    // An empty list has the same effect as none, since the handler passes on an empty choice in
    // both cases. A document named twice is reported once.
    properties["documents"] = string_list_property(
        "The documents to include, each by its number, name or folder. Every document with two "
        "versions or more by default.");
    properties["title"] = property("string", "The report's title. Defaults to the project's name.");
    properties["pdf_changes_only"] = property("boolean", "Only the changed paragraphs in the report.");
    properties["pdf_comments"] = property("boolean", "Show the Word comments in the report. Defaults to true.");
    properties["author"] = property("string", "Author recorded on the tracked changes.");
    properties["ignore_formatting"] = property("boolean", "Do not record formatting differences as changes.");
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("export_documents_report", "Write one PDF report of several project documents",
                      "Writes one PDF report of several documents of a Vantorel project (an agreement and its "
                      "annexes), to send a client the changes of a round in one file. Each document's latest "
                      "version is compared with the version it answers, as `compare_versions` does by default. "
                      "The report opens with an overview of every document (which versions were compared, what "
                      "changed, changes made without tracking; a document without changes is listed as such), "
                      "linked to the complete comparison of each document that changed: its cover, its changes "
                      "grouped with their rationale from the review the desktop app keeps, its redline and its "
                      "list of changes. Documents with fewer than two versions, or whose files are missing, are "
                      "left out and returned in `skipped`. Returns the counts of each document's comparison.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// For an absent `version` the handler itself fills in "latest", but it passes an absent `against`
// on unset, as that default depends on which party is ours and what it last sent.
Json check_untracked_changes_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document: its number, name or folder.");
    properties["version"] =
        property("string", "The draft to check, named as in `compare_versions`. Defaults to \"latest\".");
    properties["against"] =
        property("string", "The version it is checked against. Defaults to the last version we sent before it.");
    // Without `output` and `pdf` the check only returns its findings. No default path steps in
    // here, unlike in compare_versions, which writes its redline even when no path is given.
    properties["output"] = property("string", "Where to write the redline of the untracked changes (.docx).");
    properties["pdf"] = property("string", "Where to write them as a PDF report.");
    properties["ignore_formatting"] = property("boolean", "Do not report formatting differences.");
    properties["max_changes"] = minimum_property(0, "At most this many changes are listed. Defaults to 200.");
    Json input = input_schema(std::move(properties), {"project", "document"});
    // No output schema describes the result, so the text has to tell how to read it, above all
    // `sides_uncertain`, which decides how far the findings can be relied on.
    return descriptor("check_untracked_changes", "Check a returned draft for changes made without tracking",
                      "Finds the changes the other side made to the version we sent without tracking them: edits "
                      "their redline does not show. The draft (by default the latest version) is put back as it "
                      "would be had they made only tracked changes (their tracked changes rejected, ours still "
                      "open accepted) and compared with the version we sent (by default the last version from "
                      "the party we act for before it; see `set_our_party`). Every change listed was made "
                      "without tracking, including a tracked change of ours they rejected. Word documents only. "
                      "With `output` or `pdf`, writes those changes as a redline or PDF report. Returns `clean`, "
                      "the counts of untracked changes, of their tracked changes and of ours still open, the "
                      "authors of their tracked changes, `sides_uncertain` (true when our tracked changes and "
                      "theirs could not be told apart by author and time, because some have no time or a generic "
                      "author such as \"Author\", and were matched by their text instead: read the findings with "
                      "care) and the untracked changes with their text.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// Each filter is optional, so naming just the project lists all its issues. It is not marked
// read-only, because resolving the project can record new files and carry issues over to them.
Json list_issues_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "Only the issues of this document: its number, name or folder.");
    properties["status"] = property("string", "Only the issues with this status.");
    // Three states in one boolean: true gives the open issues, false the closed ones, and leaving
    // it out gives both. A default of false would therefore hide the open issues.
    properties["open"] = property("boolean", "true: only the open issues; false: only the closed ones.");
    properties["drifted"] = property("boolean", "Only the issues flagged as changed since agreed (`drift`).");
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("list_issues", "List a project's issues",
                      "Lists the issues of a Vantorel project: the open points of the negotiation, kept in "
                      "`.vantorel/issues.json` in the matter folder. Each issue has a number (`id`), the "
                      "document and clause it is about, a topic, our and their positions, a priority (high, "
                      "medium, low), an owner, a status from the project's own list (`statuses`, each saying "
                      "whether it closes an issue), the days it was raised and closed, a note, and links to the "
                      "changes or groups of changes of comparisons that raised or resolved it. Issues are "
                      "carried over to each new version of their document: `anchored_in` is the version their "
                      "clause was last found in, and a closed issue whose clause changed since it was agreed has "
                      "a `drift` (the version, the clause there, the text now and as agreed); its status is left "
                      "alone. Filters narrow the list; the counts of open, closed and drifted issues are always "
                      "for the whole list.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// Only `project` is required, as an issue may stand without a document or a change. A link needs
// more, namely `document` with `change` or `group`, which the description tells and the schema
// does not enforce. The idempotent hint is off because each call adds an issue.
Json add_issue_descriptor() {
    Json properties = Json::object();
    put_issue_properties(properties);
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("add_issue", "Add an issue to a project",
                      "Adds an issue to a Vantorel project's list of issues and returns it with its number. It "
                      "is raised today with the first open status unless told otherwise. To tie it to the change "
                      "that raised it, give `document` and `change` (the change's number in the comparison, from "
                      "1, as compare_versions gives it in each listed change's `change`, or text only that change "
                      "contains) or `group` (the title of a group of changes made in "
                      "the desktop app's review); the comparison is `from` → `to` (by default the latest version "
                      "and the one it answers, as in `compare_versions`). The clause is then taken from the "
                      "change (its clause number and heading) unless `clause` is given.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

Json update_issue_descriptor() {
    Json properties = Json::object();
    // Set before put_issue_properties so that it is listed first. It is an integer from 1 up,
    // whereas `change` takes its number as text.
    properties["id"] = minimum_property(1, "The issue's number.");
    put_issue_properties(properties);
    // Turns `change` or `group` from a link to add into a link to remove; on its own it names
    // nothing to unlink.
    properties["unlink"] = property("boolean", "Remove the link to the change or group named instead of adding it.");
    // One of two ways to settle a drift by hand: this one keeps the issue closed and takes the new
    // wording as agreed, the other moves the issue back to an open status.
    properties["acknowledge_drift"] =
        property("boolean",
                 "Accept the new wording of a closed issue's changed clause: the issue is anchored in that "
                 "version and its `drift` cleared. Moving the issue to an open status does the same.");
    // Because numbers are not given out again, a client that still holds the number of a removed
    // issue cannot hit another one with it: once issue 7 is deleted, no later issue becomes 7.
    properties["delete"] = property("boolean", "Remove the issue. Its number is not given out again.");
    Json input = input_schema(std::move(properties), {"project", "id"});
    // The only descriptor with the destructive hint set, as `delete` removes an issue and the
    // fields given replace the old ones. The idempotent hint is off as well.
    return descriptor("update_issue", "Update an issue of a project",
                      "Changes the fields of an issue of a Vantorel project that are given, and returns it. "
                      "Moving it to a status that closes issues dates its closing; moving it back to an open one "
                      "clears that date. `change` or `group` (with `from`, `to` and `role`, as in `add_issue`) "
                      "links a change or group of a comparison of the issue's document to it, typically with "
                      "`role` \"resolved\" for the change that settled it; `unlink` removes that link instead. "
                      "`acknowledge_drift` accepts the new wording of an agreed clause that changed (see "
                      "check_issues). `delete` removes the issue.",
                      std::move(input), std::optional<Json>(), hints(false, true, false));
}

// The words in backquotes in the text, from `carried` to `lost`, are what a client looks for in
// the result. No output schema repeats them, so the text has to follow the handler's result.
Json check_issues_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    Json input = input_schema(std::move(properties), {"project"});
    return descriptor("check_issues", "Carry a project's issues over to the newest versions",
                      "Finds the paragraph of each issue (by its context, with its clause number and heading to "
                      "choose between alike paragraphs) in the version it was last found in, and follows it into "
                      "the newest version of its document through the same comparison `compare_versions` makes. "
                      "An issue whose paragraph reads the same is carried over (`carried`); an open issue whose "
                      "paragraph was reworded takes the new wording (`followed`); a closed issue whose paragraph "
                      "changed or was taken out since it was agreed is flagged with a `drift` (`flagged`), its "
                      "status left alone: re-open it with update_issue, or accept the new wording with "
                      "`acknowledge_drift`. A flag clears itself when the clause reads as agreed again "
                      "(`cleared`). `lost` issues could not be found in their version. This runs by itself when "
                      "a version is added; returns what was done and every drifted issue.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// The four filters are those of list_issues, with the same names and wording, so a change to one
// tool's filters belongs in the other as well.
Json export_issues_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    // Required, and its ending chooses the format: issues.docx gives a Word document, issues.xlsx
    // a spreadsheet. There is no separate argument for the format.
    properties["output"] = property("string", "Where to write the table: a path ending in .docx or .xlsx.");
    // Chooses the columns and not the rows, which are the filters' part. A call without it gets
    // the issues list.
    properties["layout"] =
        enum_property({"issues", "comments"}, "The issues list (default) or a response-to-comments schedule.");
    properties["document"] = property("string", "Only the issues of this document: its number, name or folder.");
    properties["status"] = property("string", "Only the issues with this status.");
    properties["open"] = property("boolean", "true: only the open issues; false: only the closed ones.");
    properties["drifted"] = property("boolean", "Only the issues flagged as changed since agreed (`drift`).");
    Json input = input_schema(std::move(properties), {"project", "output"});
    return descriptor("export_issues", "Export a project's issues list",
                      "Writes the issues of a Vantorel project as a table, one row per issue, to a Word document "
                      "(.docx) or spreadsheet (.xlsx), for sending to the client or the other side. `layout` "
                      "\"issues\" (the default) is the issues list: no., document, clause, topic, their "
                      "position, our position, response (the issue's note, or the rationale of a group of "
                      "changes linked to it), priority, owner and status. \"comments\" is a response-to-comments "
                      "schedule: no., clause, their comment, our response (accepted, rejected, accepted as "
                      "amended: the issue's `response`, set with update_issue), amended drafting (our position) "
                      "and notes. Columns no issue fills in are left out; the spreadsheet also has the dates and "
                      "the linked changes. The filters are those of list_issues.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// The memo draws on the review of the comparison and on the project's issues, besides the two
// versions. `from` and `to` therefore decide whose review is read as well as what is compared.
Json export_key_changes_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document: its number, name or folder.");
    properties["from"] =
        property("string",
                 "The original version, named as for compare_versions. Defaults to \"base\", the version "
                 "the revised one answers.");
    properties["to"] = property("string", "The revised version. Defaults to \"latest\".");
    properties["output"] = property("string", "Where to write the memo: a path ending in .pdf or .docx.");
    // Leaving it out is not the same as "none": the first takes the project's own choice of
    // status, the second puts no issue among the decisions by its status.
    properties["status"] =
        property("string",
                 "The status whose issues are the decisions needed, for this memo (\"none\" for none). "
                 "Defaults to the project's choice, \"for client\".");
    // `document` is required here, unlike in export_issues, because a memo covers one round of one
    // document. `output` has no default, and its ending chooses between PDF and Word.
    Json input = input_schema(std::move(properties), {"project", "document", "output"});
    return descriptor("export_key_changes", "Write a key-changes memo for the client",
                      "Writes a short memo for the client on one round of a Vantorel project document (a "
                      "comparison of two of its versions, by default the latest with the version it answers), as "
                      "a PDF (.pdf) or Word document (.docx) meant to be sent as it is. It holds: \"Decisions "
                      "needed\" (the document's issues with the status chosen for the memo, by default \"for "
                      "client\", each with its clause, both positions, its note and whether this round raised or "
                      "resolved it; and the groups and changes tagged \"For client\" in the review); the key "
                      "changes grouped by theme (the review's tags other than Technical), each group with its "
                      "changes and rationale and each other change with its note, as a clause and a short "
                      "excerpt, not the full redline; and the other issues this round raised or resolved. It is "
                      "built from the review the desktop app keeps of the comparison (tags, groups, rationales, "
                      "notes) and the project's issues. The result says what went in, and how many listed "
                      "changes are not marked reviewed.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// Takes the shared arguments alone. No name is required, so the schema accepts even a call that
// names no document; that only shows when the document is resolved.
Json list_comments_descriptor() {
    Json properties = document_ref_properties({});
    Json input = input_schema(std::move(properties), {});
    return descriptor("list_comments", "List the comments on a document",
                      "Lists the comments a reviewer made on the words of a Word document (in the Vantorel "
                      "desktop app, with add_comment or on the command line): each with its number, the words it "
                      "is on (quote, with the text before and after them in the paragraph), the clause and the "
                      "whole paragraph, its tags, what to do (text; empty for a highlight), the replies, and, "
                      "for a comment carried from an earlier version, whether its text was changed since "
                      "(since_previous_version: not_changed, changed or deleted). Only open comments unless "
                      "include_resolved. Name the document by its path, or by project, document and version.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

Json add_comment_descriptor() {
    // A list of pairs, so that document_ref_properties can add these after its own keys in this
    // order.
    std::vector<std::pair<std::string, Json>> own;
    own.emplace_back("quote", property("string", "The words to comment on, exactly as the document has them."));
    // Needed only when the quote is not unique: if "the Buyer" stands in ten paragraphs, other
    // words of the right one pick it out.
    own.emplace_back("near",
                     property("string", "Other words of the same paragraph, when the quote occurs more than once."));
    // Optional, so that a comment can be a bare highlight; list_comments then gives an empty text
    // for it.
    own.emplace_back("text",
                     property("string", "What to do about the words. Leave it out for a highlight (with tags)."));
    own.emplace_back("tags", string_list_property("Tags to put on the comment, such as Pricing."));
    own.emplace_back("author", property("string", "Who the comment is from. Default \"AI assistant\"."));
    Json properties = document_ref_properties(own);
    // Only `quote` is required: the document may be named by path or through its project, and the
    // list of required names cannot express such a choice.
    Json input = input_schema(std::move(properties), {"quote"});
    return descriptor("add_comment", "Comment on words of a document",
                      "Adds a comment on words of a Word document, as a reviewer would in the desktop app: quote "
                      "the words exactly as the document has them; when they occur more than once, quote more of "
                      "them or pass near, other words of the same paragraph. The reviewer sees it in the app. "
                      "Returns the comment's number.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

// `id` and `text` are both required, so a comment cannot be resolved here without a word on what
// was done. The number belongs to the document named, which therefore has to be the one
// list_comments was asked about.
Json reply_to_comment_descriptor() {
    std::vector<std::pair<std::string, Json>> own;
    own.emplace_back("id", property("integer", "The comment's number, from list_comments."));
    own.emplace_back("text", property("string", "The reply: what was done about the comment."));
    // Off by default, which leaves the closing of a comment to the reviewer, as both this tool's
    // text and server_instructions ask.
    own.emplace_back("resolve", property("boolean", "Also mark the comment resolved. Default false."));
    own.emplace_back("author", property("string", "Who the reply is from. Default \"AI assistant\"."));
    Json properties = document_ref_properties(own);
    Json input = input_schema(std::move(properties), {"id", "text"});
    return descriptor("reply_to_comment", "Reply to a comment on a document",
                      "Replies to a comment on a Word document, saying what was done about it; with resolve, "
                      "also marks it resolved (leave that to the reviewer unless asked). After making the "
                      "changes in a new version, compare it with the commented one first (the comments are "
                      "carried to it) and reply on the new version's comments.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

// Nothing is required: `output` and `markdown` each write a file of their own, and with neither
// the brief comes back in the result. `author` does not override an author that is known; it only
// fills in for one that is not.
Json export_comments_descriptor() {
    std::vector<std::pair<std::string, Json>> own;
    own.emplace_back("output",
                     property("string", "Where to write the copy of the document with Word comments (.docx)."));
    own.emplace_back("markdown", property("string", "Where to write the brief (.md)."));
    own.emplace_back("author", property("string", "The author of Word comments whose own author is unknown."));
    Json properties = document_ref_properties(own);
    Json input = input_schema(std::move(properties), {});
    return descriptor("export_comments", "Write a document's comments as Word comments or a brief",
                      "Writes the comments of a Word document out: output, a copy of the document with each "
                      "comment as a Word comment on its words (for a colleague working in Word); markdown, a "
                      "brief listing each comment with its clause and words. Without either, returns the brief. "
                      "Only open comments unless include_resolved.",
                      std::move(input), std::optional<Json>(), hints(false, false, true));
}

// The nine arguments are those tool_start_turn reads, and the defaults told for the switches are
// the ones it fills in: `use_review` true, `decline_all` and `list_only` false.
Json start_turn_descriptor() {
    Json properties = Json::object();
    properties["project"] = property("string", "Path of the project file or matter folder.");
    properties["document"] = property("string", "The document: its number, name or folder.");
    // The handler leaves absent `from` and `to` unset, so that open_project_turn picks the
    // versions. The default for `to` passes over versions from our side, whereas compare_versions
    // takes the latest whoever it came from.
    properties["from"] =
        property("string",
                 "The version the draft answers, named as for compare_versions. Defaults to \"base\": the "
                 "last version we sent before the draft.");
    properties["to"] = property("string", "The draft. Defaults to the latest version that is not from our side.");
    // Numbers go in as text: ["3", "7"] conforms, [3, 7] does not. They count the changes of the
    // comparison of `from` with `to`, so a list drawn up for another pair of versions could
    // decline the wrong ones.
    properties["decline"] = string_list_property(
        "The changes to decline: each its number in the comparison (from 1, as compare_versions gives it in each "
        "listed change's `change`) or text that only it contains.");
    // The strongest of the choices. With `decline_all` true and `accept` ["2"], change 2 keeps the
    // draft's text, and the others are declined except those accepted in the review.
    properties["accept"] = string_list_property(
        "Changes to accept after all, named the same way: they override the review and decline_all.");
    properties["decline_all"] =
        property("boolean",
                 "Decline every change except those accepted in the review or named in accept. Default "
                 "false.");
    // Set to false, the decisions come from this call's arguments alone, and a change they do not
    // decline stays as the draft has it.
    properties["use_review"] =
        property("boolean", "Count the decisions made in the desktop app's review of the comparison. Default true.");
    // A listing takes the same arguments as the real run, so the decisions can be looked at first
    // and the call then repeated without this one.
    properties["list_only"] =
        property("boolean", "Only list the changes and what would be decided; write nothing. Default false.");
    Json input = input_schema(std::move(properties), {"project", "document"});
    // Hints are given per tool and not per call, so `list_only` does not make this one read-only.
    // Without it each run adds a working copy as a new version, so a repeat does not have the same
    // effect as a single call.
    return descriptor("start_turn", "Start our turn on a draft: write its working copy",
                      "Starts our turn on a draft the other side returned, in a Vantorel project. The draft (by "
                      "default the document's latest version that is not from our side) is compared with the "
                      "version it answers (by default the last version we sent before it), and each change of "
                      "that comparison is decided: an accepted change keeps the draft's text, a declined one "
                      "brings back the text of the version sent. The working copy is the draft with the declined "
                      "changes undone: a Word document without tracked changes (the draft's own are accepted, "
                      "and a change made without tracking is decided like any other) that keeps the draft's "
                      "comments. It is written into the document's folder as `<draft> - working copy.docx` and "
                      "added as the document's newest version, labelled Working copy, from the party we act for; "
                      "nothing is overwritten. The changes declined are those declined in the desktop app's "
                      "review of the comparison (unless use_review is false) and those named in decline; every "
                      "other change stays as the draft has it. Call it with list_only first to see the changes "
                      "with their numbers, text and decisions (nothing is written); some changes are decided "
                      "together (decided_with): the two ends of a move, a footnote with the change that brings "
                      "it, and the last paragraphs of a story inserted or deleted together. A change is a "
                      "changed table row or a change of a paragraph, as the app counts them: a paragraph changed "
                      "in several places is one change per place, each decided on its own. Word documents only.",
                      std::move(input), std::optional<Json>(), hints(false, false, false));
}

}  // namespace

// The order here is the order clients are shown: tools on single files first, then projects and
// versions, issues, comments, and start_turn last. The twenty-two entries match the handlers
// declared in tools.h by name; a descriptor that is not pushed here is never advertised.
Json tool_list() {
    Json tools = Json::array();
    tools.push_back(compare_documents_descriptor());
    tools.push_back(sanitize_document_descriptor());
    tools.push_back(read_document_descriptor());
    tools.push_back(list_project_descriptor());
    tools.push_back(create_project_descriptor());
    tools.push_back(set_our_party_descriptor());
    tools.push_back(add_project_document_descriptor());
    tools.push_back(add_project_version_descriptor());
    tools.push_back(compare_versions_descriptor());
    tools.push_back(export_documents_report_descriptor());
    tools.push_back(check_untracked_changes_descriptor());
    tools.push_back(list_issues_descriptor());
    tools.push_back(add_issue_descriptor());
    tools.push_back(update_issue_descriptor());
    tools.push_back(check_issues_descriptor());
    tools.push_back(export_issues_descriptor());
    tools.push_back(export_key_changes_descriptor());
    tools.push_back(list_comments_descriptor());
    tools.push_back(add_comment_descriptor());
    tools.push_back(reply_to_comment_descriptor());
    tools.push_back(export_comments_descriptor());
    tools.push_back(start_turn_descriptor());
    return tools;
}

// Returns a view of a string literal, which lives as long as the program, so callers may keep it.
// The adjacent pieces are joined without a separator, which is why each but the last ends in a
// space. Tools are named here by hand, so renaming or dropping one means changing this text too.
std::string_view server_instructions() {
    return "Tools for DOCX (and PPTX) files. Use compare_documents to produce a Word-style redline "
           "(tracked changes at word level) of an original and a revised .docx file; the result lists "
           "every change in document order. compare_documents also compares two .pptx presentations "
           "slide by slide; PowerPoint has no tracked changes, so for them it writes a PDF report "
           "instead of a redline. Use sanitize_document to remove identifying data (authors, document "
           "properties, hidden metadata, image metadata) from a .docx file before it is shared. Use "
           "read_document to read a document's paragraphs, optionally with its tracked changes "
           "accepted or rejected, or a presentation's slides. A reviewer can comment on the words of "
           "a document (a clean first draft too) in the desktop app for you to make the changes from: "
           "list_comments gives the open comments of a document (the words each is on, its clause and "
           "paragraph, and what to do). To work from them: make the changes in a new .docx file with "
           "your own tools (keep the original), add it with add_project_version when the document is "
           "in a project, compare the two (compare_versions or compare_documents), which carries the "
           "open comments to the new version and says which texts changed, then reply_to_comment on "
           "each comment of the new version saying what you did. Leave resolving to the reviewer "
           "unless asked. add_comment comments on a document yourself (when asked to review a draft), "
           "and export_comments writes the comments as Word comments or a Markdown brief. Pass "
           "absolute paths.";
}
}  // namespace vantorel
