/*
 * Checks how opening a document finds, makes or fills its comment store. A store's file is named
 * by the hash of the document's bytes, so the tests write small files with known bytes and work
 * out from them where the store must lie. open_document_comments takes the document, the project's
 * reviews folder if there is one, the earlier version to carry comments from, the redline and the
 * tags for a new store. Tests check both what it returns and what it leaves on disk, since a carry
 * is saved at once while a plain open writes no store.
 */
#include "ui/window/comment_stores/comment_stores.h"

#include <gtest/gtest.h>

#include "records/comment_store/store.h"
#include "support/base/content_hash.h"
#include "ui_fixture.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::FolderTest;

// The quote with the text before and after it ties the comment to a place, so a carried comment
// needs values that stand in the redline, such as "The Buyer ", "pays" and " the price.". The uid
// follows from the id, so different ids give different comments.
TextComment comment_on(std::uint32_t id, std::string quote, std::string prefix, std::string suffix) {
    TextComment c;
    c.id = id;
    c.uid = "uid" + std::to_string(id);
    c.anchor = TextAnchor{0, std::move(quote), std::move(prefix), std::move(suffix), ""};
    c.text = "Comment " + std::to_string(id);
    c.author = "Ann";
    c.created = "2024-03-01T10:00:00Z";
    return c;
}

// The redline of the earlier and the later version, as read back.
DisplayDocument read_back_redline() {
    using namespace test;
    // Comments on "pays" and "price" quote the first paragraph, those on "fee" the second.
    return document({story("Document", StoryKind::Body,
                           {plain("The Buyer pays the price."),
                            para({run("The fee is "), run("100", D), run("120", I), run(" pounds.")})})});
}

class CommentsTest : public FolderTest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines below build their paths on root_.
        FolderTest::SetUp();
        // The reviews folder and the data folder both point below the test's own folder, so no
        // test reads or writes the user's comments.
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()},
                  {"APPDATA", std::nullopt},
                  {"LOCALAPPDATA", (root_ / "Local").string()}});
        // The contents need not be real documents, since stores are found by the hash of the
        // bytes. The tests repeat these strings exactly; a changed letter would lead to another
        // store.
        write(root_ / "v2.docx", "the later version's bytes");
        write(root_ / "v1.docx", "the earlier version's bytes");
    }

    // Works out the path the code under test must arrive at by itself: the hash of the bytes, then
    // ".comments.json".
    fs::path comment_file(const fs::path& folder, const std::string& bytes) const {
        return folder / (content_hash(bytes) + ".comments.json");
    }

    // Puts a store where the earlier version's comments are looked up, under the hash of that
    // version's bytes and in the folder the test chooses.
    void store_earlier(const fs::path& folder, std::vector<TextComment> comments) {
        CommentFile file = new_comment_file();
        file.comments = std::move(comments);
        write(comment_file(folder, "the earlier version's bytes"),
              comment_file_text(file, "v1.docx", "2024-03-01T10:00:00Z"));
    }

    // Five entries that leave three tags: " pricing " repeats "Pricing" once trimmed and compared
    // without case, "Term  sheet" loses its double space, and the blank name is dropped.
    const NewStoreTags tags_{{"Pricing", TagColour::Teal},
                             {" pricing ", TagColour::Pink},
                             {"Term  sheet", TagColour::Olive},
                             {"  ", TagColour::Slate},
                             {"Liability", std::nullopt}};
    Environment env_;
};

TEST_F(CommentsTest, ANewStoreTakesTheTagsAndOnlyTheColoursOfExactNames) {
    const CommentsOpened opened = open_document_comments(root_ / "v2.docx", std::nullopt, std::nullopt, nullptr, tags_);
    EXPECT_EQ(opened.store.tags, (std::vector<std::string>{"Pricing", "Term sheet", "Liability"}));
    // A colour is kept only if its entry is spelt exactly like the stored tag. Olive was given for
    // "Term  sheet" with two spaces and so is lost, and the pink of " pricing " does not replace
    // teal.
    EXPECT_EQ(opened.store.tag_colours, (std::map<std::string, std::string>{{"Pricing", "teal"}}));
    EXPECT_TRUE(opened.store.comments.empty());
    ASSERT_TRUE(opened.location);
    // Straight in the reviews folder the variable names, nothing written yet.
    EXPECT_EQ(opened.location->file, comment_file(root_ / "reviews", "the later version's bytes"));
    EXPECT_EQ(opened.location->document_name, "v2.docx");
    EXPECT_FALSE(opened.problem);
    EXPECT_FALSE(opened.carried);
    // Opening alone must not even make the folder; the location only says where a later save would
    // go.
    EXPECT_FALSE(fs::exists(root_ / "reviews"));
}

TEST_F(CommentsTest, TheFolderIsTheProjectsThenTheVariableThenTheDataFolder) {
    // The variable is still set here, so this shows that the project's folder wins over it.
    EXPECT_EQ(open_document_comments(root_ / "v2.docx", root_ / "p" / "reviews", std::nullopt, nullptr, {})
                  .location->file.parent_path(),
              root_ / "p" / "reviews");
    // Without the variable, the data folder's reviews, moved from a legacy folder.
    env_.set({{"VANTOREL_REVIEWS_DIR", std::nullopt}});
    // A file in the legacy folder must have arrived in the new one by the time the location is
    // returned, or comments made earlier would seem lost.
    write(root_ / "Local" / "Brindlework" / "reviews" / "old.json", "x");
    const CommentsOpened opened = open_document_comments(root_ / "v2.docx", std::nullopt, std::nullopt, nullptr, {});
    EXPECT_EQ(opened.location->file.parent_path(), root_ / "Local" / "Vantorel" / "reviews");
    EXPECT_TRUE(fs::exists(root_ / "Local" / "Vantorel" / "reviews" / "old.json"));
    // Without any folder: a new store, no location, no problem.
    env_.set({{"LOCALAPPDATA", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
    // With no place to store anything the document still opens, and the three tags are there.
    // Callers must expect a missing location without a problem to explain it.
    const CommentsOpened nowhere =
        open_document_comments(root_ / "v2.docx", std::nullopt, std::nullopt, nullptr, tags_);
    EXPECT_FALSE(nowhere.location);
    EXPECT_FALSE(nowhere.problem);
    EXPECT_EQ(nowhere.store.tags.size(), 3u);
}

TEST_F(CommentsTest, ByteIdenticalDocumentsShareOneStoreAndAStoredOneIsLoadedAsItIs) {
    // The same bytes under another name and in another folder give the same hash and so the same
    // store. Only the document name in the location follows the path that was asked for.
    write(root_ / "copy" / "same.docx", "the later version's bytes");
    CommentFile stored = new_comment_file();
    stored.tags = {"Mine"};
    stored.comments = {comment_on(1, "pays", "The Buyer ", " the price.")};
    write(comment_file(root_ / "reviews", "the later version's bytes"),
          comment_file_text(stored, "v2.docx", "2024-03-01T10:00:00Z"));
    const CommentsOpened a = open_document_comments(root_ / "v2.docx", std::nullopt, std::nullopt, nullptr, tags_);
    const CommentsOpened b =
        open_document_comments(root_ / "copy" / "same.docx", std::nullopt, std::nullopt, nullptr, tags_);
    EXPECT_EQ(a.location->file, b.location->file);
    EXPECT_EQ(b.location->document_name, "same.docx");
    EXPECT_EQ(a.store.tags, std::vector<std::string>{"Mine"});  // the new store's tags are not merged in
    ASSERT_EQ(a.store.comments.size(), 1u);
    EXPECT_FALSE(a.problem);
}

TEST_F(CommentsTest, ADocumentOrAStoreThatCannotBeReadIsAProblemNotAFailure) {
    // Without the document's bytes there is no hash, so there is no location either. A store that
    // cannot be read, below, does have one.
    const CommentsOpened missing =
        open_document_comments(root_ / "gone.docx", std::nullopt, std::nullopt, nullptr, tags_);
    EXPECT_FALSE(missing.location);
    EXPECT_EQ(missing.problem, std::make_error_code(std::errc::no_such_file_or_directory).message());

    const fs::path damaged = comment_file(root_ / "reviews", "the later version's bytes");
    // The array is never closed, so the file cannot be parsed.
    write(damaged, "{\"version\": 1, \"comments\": [");
    const CommentsOpened opened = open_document_comments(root_ / "v2.docx", std::nullopt, std::nullopt, nullptr, tags_);
    ASSERT_TRUE(opened.problem);
    // The rest of the message comes from the parser, so only the part with the path is compared.
    EXPECT_TRUE(opened.problem->starts_with("cannot read " + damaged.string() + ": ")) << *opened.problem;
    EXPECT_EQ(opened.location->file, damaged);
    // The location remembers the failure, so that no later save of this store replaces the file.
    ASSERT_TRUE(opened.location->read_error);
    EXPECT_EQ(opened.location->read_error->to_string(), *opened.problem);
    // The store falls back to a new one with the given tags, not to whatever could be read of the
    // damaged file.
    EXPECT_EQ(opened.store.tags.size(), 3u);
}

TEST_F(CommentsTest, OpenCommentsOfTheEarlierVersionAreCarriedAndStored) {
    // One comment is resolved and one is open, and only the open one may reach the later version.
    TextComment resolved = comment_on(2, "fee", "The ", " is 100");
    resolved.resolved = Resolved{"Bob", "2024-03-02T10:00:00Z"};
    store_earlier(root_ / "earlier", {comment_on(1, "pays", "The Buyer ", " the price."), resolved});
    const fs::path earlier_file = comment_file(root_ / "earlier", "the earlier version's bytes");
    // Kept so that the file can be compared byte for byte after the carry.
    const std::string earlier_before = read(earlier_file);
    const DisplayDocument redline = read_back_redline();

    // The earlier version's comments lie in another folder than the later document's, which is
    // what makes kept_apart name both folders below.
    const CommentsOpened opened = open_document_comments(
        root_ / "v2.docx", std::nullopt, CarrySource{root_ / "v1.docx", root_ / "earlier"}, &redline, tags_);
    ASSERT_TRUE(opened.carried);
    EXPECT_EQ(opened.carried->from_name, "v1.docx");
    EXPECT_EQ(opened.carried->report, (CarryReport{1, 1, 0, 0}));
    // Kept with the later document in the application's folder, not beside the earlier one's.
    EXPECT_EQ(opened.carried->kept_apart, (CommentsKeptApart{root_ / "reviews", root_ / "earlier", true}));
    EXPECT_FALSE(opened.problem);
    ASSERT_EQ(opened.store.comments.size(), 1u);
    ASSERT_TRUE(opened.store.comments[0].carried);
    // The origin is recorded as the hash of the earlier document's bytes, not as its name, so
    // renaming that file does not break the link.
    EXPECT_EQ(opened.store.comments[0].carried->from, content_hash("the earlier version's bytes"));
    // Stored at once; the earlier file is never changed.
    Result<std::optional<CommentFile>> stored = read_comment_file(root_ / "reviews", "the later version's bytes");
    // The result can fail in two ways: the outer check is for a read error, the inner one for a
    // file that is not there.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->comments.size(), 1u);
    EXPECT_EQ(read(earlier_file), earlier_before);

    // Without a comparison, or without the earlier version, nothing is carried.
    fs::remove_all(root_ / "reviews");
    // The reviews folder is removed first, or the store saved by the carry above would simply be
    // loaded. The earlier version is still given, so the missing redline alone stops the carry,
    // and then nothing is written.
    EXPECT_FALSE(open_document_comments(root_ / "v2.docx", std::nullopt,
                                        CarrySource{root_ / "v1.docx", root_ / "earlier"}, nullptr, tags_)
                     .carried);
    EXPECT_FALSE(fs::exists(root_ / "reviews"));
}

TEST_F(CommentsTest, AnEarlierVersionWithOnlyResolvedCommentsCarriesNothing) {
    TextComment resolved = comment_on(1, "pays", "The Buyer ", " the price.");
    resolved.resolved = Resolved{"Bob", "2024-03-02T10:00:00Z"};
    // Sharing this document's folder.
    store_earlier(root_ / "reviews", {resolved});
    const DisplayDocument redline = read_back_redline();
    // No folder is given for the earlier version, so its comments are looked for in the folder
    // used for this document.
    const CommentsOpened opened = open_document_comments(root_ / "v2.docx", std::nullopt,
                                                         CarrySource{root_ / "v1.docx", std::nullopt}, &redline, tags_);
    EXPECT_FALSE(opened.carried);
    EXPECT_FALSE(opened.problem);
    // With nothing to carry no store is saved, so an earlier version whose comments are all
    // resolved leaves no file behind.
    EXPECT_FALSE(fs::exists(opened.location->file));
}

TEST_F(CommentsTest, ACarryNeverOverwritesAStoreThatCannotBeRead) {
    store_earlier(root_ / "reviews", {comment_on(1, "pays", "The Buyer ", " the price.")});
    // This file lies exactly where the later document's store belongs, so it fails to be read
    // first and then stands in the way when the carry is to be saved.
    const fs::path damaged = comment_file(root_ / "reviews", "the later version's bytes");
    write(damaged, "not json");
    const DisplayDocument redline = read_back_redline();
    const CommentsOpened opened = open_document_comments(root_ / "v2.docx", std::nullopt,
                                                         CarrySource{root_ / "v1.docx", std::nullopt}, &redline, tags_);
    ASSERT_TRUE(opened.carried);               // carried in memory ...
    EXPECT_FALSE(opened.carried->kept_apart);  // in the folder of the earlier version's comments
    ASSERT_TRUE(opened.problem);               // ... but the save failed with the store's error
    EXPECT_TRUE(opened.problem->starts_with("cannot read " + damaged.string())) << *opened.problem;
    // The file must keep its bytes, since they may be all that is left of the comments in it.
    EXPECT_EQ(read(damaged), "not json");
    EXPECT_TRUE(opened.location->read_error);
}

// Comments made on documents before they joined a project: the project's
// folder gets a copy of each store it lacks, the application's stays; a
// store the project already holds is never replaced.
TEST_F(CommentsTest, StoresMadeBeforeTheProjectComeIntoItOnce) {
    // The project's folder does not exist yet. Both stores lie in the application's folder, while
    // the call below names the project's folder for the two versions.
    const fs::path project = root_ / "matter" / ".vantorel" / "reviews";
    CommentFile later = new_comment_file();
    later.comments = {comment_on(5, "price", "pays the ", ".")};
    write(comment_file(root_ / "reviews", "the later version's bytes"),
          comment_file_text(later, "v2.docx", "2024-03-01T10:00:00Z"));
    store_earlier(root_ / "reviews", {comment_on(1, "pays", "The Buyer ", " the price.")});
    const std::string application_later = read(comment_file(root_ / "reviews", "the later version's bytes"));
    const DisplayDocument redline = read_back_redline();

    const CommentsOpened opened =
        open_document_comments(root_ / "v2.docx", project, CarrySource{root_ / "v1.docx", project}, &redline, tags_);
    EXPECT_EQ(opened.location->file, comment_file(project, "the later version's bytes"));
    EXPECT_FALSE(opened.problem);
    // The copied store already holds comment 5, which stays first; the carry adds to the store and
    // does not start a new one.
    ASSERT_FALSE(opened.store.comments.empty());
    EXPECT_EQ(opened.store.comments[0].text, "Comment 5");
    // The earlier version's store came along too, and its open comment was carried.
    EXPECT_TRUE(fs::exists(comment_file(project, "the earlier version's bytes")));
    ASSERT_TRUE(opened.carried);
    EXPECT_EQ(opened.carried->report.carried, 1u);
    // Both stores now lie in the project's folder, so there is nothing kept apart to report.
    EXPECT_FALSE(opened.carried->kept_apart);
    EXPECT_EQ(read(comment_file(root_ / "reviews", "the later version's bytes")), application_later);

    // Once the project has its own, the application's is not read again.
    CommentFile own = new_comment_file();
    // Comment 9 is only in the project's store and comment 5 still in the application's, so the id
    // tells which file was read. No earlier version is given, so a carry cannot add a comment to
    // the count.
    own.comments = {comment_on(9, "price", "pays the ", ".")};
    write(comment_file(project, "the later version's bytes"),
          comment_file_text(own, "v2.docx", "2024-03-02T10:00:00Z"));
    const CommentsOpened again = open_document_comments(root_ / "v2.docx", project, std::nullopt, nullptr, tags_);
    ASSERT_EQ(again.store.comments.size(), 1u);
    EXPECT_EQ(again.store.comments[0].id, 9u);
}

}  // namespace
}  // namespace vantorel
