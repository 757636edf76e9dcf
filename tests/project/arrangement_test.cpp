// Moving documents and versions within their lists, taking a version out of
// its document, and the party of the other side's latest version.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "records/project/arrangement.h"

namespace vantorel {
namespace {

// Name and folder share one letter and both lists start empty, so order() reads "ABC" before a
// move.
Project three_documents() {
    Project project;
    for (const char* name : {"A", "B", "C"}) project.documents.push_back(Document{name, name, {}, {}});
    return project;
}

Version stamped(const char* file, const char* party = "", const char* added = "") {
    Version v;
    v.file = file;
    v.party = party;
    v.added = added;
    return v;
}

std::string order(const Project& project) {
    std::string names;
    for (const Document& document : project.documents) names += document.name;
    return names;
}

// A move takes the document out and puts it back at the clamped place, shifting the ones between:
// C moved by -9 gives "CAB", not a swap with A. The extreme offsets matter because index 1 plus
// the largest offset does not fit the type, so the sum cannot simply be formed and then clamped.
// An index outside the list, such as 7, comes back unchanged and nothing moves.
TEST(Arrangement, AMoveIsClampedToTheListWhateverItsOffset) {
    constexpr std::ptrdiff_t most = std::numeric_limits<std::ptrdiff_t>::max();
    constexpr std::ptrdiff_t least = std::numeric_limits<std::ptrdiff_t>::min();
    struct Case {
        std::size_t index;
        std::ptrdiff_t offset;
        std::string order;
        std::size_t landed;
    };
    const Case cases[] = {
        {0, 1, "BAC", 1},     {2, 1, "ABC", 2},    {2, 5, "ABC", 2},  {0, -1, "ABC", 0},
        {1, 0, "ABC", 1},     {1, -1, "BAC", 0},   {2, -9, "CAB", 0}, {0, most, "BCA", 2},
        {2, least, "CAB", 0}, {1, most, "ACB", 2}, {7, 1, "ABC", 7},
    };
    for (const Case& c : cases) {
        Project project = three_documents();
        EXPECT_EQ(move_project_document(project, c.index, c.offset), c.landed) << c.index << " by " << c.offset;
        EXPECT_EQ(order(project), c.order) << c.index << " by " << c.offset;
    }
    Project one;
    one.documents.push_back(Document{"A", "A", {}, {}});
    // With one document, every offset lands on 0.
    for (std::ptrdiff_t offset : {-1, 0, 1, 3}) EXPECT_EQ(move_project_document(one, 0, offset), 0u);
}

TEST(Arrangement, VersionsMoveWithinTheirOwnDocument) {
    Project project = three_documents();
    project.documents[1].versions = {stamped("1.docx"), stamped("2.docx"), stamped("3.docx")};
    EXPECT_EQ(move_document_version(project, 1, 0, 1), 1u);
    EXPECT_EQ(project.documents[1].versions[0].file, "2.docx");
    EXPECT_EQ(project.documents[1].versions[1].file, "1.docx");
    // The last version cannot move further down and reports the index it already has.
    EXPECT_EQ(move_document_version(project, 1, 2, 1), 2u);
    EXPECT_EQ(project.documents[1].versions[2].file, "3.docx");
    // There is no document 9, so the version index passed in is returned.
    EXPECT_EQ(move_document_version(project, 9, 0, 1), 0u);
    EXPECT_TRUE(project.documents[0].versions.empty());
}

TEST(Arrangement, ARemovedVersionIsIgnoredOnceAndOnlyInItsOwnDocument) {
    Project project = three_documents();
    project.documents[0].versions = {stamped("Draft.docx")};
    project.documents[1].versions = {stamped("Draft.docx"), stamped("Reply.docx")};
    // Already ignored before its version is removed, so the removal must not list the name a
    // second time.
    project.documents[1].ignored = {"Reply.docx"};

    remove_document_version(project, 0, 0);
    EXPECT_TRUE(project.documents[0].versions.empty());
    EXPECT_EQ(project.documents[0].ignored, std::vector<std::string>{"Draft.docx"});
    EXPECT_EQ(project.documents[1].versions.size(), 2u);
    EXPECT_TRUE(project.documents[2].ignored.empty());

    remove_document_version(project, 1, 1);
    EXPECT_EQ(project.documents[1].ignored, std::vector<std::string>{"Reply.docx"});
    // Indexes past the versions or past the documents change nothing.
    remove_document_version(project, 1, 5);
    remove_document_version(project, 7, 0);
    EXPECT_EQ(project.documents[1].versions.size(), 1u);
}

TEST(Arrangement, TheLatestOtherPartyGoesByTheStampAndLaterEntriesWinTies) {
    Project project = three_documents();
    project.our_party = "Seller";
    // Parties are compared without case or surrounding blanks, so " seller " is our own side and
    // its March version is passed over. The April version has a blank party and does not count
    // either. That leaves Buyer and Bank with equal stamps, and Bank wins as the later entry;
    // Lender is an hour older.
    project.documents[0].versions = {stamped("1.docx", "Buyer", "2025-01-02T00:00:00Z"),
                                     stamped("2.docx", " seller ", "2025-03-01T00:00:00Z"),
                                     stamped("3.docx", "   ", "2025-04-01T00:00:00Z")};
    project.documents[1].versions = {stamped("1.docx", "Bank", "2025-01-02T00:00:00Z")};
    project.documents[2].versions = {stamped("1.docx", " Lender ", "2025-01-01T23:00:00Z")};
    EXPECT_EQ(latest_other_party(project), "Bank");

    // Now all three stamps tie, and the last document decides. The name is returned trimmed.
    project.documents[2].versions[0].added = "2025-01-02T00:00:00Z";
    EXPECT_EQ(latest_other_party(project), "Lender");

    // Without our own party there is no telling which side is the other, so there is no answer.
    project.our_party.clear();
    EXPECT_FALSE(latest_other_party(project));
    project.our_party = "Seller";
    for (Document& document : project.documents)
        for (Version& version : document.versions) version.party = "SELLER";
    EXPECT_FALSE(latest_other_party(project));
}

}  // namespace
}  // namespace vantorel
