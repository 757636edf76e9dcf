/*
 * Checks comment files from their text to their place on disk: settling tags, colours and ids on
 * loading, saving without loss, refusing damaged files and choosing the folder. The first tests
 * work on text and values alone; those of the fixture write a small docx into a temporary folder,
 * open its store, edit store.file and save it. Edits stay in memory until the file is written.
 * Where the comments go depends on the folder and the document's bytes, not on its name, so a test
 * can work out the path from either the store's key or the document itself.
 */
#include "records/comment_store/store.h"

#include <gtest/gtest.h>

#include "records/comment_store/comment_edits.h"
#include "records/project/project.h"
#include "support/comment_docx.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace test;

// An opened document's comments stored under its own file name, as the
// window and the carry store them.
Status store_comments(const DocumentComments& store) {
    // The key comes from the opened store, so the document is not read again here. Its name is
    // only recorded in the file and does not decide where the file goes.
    return write_comment_file(store.folder, store.key, path_file_name(store.path), store.file);
}

TEST(InternTag, FirstSpellingWinsIgnoringCase) {
    // "  for   client " is trimmed and collapsed to "for client", which matches "For client"
    // ignoring case, so the list's own spelling is returned and the list stays as it was. A blank
    // tag gives nothing and adds nothing.
    struct Case {
        std::vector<std::string> list;
        std::string tag;
        std::optional<std::string> given;
        std::vector<std::string> after;
    } cases[] = {
        {{"Technical", "For client"}, "  for   client ", "For client", {"Technical", "For client"}},
        {{}, "Pricing", "Pricing", {"Pricing"}},
        {{"Pricing"}, " \t\n", std::nullopt, {"Pricing"}},
        {{"STRASSE"}, "straße", "straße", {"STRASSE", "straße"}},  // lower-cased, not folded: ß stays ß
        {{"Ärger"}, "äRGER", "Ärger", {"Ärger"}},
    };
    // Not const, because intern_tag may append to the case's list.
    for (Case& c : cases) {
        EXPECT_EQ(intern_tag(c.list, c.tag), c.given) << c.tag;
        EXPECT_EQ(c.list, c.after) << c.tag;
    }
}

// Unlike intern_tag, this neither ignores case nor adds a tag: a name that is not in the list is
// passed over without an error. Colours are stored by their lower-case names, and nullopt erases
// the entry.
TEST(SetTagColour, OnlyForATagOfTheListByItsExactName) {
    CommentFile file = new_comment_file();
    set_tag_colour(file, "Unknown", TagColour::Teal);
    set_tag_colour(file, "pricing", TagColour::Teal);
    EXPECT_TRUE(file.tag_colours.empty());
    set_tag_colour(file, "Pricing", TagColour::Teal);
    EXPECT_EQ(file.tag_colours, (std::map<std::string, std::string>{{"Pricing", "teal"}}));
    set_tag_colour(file, "Pricing", std::nullopt);
    EXPECT_TRUE(file.tag_colours.empty());
}

TEST(LoadCommentFile, TagsColoursAndNextIdAreSettled) {
    // The list loses its blank and repeated tags and gains "Scope" from the comment, while "term"
    // already counts as "Term". " TEAL " is tidied to "teal"; "mauve" goes because it is no known
    // colour, and "Missing" because it is no listed tag. next_id rises from 2 to 10, one above the
    // highest id, so no id is given twice. Version 7 alone is no reason to refuse the file.
    auto file = load_comment_file(R"({
  "version": 7,
  "tags": ["Pricing", "  pricing  ", "", "Term"],
  "tag_colours": {"Pricing": " TEAL ", "Term": "mauve", "Missing": "olive"},
  "next_id": 2,
  "comments": [
    {"id": 9, "uid": "u", "anchor": {"quote": "x"}, "tags": ["Scope", "term"]}
  ]
})");
    ASSERT_TRUE(file) << file.error().to_string();
    EXPECT_EQ(file->tags, (std::vector<std::string>{"Pricing", "Term", "Scope"}));
    EXPECT_EQ(file->tag_colours, (std::map<std::string, std::string>{{"Pricing", "teal"}}));
    EXPECT_EQ(file->next_id, 10u);
    EXPECT_EQ(file->comments[0].tags, (std::vector<std::string>{"Scope", "term"}));  // as stored
    EXPECT_EQ(load_comment_file(R"({"version": 1})")->next_id, 1u);

    auto refused = load_comment_file("{\"version\": 1, \"comments\": [{\"id\": -1}]}");
    ASSERT_FALSE(refused);
    // The first message is the general one; to_string joins the cause to it after a colon.
    EXPECT_EQ(refused.error().messages[0], "not a comments file");
    EXPECT_TRUE(refused.error().to_string().starts_with(
        "not a comments file: invalid value: integer `-1`, expected u32 at line 1"));
}

// The first comment fills the optional parts and holds characters that JSON must escape, such as
// quotes, a tab, a line break and a backslash, besides some outside ASCII. The second leaves
// nearly everything at its default, so absent parts go through the round trip too.
CommentFile rich_file() {
    CommentFile file = new_comment_file();
    // Takes effect only because new_comment_file already lists "Term".
    set_tag_colour(file, "Term", TagColour::Olive);
    TextComment c;
    c.id = 3;
    c.uid = "00112233445566ff";
    c.anchor = TextAnchor{4, "the \"price\"", "pays ", "\tback\n", "5 Payment"};
    c.text = "Lower it — by 5 %";
    c.tags = {"Pricing"};
    c.author = "Ann";
    c.created = "2024-03-01T10:00:00Z";
    c.resolved = Resolved{"Bob", "2024-03-02T10:00:00Z"};
    c.replies = {Reply{"Bob", "2024-03-02T09:00:00Z", "Agreed\\done"}};
    c.carried = Carried{"0123456789abcdef", "v1.docx", CarriedState::Changed};
    file.comments.push_back(c);
    TextComment highlight;
    highlight.id = 4;
    highlight.uid = "ffeeddccbbaa9988";
    highlight.anchor.quote = "x";
    file.comments.push_back(highlight);
    // Must be above the highest id, 4. Loading would otherwise raise it, and the second save would
    // differ from the first.
    file.next_id = 5;
    return file;
}

TEST(CommentFileText, SavedLoadedAndSavedAgainGivesTheSameBytes) {
    // The time of saving is passed in, so both texts carry the same one and can be compared byte
    // for byte.
    const std::string first = comment_file_text(rich_file(), "contract.docx", "2024-05-01T08:00:00Z");
    auto loaded = load_comment_file(first);
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    EXPECT_EQ(comment_file_text(*loaded, "contract.docx", "2024-05-01T08:00:00Z"), first);
    EXPECT_TRUE(first.starts_with("{\n  \"version\": 1,\n  \"document\": \"contract.docx\",\n"));
    EXPECT_TRUE(first.ends_with("\n}"));
}

// Gives each test its own folder with a two-paragraph document. temp must stay the first member:
// the others are initialised from its path, and members are initialised in the order of
// declaration.
class CommentStore : public ::testing::Test {
protected:
    TempFolder temp;
    // Only a path: nothing creates the folder here, and OpeningFailures relies on its absence.
    fs::path folder = temp.path / "comments";
    fs::path document = temp.path / "contract.docx";
    // Points the application's own folder into the temporary one, so that a test opening without a
    // folder does not depend on the user's settings.
    ScopedEnvironment reviews{"VANTOREL_REVIEWS_DIR", (temp.path / "app-reviews").string()};

    void SetUp() override { write_docx(document, docx(p("The Buyer pays the price.") + p("Second paragraph."))); }

    // ASSERT_TRUE cannot be used in a function that returns a value. A failure is therefore
    // recorded and an empty store returned, so the test goes on instead of reading a missing
    // result.
    DocumentComments open(const std::optional<fs::path>& where) {
        auto store = open_comment_store(document, where);
        EXPECT_TRUE(store) << store.error().to_string();
        return store ? std::move(*store) : DocumentComments{};
    }

    // "pays" occurs once in the fixture's document, so no near is needed. A failed ASSERT_TRUE
    // leaves only this helper, not the test that called it.
    void add_one(DocumentComments& store) {
        auto anchor = add_text_comment(store, "pays", std::nullopt);
        ASSERT_TRUE(anchor) << anchor.error().to_string();
        append_comment(store.file, *anchor, "Why?", {}, "Ann");
    }
};

TEST_F(CommentStore, SavedFileReadsBackToTheSameBytes) {
    DocumentComments store = open(folder);
    EXPECT_EQ(store.file, new_comment_file());
    add_one(store);
    ASSERT_TRUE(store_comments(store));
    const fs::path path = comment_file_path(folder, file_bytes(document));
    // The name is 16 characters and ".comments.json", 30 in all.
    EXPECT_EQ(path.filename().string().size(), 16 + std::string(".comments.json").size());
    const std::string on_disk = file_bytes(path);

    DocumentComments again = open(folder);
    EXPECT_EQ(again.file, store.file);
    auto stored = parse_comment_file(on_disk);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->document, "contract.docx");
    // The time of saving was set by the write, so it is read back from the file to build the same
    // text again.
    EXPECT_EQ(comment_file_text(again.file, "contract.docx", stored->saved), on_disk);
}

TEST_F(CommentStore, AnUnreadableCommentFileSurvivesEverySave) {
    const fs::path path = comment_file_path(folder, file_bytes(document));
    fs::create_directories(folder);
    // Three ways to be unreadable: broken JSON, valid JSON whose anchor is a list instead of an
    // object, and bytes before the opening brace.
    const std::string damaged[] = {
        "{\"version\": 1, \"comments\": [",                                                   // cut short
        "{\"version\": 2, \"comments\": [{\"id\": 1, \"uid\": \"u\", \"anchor\": [1, 2]}]}",  // a newer form
        "\xEF\xBB\xBF{\"version\": 1}",                                                       // a byte-order mark
    };
    for (const std::string& bytes : damaged) {
        ASSERT_TRUE(write_file(path, bytes));
        auto opened = open_comment_store(document, folder);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().messages[0], "cannot read " + path.string());
        EXPECT_EQ(opened.error().messages[1], "not a comments file");

        // Neither a write nor a removal touches it.
        for (const CommentFile& file : {rich_file(), new_comment_file()}) {
            // A file without comments would normally remove the one on disk. The existing file has
            // to be read first, so that comments which cannot be understood are neither replaced
            // nor deleted.
            Status saved = write_comment_file(folder, file_bytes(document), "contract.docx", file);
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error().messages[0], "cannot read " + path.string());
            EXPECT_EQ(file_bytes(path), bytes);
        }
    }
}

TEST_F(CommentStore, TheLastCommentRemovedRemovesTheFile) {
    DocumentComments store = open(folder);
    add_one(store);
    ASSERT_TRUE(store_comments(store));
    const fs::path path = comment_file_path(folder, store.key);
    ASSERT_TRUE(fs::exists(path));
    // Clearing the comments leaves the file's tag list in place, yet the next save deletes the
    // file.
    store.file.comments.clear();
    ASSERT_TRUE(store_comments(store));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(open(folder).file, new_comment_file());
    // Tags alone are never stored, and a missing file is no failure.
    EXPECT_TRUE(store_comments(store));
    EXPECT_FALSE(fs::exists(path));
}

// The copy has another name and folder but the same bytes, so it leads to the same comment file.
TEST_F(CommentStore, ByteIdenticalCopiesShareOneFile) {
    fs::create_directories(temp.path / "elsewhere");
    fs::copy_file(document, temp.path / "elsewhere" / "copy.docx");
    DocumentComments store = open(folder);
    add_one(store);
    ASSERT_TRUE(store_comments(store));
    auto copy = open_comment_store(temp.path / "elsewhere" / "copy.docx", folder);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->file.comments.size(), 1u);
}

TEST_F(CommentStore, TheFolderIsTheGivenOneTheProjectsOrTheApplications) {
    // No project: the application's reviews folder.
    EXPECT_EQ(open(std::nullopt).folder, temp.path / "app-reviews");
    {
        // The override is lifted for this block only. Each variable is put back when the block
        // ends, and the checks on the stray document below need the override again.
        ScopedEnvironment no_override("VANTOREL_REVIEWS_DIR", std::nullopt);
        // Cleared so that these two cannot decide the folder before XDG_DATA_HOME does.
        ScopedEnvironment local("LOCALAPPDATA", std::nullopt), roaming("APPDATA", std::nullopt);
        ScopedEnvironment xdg("XDG_DATA_HOME", (temp.path / "data").string());
        EXPECT_EQ(open(std::nullopt).folder, temp.path / "data" / "Vantorel" / "reviews");
        // With HOME gone as well, no candidate is left, and opening fails with a message instead
        // of picking some folder.
        ScopedEnvironment no_xdg("XDG_DATA_HOME", std::nullopt), no_home("HOME", std::nullopt);
        auto refused = open_comment_store(document, std::nullopt);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().to_string(), "no folder to keep comments in: pass one");
    }

    // A project above the document that holds it as a version.
    fs::create_directories(temp.path / "matter" / "Lease");
    const fs::path version = temp.path / "matter" / "Lease" / "lease v1.docx";
    fs::copy_file(document, version);
    // The same bytes as the version, but not listed in the project, so the project's folder must
    // not be chosen for it.
    fs::copy_file(document, temp.path / "matter" / "Lease" / "stray.docx");
    Project project;
    project.path = temp.path / "matter" / "Matter.vantorel";
    project.name = "Matter";
    project.documents.push_back(
        Document{"Lease", "Lease", {Version{"lease v1.docx", "lease v1", "", "", "", "", ""}}, {}});
    ASSERT_TRUE(store_project(project));
    auto found = find_enclosing_project(version);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Matter");
    auto in_project = open_comment_store(version, std::nullopt);
    ASSERT_TRUE(in_project);
    // The project's folder stands beside the project file, two levels above the version, and wins
    // over the application's although the override is set.
    EXPECT_EQ(in_project->folder, temp.path / "matter" / ".vantorel" / "reviews");
    // A file of the project's folder that is not one of its versions.
    EXPECT_FALSE(find_enclosing_project(temp.path / "matter" / "Lease" / "stray.docx"));
    EXPECT_EQ(open_comment_store(temp.path / "matter" / "Lease" / "stray.docx", std::nullopt)->folder,
              temp.path / "app-reviews");
    // A given folder wins over the project's.
    EXPECT_EQ(open_comment_store(version, folder)->folder, folder);

    // The extension is compared byte for byte.
    fs::rename(project.path, temp.path / "matter" / "Matter.VANTOREL");
    EXPECT_FALSE(find_enclosing_project(version));
}

TEST_F(CommentStore, OpeningFailures) {
    auto missing = open_comment_store(temp.path / "none.docx", folder);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().messages[0], "cannot read " + (temp.path / "none.docx").string());
    // This file can be read but is no archive, so the first message is "cannot open" where the
    // missing one gave "cannot read".
    ASSERT_TRUE(write_file(temp.path / "text.docx", "plain text"));
    auto not_zip = open_comment_store(temp.path / "text.docx", folder);
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().messages[0], "cannot open " + (temp.path / "text.docx").string());
    EXPECT_EQ(not_zip.error().messages[1], "not a zip archive");
    EXPECT_FALSE(fs::exists(folder));  // nothing written on failure
}

TEST(PathFileName, LastComponentShown) {
    EXPECT_EQ(path_file_name("/a/b/contract.docx"), "contract.docx");
    EXPECT_EQ(path_file_name("/a/b/"), "");
    // The byte FF is not valid UTF-8 and is shown as the replacement character U+FFFD, the bytes
    // EF BF BD.
    EXPECT_EQ(path_file_name(fs::path("x\xFFy.docx")), "x\xEF\xBF\xBDy.docx");
}

}  // namespace
}  // namespace vantorel
