// Hostile documents through the program: each comparison ends with
// "error: ..." and status 1, or with a right result, within a guard against
// hangs and with its peak memory measured (sanitizer builds included).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hostile_inputs.h"
#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;

// A child that runs this long is stuck, not slow: killed and reported.
constexpr unsigned kHangGuardSeconds = 120;
// In kilobytes, the unit in which Linux gives ru_maxrss: 1024 x 1024 KB is 1 GiB. A run must stay
// below it, not just reach it.
constexpr long kMemoryCeilingKb = 1024L * 1024L;

// What one run left behind. When `exited` is true, `status` is the exit code; otherwise it is the
// number of the signal that ended the program. The defaults describe a run that gave no answer.
struct Measured {
    bool exited = false;
    int status = -1;
    long peak_kb = 0;
    std::string err;
};

// The peak a child reports (ru_maxrss) includes the memory of the process
// it was forked from, and this test holds the inputs it made. So the runs
// start from a spawner forked while the test was still small: it reads one
// command at a time from a pipe, runs it and answers with what wait4 saw.
class Spawner {
public:
    // One pipe carries requests to the forked process, the other carries answers back. If a pipe
    // cannot be made, the members keep their -1.
    Spawner() {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
        pid_ = ::fork();
        // The child drops the ends it does not use. Above all it must not hold the writing end of
        // its own request pipe, or the end of file that stops serve() would never come.
        if (pid_ == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            // Returns once the test closes its end. The _exit that follows keeps the copied
            // process from going on into the rest of the test or running its destructors and exit
            // handlers.
            serve(to_child[0], from_child[1]);
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        // The parent keeps one end of each pipe: requests go out on `to_`, answers come in on
        // `from_`.
        to_ = to_child[1];
        from_ = from_child[0];
    }
    // The order matters: closing `to_` gives serve() an end of file, so the child leaves its loop
    // and waitpid can return. Waiting first would block for good, as the child would still be
    // reading.
    ~Spawner() {
        ::close(to_);
        ::close(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptors and wait for the same process a second time.
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    // Sends one command and blocks until its answer is there, so runs never overlap. A request is
    // a 64-bit length and then that many bytes of NUL-ended words: first the file for stderr, then
    // the program's arguments without its own name. The answer is three longs: exited, status,
    // peak. Both ends are the same binary, so native sizes and byte order agree.
    Measured run(const std::vector<std::string>& args, const fs::path& err_path) {
        // NUL can end each word, because neither a path nor an exec argument can contain one.
        std::string request = err_path.string() + '\0';
        for (const std::string& arg : args) request += arg + '\0';
        const std::uint64_t size = request.size();
        write_all(to_, &size, sizeof size);
        write_all(to_, request.data(), request.size());
        // If the spawner is gone and nothing is read, these values stand: not exited, status -1,
        // peak 0. The test then reports a run that did not exit.
        long answer[3] = {0, -1, 0};
        read_all(from_, answer, sizeof answer);
        Measured result;
        result.exited = answer[0] != 0;
        result.status = static_cast<int>(answer[1]);
        result.peak_kb = answer[2];
        // Read only after the answer has come: by then the program has been waited for, so its
        // error output is complete.
        result.err = read_bytes(err_path);
        return result;
    }

private:
    // A pipe may take fewer bytes than offered, so this goes on from where the last write stopped.
    // False means that not everything was written.
    static bool write_all(int fd, const void* data, std::size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // A pipe may hand over a message in pieces, so this reads until `size` bytes are there. An end
    // of file before that gives false, which is how serve() learns that the test is done.
    static bool read_all(int fd, void* data, std::size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = ::read(fd, p, size);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // The spawner's loop: read a request, run the program in a child of its own, wait for it,
    // answer. It ends when either pipe fails or is closed.
    static void serve(int in, int out) {
        for (;;) {
            std::uint64_t size = 0;
            if (!read_all(in, &size, sizeof size)) return;
            std::string request(size, '\0');
            if (!read_all(in, request.data(), size)) return;
            std::vector<std::string> words;
            // Each word, the last one too, ends with NUL, so find always succeeds. For "a\0b\0"
            // the words start at 0 and 2, and `at` ends at 4, the size. An empty argument stays an
            // empty word.
            for (std::size_t at = 0; at < request.size();) {
                const std::size_t end = request.find('\0', at);
                words.push_back(request.substr(at, end - at));
                at = end + 1;
            }
            // A second fork, since exec replaces the process that calls it and the spawner has to
            // live on for the next request.
            const pid_t child = ::fork();
            if (child == 0) {
                // Truncated on opening, because the test gives the same path for each case and an
                // older, longer message would otherwise show through.
                const int err_fd = ::open(words[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(err_fd, 2);
                // The program's standard output is dropped, so that it does not mix with the
                // test's own.
                const int null_fd = ::open("/dev/null", O_WRONLY);
                ::dup2(null_fd, 1);
                ::alarm(kHangGuardSeconds);  // kept across exec: SIGALRM ends the child
                // Pointers into `program` and `words`, which stay alive until exec, closed by the
                // null pointer execv requires. The loop starts at 1 because words[0] is the stderr
                // path, not an argument. If exec fails, the child exits with 127, which no case
                // accepts as its status.
                std::vector<char*> argv;
                std::string program = VANTOREL_PROGRAM;
                argv.push_back(program.data());
                for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
                argv.push_back(nullptr);
                ::execv(program.c_str(), argv.data());
                ::_exit(127);
            }
            // wait4 rather than waitpid, since it also returns the resource usage of this one
            // child. A figure for all children together would keep the highest peak of earlier
            // runs.
            int status = 0;
            struct rusage usage {};
            ::wait4(child, &status, 0, &usage);
            // The second number has two meanings, told apart by the first: an exit code, or the
            // signal number, SIGALRM when the hang guard fired.
            const long answer[3] = {WIFEXITED(status) ? 1L : 0L,
                                    WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), usage.ru_maxrss};
            if (!write_all(out, answer, sizeof answer)) return;
        }
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// Opens the document and its body, so it needs kDocumentEnd after it. A body may use only the
// prefixes bound here: w, r, wp, a and pic, the last four for drawings.
constexpr std::string_view kDocumentStart =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)";
constexpr std::string_view kDocumentEnd = "</w:body></w:document>";

// The parts of a small Word package, its document.xml left out.
std::vector<RawEntry> frame_entries(const std::string& document_rels = "", const std::string& extra_types = "") {
    // `document_rels` and `extra_types` are XML elements to be added to the frame's own
    // relationships and content types; empty strings leave those parts as they are.
    const Package frame = test::docx("");
    std::vector<RawEntry> entries;
    for (const Part& part : frame.parts) {
        // Left to the caller, who adds a document of its own. Keeping this one would put two parts
        // of the same name into the package, which is refused.
        if (part.name == "word/document.xml") continue;
        std::string data = part.data;
        // Inserted just before the closing tag. If a part had no such tag, rfind would give npos
        // and insert would throw, so a changed frame is noticed at once.
        if (part.name == "word/_rels/document.xml.rels" && !document_rels.empty())
            data.insert(data.rfind("</Relationships>"), document_rels);
        if (part.name == "[Content_Types].xml" && !extra_types.empty())
            data.insert(data.rfind("</Types>"), extra_types);
        // Size and CRC-32 are taken from the edited text, so the frame's entries stay honest and
        // only what a case adds can lie.
        entries.push_back(stored_entry(part.name, std::move(data)));
    }
    return entries;
}

std::string document_xml(std::string_view body) {
    return std::string(kDocumentStart) + std::string(body) + std::string(kDocumentEnd);
}

// An honest package with `body` as the content of its document, followed by the entries in `more`.
// What `more` brings is only reachable if `document_rels` names it.
std::string word_package(std::string_view body, std::vector<RawEntry> more = {}, const std::string& document_rels = "",
                         const std::string& extra_types = "") {
    std::vector<RawEntry> entries = frame_entries(document_rels, extra_types);
    entries.push_back(stored_entry("word/document.xml", document_xml(body)));
    for (RawEntry& e : more) entries.push_back(std::move(e));
    return raw_zip(entries);
}

// A document.xml of `count` copies of a paragraph, expanded from a small stream.
RawEntry repeated_document(std::string_view paragraph, std::uint64_t count, std::string name = "word/document.xml") {
    // The closing "end" paragraph is one on top of `count`: 990,000 copies make the 990,001
    // paragraphs that a case below expects in its error.
    return deflated_entry(std::move(name), deflate_repeated(kDocumentStart, paragraph, count,
                                                            std::string(test::p("end")) + std::string(kDocumentEnd)));
}

// Takes a finished entry instead of a body, so a case can falsify its size, offset or compression
// first.
std::string with_document(RawEntry document, std::vector<RawEntry> more = {}) {
    std::vector<RawEntry> entries = frame_entries();
    entries.push_back(std::move(document));
    for (RawEntry& e : more) entries.push_back(std::move(e));
    return raw_zip(entries);
}

// A PNG whose header declares the size; its pixels are never there.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    // The whole file is 45 bytes: 8 of signature, 25 for the IHDR chunk and 12 for IEND, with no
    // IDAT between them.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    };
    // The length of the IHDR data: 4 for the width, 4 for the height and the 5 bytes after them.
    be32(13);
    // A chunk's CRC covers its type and data but not its length, so the start is marked after the
    // length.
    const std::size_t type_at = png.size();
    png += "IHDR";
    be32(width);
    be32(height);
    // The explicit length is needed: these bytes include NULs, at which a plain C string would
    // end.
    png += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey
    be32(libdeflate_crc32(0, png.data() + type_at, png.size() - type_at));
    png += std::string("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);
    return png;
}

// `cx` and `cy` are in EMU, 9525 to a pixel at 96 dpi, and are written twice so that the inline
// extent and the picture's own size agree. `relationship` must be an id in the document's
// relationships.
std::string drawing(std::string_view relationship, std::uint64_t cx, std::uint64_t cy) {
    return fmt::format(
        R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="{}" cy="{}"/><wp:docPr id="1" name="big"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
        R"(<pic:nvPicPr><pic:cNvPr id="1" name="big.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="{}"/></pic:blipFill>)"
        R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{}" cy="{}"/></a:xfrm></pic:spPr>)"
        R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)",
        cx, cy, relationship, cx, cy);
}

// `type` is only the last segment of the type URI. `target` is relative to the folder of the part
// that owns the relationship, so "styles.xml" from the document means word/styles.xml.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    return fmt::format(
        R"(<Relationship Id="{}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/{}" Target="{}"/>)",
        id, type, target);
}

// A complete relationships part, for parts the frame has none for. The document's own are passed
// to frame_entries as bare elements instead.
std::string relationships(const std::string& inside) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           inside + "</Relationships>";
}

std::string footnotes(const std::string& inside) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:footnotes" +
           std::string(test::kWordNamespaces) + ">" + inside + "</w:footnotes>";
}

// Each level opens a table, a row and a cell with 19 characters and closes them with 22, so 46 a
// level is enough to build the body without growing. `inner` sits in the deepest cell.
std::string nested_tables(std::size_t depth, std::string_view inner) {
    std::string body;
    body.reserve(depth * 46 + inner.size());
    for (std::size_t i = 0; i < depth; ++i) body += "<w:tbl><w:tr><w:tc>";
    body += inner;
    for (std::size_t i = 0; i < depth; ++i) body += "</w:tc></w:tr></w:tbl>";
    return body + "<w:p/>";
}

// Every part of a small package, document.xml aside, with bytes that are no UTF-8.
std::string invalid_utf8_around_document() {
    // No prefix of this is good text: 0xFF never occurs in UTF-8, and later a lead byte such as
    // 0xC3 is followed by 0x28, which is no continuation byte. It holds no NUL, so it is taken
    // whole.
    const std::string bad = "\xff\xfe\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc";
    std::vector<RawEntry> entries;
    // The relationships make the three parts reachable from the document, so that their bytes are
    // not just dead weight in the archive.
    for (RawEntry& e : frame_entries(relationship("rId7", "styles", "styles.xml") +
                                     relationship("rId8", "footnotes", "footnotes.xml") +
                                     relationship("rId9", "comments", "comments.xml")))
        entries.push_back(std::move(e));
    entries.push_back(stored_entry("word/document.xml", document_xml(test::p("plain text"))));
    entries.push_back(stored_entry("word/styles.xml", "<w:styles" + std::string(test::kWordNamespaces) +
                                                          "><w:style w:styleId=\"" + bad + "\"/></w:styles>"));
    entries.push_back(
        stored_entry("word/footnotes.xml", footnotes("<w:footnote w:id=\"1\">" + test::p(bad) + "</w:footnote>")));
    entries.push_back(stored_entry("word/comments.xml",
                                   "<w:comments" + std::string(test::kWordNamespaces) + ">" + bad + "</w:comments>"));
    // Here the entry's name is invalid as well, not only its content.
    entries.push_back(stored_entry("media/" + bad + ".bin", bad));
    return raw_zip(entries);
}

enum class Outcome { Error, Result };

struct HostileCase {
    std::string name;
    // A function, not the bytes: each package is built when its turn comes and freed once written,
    // so the large ones are never held together.
    std::function<std::string()> make;  // the hostile package's bytes
    Outcome outcome;
    std::string expected;  // a part of the error, or a text of the redline
};

std::vector<HostileCase> hostile_cases() {
    std::vector<HostileCase> cases;
    // 300 MB of short paragraphs in about 2.5 MB, honestly declared.
    cases.push_back({"ratio bomb of short paragraphs",
                     [] { return with_document(repeated_document(test::p("a b"), 8'500'000)); }, Outcome::Error,
                     "past the limit of"});
    // Paragraphs under the part size but past what a model may hold.
    cases.push_back({"a million and a half empty paragraphs",
                     [] { return with_document(repeated_document("<w:p/>", 1'500'000)); }, Outcome::Error,
                     "XML document has more than 1000000 elements"});
    // Within the XML budgets, past what a model may hold.
    cases.push_back({"a million empty paragraphs", [] { return with_document(repeated_document("<w:p/>", 990'000)); },
                     Outcome::Error, "word/document.xml has 990001 paragraphs, past the limit of 200000"});
    // One 100 MB entry named by 40 directory records (overlapping entries):
    // pictures no step reads, copied into the redline as they are stored,
    // never inflated.
    cases.push_back({"bomb of overlapping entries",
                     [] {
                         std::vector<RawEntry> more;
                         // 64 x 1,600,000 is 102,400,000 bytes. After the first unit nearly all of
                         // it is matches of 258 bytes at 17 bits each, so the stream takes about
                         // 0.84 MB.
                         more.push_back(deflated_entry("media/zero0.bin",
                                                       deflate_repeated("", std::string(64, '0'), 1'600'000, "")));
                         for (std::size_t i = 1; i < 40; ++i) {
                             // Method, CRC-32 and size can stay at their defaults: for a sharing
                             // entry without ZIP64, raw_zip takes them from the entry it points at
                             // and writes no local header.
                             RawEntry alias;
                             alias.name = fmt::format("media/zero{}.bin", i);
                             alias.shares_data_of = 0;  // filled in below
                             more.push_back(std::move(alias));
                         }
                         std::vector<RawEntry> entries = frame_entries();
                         entries.push_back(stored_entry("word/document.xml", document_xml(test::p("text"))));
                         // Taken before the pictures are appended, so it is the index of zero0,
                         // the one entry that has the data. It cannot be known earlier, as it
                         // depends on how many parts the frame has.
                         const std::size_t first = entries.size();
                         for (RawEntry& e : more) {
                             if (e.shares_data_of) e.shares_data_of = first;
                             entries.push_back(std::move(e));
                         }
                         return raw_zip(entries);
                     },
                     Outcome::Result, "text"});
    // 100,000 empty entries: many, but each costs little.
    cases.push_back({"bomb of a hundred thousand entries",
                     [] {
                         std::vector<RawEntry> more;
                         for (std::size_t i = 0; i < 100'000; ++i)
                             more.push_back(stored_entry(fmt::format("x/{}", i), ""));
                         return word_package(test::p("many entries"), std::move(more));
                     },
                     Outcome::Result, "many entries"});
    cases.push_back({"ZIP64 size of an exabyte",
                     [] {
                         RawEntry document = stored_entry("word/document.xml", document_xml(test::p("x")));
                         // Needed for the lie: the plain size field has 32 bits, and the low 32
                         // bits of 2^60 are all zero.
                         document.zip64 = true;
                         document.size = std::uint64_t{1} << 60;
                         return with_document(std::move(document));
                     },
                     Outcome::Error, "past the limit of"});
    cases.push_back({"ZIP64 offset past the end",
                     [] {
                         RawEntry document = stored_entry("word/document.xml", document_xml(test::p("x")));
                         document.zip64 = true;
                         // Only the directory's ZIP64 field carries this offset, and only because
                         // `zip64` is set. The local header itself is where it should be.
                         document.offset_lie = std::uint64_t{1} << 40;
                         return with_document(std::move(document));
                     },
                     Outcome::Error, "lies outside the archive"});
    cases.push_back({"ZIP64 entry count of a trillion",
                     [] {
                         std::vector<RawEntry> entries = frame_entries();
                         entries.push_back(stored_entry("word/document.xml", document_xml(test::p("x"))));
                         // The size and offset of the directory stay true, so the count of 2^40 is
                         // the only lie.
                         return raw_zip(entries, ZipLies{.zip64_count = std::uint64_t{1} << 40});
                     },
                     Outcome::Error, "central directory is shorter than its entry count"});
    cases.push_back({"ZIP64 record past the end",
                     [] {
                         std::vector<RawEntry> entries = frame_entries();
                         entries.push_back(stored_entry("word/document.xml", document_xml(test::p("x"))));
                         // The count has to be set too: without it raw_zip writes neither the
                         // ZIP64 record nor the locator, and the false offset would go nowhere.
                         return raw_zip(entries,
                                        ZipLies{.zip64_count = 4, .zip64_record_offset = std::uint64_t{1} << 50});
                     },
                     Outcome::Error, "invalid ZIP64 end of central directory locator"});
    // A repeated name is refused before any part is read (the second, a bomb, never is).
    cases.push_back({"duplicated entry names",
                     [] {
                         return with_document(stored_entry("word/document.xml", document_xml(test::p("the first one"))),
                                              [] {
                                                  std::vector<RawEntry> more;
                                                  // repeated_document names its entry
                                                  // word/document.xml by default, which makes the
                                                  // clash.
                                                  more.push_back(repeated_document(test::p("a"), 5'000'000));
                                                  return more;
                                              }());
                     },
                     Outcome::Error, "the package has two parts named word/document.xml"});
    cases.push_back({"a part of 2 GB declared",
                     [] {
                         RawEntry document = stored_entry("word/document.xml", document_xml(test::p("x")));
                         // 2^31 still fits the 32-bit size field, so this lie needs no ZIP64.
                         document.size = std::uint64_t{2} << 30;
                         return with_document(std::move(document));
                     },
                     Outcome::Error, "past the limit of"});
    // Read, compared and reported: the model takes what nests too deep whole.
    cases.push_back({"100,000 nested tables",
                     [] { return word_package(nested_tables(100'000, test::p("deep inside"))); }, Outcome::Result,
                     "deep inside"});
    cases.push_back({"a million attributes",
                     [] {
                         std::string p = "<w:p";
                         // The names a0 to a999999 all differ, so the input breaks no rule on
                         // repeated attributes and has to be stopped by the count.
                         for (std::size_t i = 0; i < 1'000'000; ++i) p += fmt::format(" a{}=\"1\"", i);
                         return word_package(p + ">" + test::r("x") + "</w:p>");
                     },
                     Outcome::Error, "XML element has more than 4096 attributes"});
    cases.push_back(
        {"a 100 MB single word",
         [] {
             // With a unit of one byte each match reaches back by one, copying what it has just
             // produced.
             return with_document(deflated_entry(
                 "word/document.xml", deflate_repeated(std::string(kDocumentStart) + "<w:p><w:r><w:t>", "a",
                                                       100'000'000, "</w:t></w:r></w:p>" + std::string(kDocumentEnd))));
         },
         Outcome::Error, "past the limit of"});
    cases.push_back(
        {"a 20 MB single word",
         [] {
             // Small enough to pass the part limit that stops the 100 MB word, so a later check
             // has to refuse it.
             return with_document(deflated_entry(
                 "word/document.xml", deflate_repeated(std::string(kDocumentStart) + "<w:p><w:r><w:t>", "a", 20'000'000,
                                                       "</w:t></w:r></w:p>" + std::string(kDocumentEnd))));
         },
         Outcome::Error, "a word of more than 100000 characters is too long for the report"});
    cases.push_back({"invalid UTF-8 in document.xml", [] { return word_package(test::p("\xc3\x28 bad \xff")); },
                     Outcome::Error, "word/document.xml is not UTF-8"});
    cases.push_back(
        {"invalid UTF-8 in every other part and name", invalid_utf8_around_document, Outcome::Result, "plain text"});
    // The document's relationships lead back to itself, through its notes and headers.
    cases.push_back(
        {"relationships in a cycle",
         [] {
             // rId8 names the document itself as one of its headers. Below, the footnotes lead
             // back to the document, and header1.xml leads both to itself and to the document.
             const std::string rels = relationship("rId7", "footnotes", "footnotes.xml") +
                                      relationship("rId8", "header", "document.xml") +
                                      relationship("rId9", "header", "header1.xml");
             std::vector<RawEntry> more;
             more.push_back(stored_entry("word/footnotes.xml",
                                         footnotes("<w:footnote w:id=\"1\">" + test::p("note") + "</w:footnote>")));
             more.push_back(stored_entry("word/_rels/footnotes.xml.rels",
                                         relationships(relationship("rId1", "officeDocument", "document.xml"))));
             more.push_back(stored_entry("word/header1.xml", "<w:hdr" + std::string(test::kWordNamespaces) + ">" +
                                                                 test::p("head") + "</w:hdr>"));
             more.push_back(stored_entry("word/_rels/header1.xml.rels",
                                         relationships(relationship("rId1", "header", "header1.xml") +
                                                       relationship("rId2", "header", "document.xml"))));
             return word_package(
                 test::p("cyclic") +
                     R"(<w:sectPr><w:headerReference w:type="default" r:id="rId8"/><w:headerReference w:type="first" r:id="rId9"/><w:titlePg/></w:sectPr>)",
                 std::move(more), rels);
         },
         Outcome::Result, "cyclic"});
    cases.push_back({"a 40,000 x 40,000 picture",
                     [] {
                         std::vector<RawEntry> more;
                         // 45 bytes that declare 1.6 billion pixels, which would take 200 MB even
                         // at one bit each.
                         more.push_back(stored_entry("word/media/big.png", png_header(40'000, 40'000)));
                         return word_package(
                             test::p("picture below") + drawing("rId7", 40'000ULL * 9525, 40'000ULL * 9525),
                             std::move(more), relationship("rId7", "image", "media/big.png"),
                             R"(<Default Extension="png" ContentType="image/png"/>)");
                     },
                     Outcome::Result, "picture below"});
    cases.push_back(
        {"a footnote referencing itself",
         [] {
             std::vector<RawEntry> more;
             // The reference inside note 1 has the id of note 1, so following references from note
             // to note would never end.
             more.push_back(stored_entry(
                 "word/footnotes.xml",
                 footnotes(
                     R"(<w:footnote w:id="1"><w:p><w:r><w:t>self </w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p></w:footnote>)")));
             return word_package(
                 R"(<w:p><w:r><w:t>noted</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)", std::move(more),
                 relationship("rId7", "footnotes", "footnotes.xml"),
                 R"(<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>)");
         },
         Outcome::Result, "noted"});
    return cases;
}

// Both outputs at once: the redline and the report see every input.
TEST(HostileDocuments, EndInAnErrorOrARightResultWithinMemory) {
    // Has to come before any package is built: what the test holds at the fork would count towards
    // each peak.
    Spawner spawner;
    TempDir dir;
    const fs::path original = dir.path / "original.docx";
    // The harmless side of each comparison, written once and used by all cases.
    write_bytes(original, word_package(test::p("hello world")));
    for (const HostileCase& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        const fs::path hostile = dir.path / "hostile.docx";
        const fs::path redline = dir.path / "redline.docx";
        const fs::path pdf = dir.path / "report.pdf";
        // The names are reused, so a redline left by the case before would make a refused input
        // look as if it had produced one.
        fs::remove(redline);
        fs::remove(pdf);
        write_bytes(hostile, c.make());
        const Measured ran = spawner.run({"compare", original.string(), hostile.string(), "-o", redline.string(),
                                          "--pdf", pdf.string(), "--date", "2024-05-06T07:08:09Z"},
                                         dir.path / "program.err");
        // Printed for passing cases too, so the peaks can be followed. Without a newline, find
        // gives npos and substr takes the whole message.
        std::printf("[ hostile  ] %-45s status %d, peak %4ld MB %s\n", c.name.c_str(), ran.status, ran.peak_kb / 1024,
                    ran.err.substr(0, ran.err.find('\n')).c_str());
        EXPECT_TRUE(ran.exited) << "ended by signal " << ran.status << (ran.status == SIGALRM ? " (hang guard)" : "")
                                << "\n"
                                << ran.err;
        // After a signal, `status` is no exit code and the outputs may be half written, so the
        // other checks would say nothing.
        if (!ran.exited) continue;
        EXPECT_LT(ran.peak_kb, kMemoryCeilingKb);
        if (c.outcome == Outcome::Error) {
            EXPECT_EQ(ran.status, 1) << ran.err;
            EXPECT_TRUE(ran.err.starts_with("error: ")) << ran.err;
            EXPECT_NE(ran.err.find(c.expected), std::string::npos) << ran.err;
            // A refusal must leave no redline behind, not even a partial one.
            EXPECT_FALSE(fs::exists(redline));
        } else {
            EXPECT_EQ(ran.status, 0) << ran.err;
            if (ran.status != 0) continue;
            // The redline is read back with the program's own package reader, so it has to be a
            // valid package and not merely exist.
            auto written = open_package(redline);
            EXPECT_TRUE(written) << written.error().message();
            if (!written) continue;
            const Part* body = find_part(*written, "word/document.xml");
            // Searched in the raw XML, so an expected text has to stand there unbroken by tags.
            EXPECT_TRUE(body && body->data.find(c.expected) != std::string::npos);
            EXPECT_GT(fs::file_size(pdf), 0u);
        }
    }
}

}  // namespace
}  // namespace vantorel
