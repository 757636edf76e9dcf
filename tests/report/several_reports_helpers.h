#pragma once
// Comparisons of real fixture documents made ready for the report, and the
// tools that read the finished PDFs back.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "office/package/package.h"
#include "outputs/report/comparison_report.h"
#include "outputs/report/inputs.h"
#include "support/temp_dir.h"

namespace vantorel::report_testing {

namespace fs = std::filesystem;

inline const fs::path kPairs = fs::path(VANTOREL_SOURCE_DIR) / "tests/compare/fixtures/pairs";
inline const fs::path kVersions = fs::path(VANTOREL_FIXTURES) / "entry";
inline const fs::path kDecks = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures";

inline bool have_tool(const char* name) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

struct ToolRun {
    int status = -1;
    std::string output;
};

inline ToolRun run_tool(const std::string& command) {
    ToolRun run;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        run.status = ::pclose(pipe);
    }
    return run;
}

using vantorel::test::TempDir;

inline void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ComparedPair {
    Package original;
    Package revised;
    Redline redline;
    ReportComparison entry;
};

// A Word comparison with its report data attached, as the callers of the
// reports of several comparisons build it.
inline ComparedPair compare_pair(const fs::path& original, const fs::path& revised) {
    ComparedPair pair;
    auto a = open_package(original);
    auto b = open_package(revised);
    EXPECT_TRUE(a && b);
    pair.original = std::move(*a);
    pair.revised = std::move(*b);
    CompareOptions options;
    options.author = "vantorel";
    options.date = "2024-05-06T07:08:09Z";
    auto redline = build_redline(pair.original, pair.revised, options, true);
    EXPECT_TRUE(redline) << (redline ? "" : redline.error().to_string());
    pair.redline = std::move(*redline);
    pair.entry = new_report_comparison(original, revised, options.date);
    auto preview = read_preview(pair.redline.package);
    EXPECT_TRUE(preview) << (preview ? "" : preview.error().to_string());
    pair.entry.preview = std::move(*preview);
    if (auto comments = compared_word_comments(pair.entry.preview, pair.original, pair.revised))
        pair.entry.comments = std::move(*comments);
    pair.entry.counts = count_changes(pair.redline.summary);
    return pair;
}

// The report of a Word comparison as the comparison writes it: the redline
// read back, both documents' Word comments placed on it when the options
// ask (left out when they cannot be read), the counts of its summary, no
// review.
inline Result<std::vector<std::uint8_t>> redline_report(const Package& redline, const Package& original,
                                                        const Package& revised, const RedlineSummary& summary,
                                                        const ReportComparison& entry, const ReportOptions& options) {
    auto preview = read_preview(redline);
    if (!preview) return fail(std::move(preview.error()));
    std::vector<PlacedComment> comments;
    if (options.word_comments) {
        if (auto placed = compared_word_comments(*preview, original, revised)) comments = std::move(*placed);
    }
    return write_comparison_report(*preview, comments, count_changes(summary), nullptr, entry, options);
}

// An entry of a written PDF's outline, as qpdf lists it.
struct PdfOutlineNode {
    std::string title;
    int page = 0;  // from 1
    std::vector<PdfOutlineNode> kids;
};

inline std::vector<PdfOutlineNode> outline_nodes(const nlohmann::json& list) {
    std::vector<PdfOutlineNode> out;
    for (const auto& node : list) {
        PdfOutlineNode o{node.value("title", ""), node.value("destpageposfrom1", 0), {}};
        if (node.contains("kids")) o.kids = outline_nodes(node["kids"]);
        out.push_back(std::move(o));
    }
    return out;
}

inline std::vector<std::string> titles(const std::vector<PdfOutlineNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes) out.push_back(node.title);
    return out;
}

// What the tools see of a PDF.
struct PdfView {
    int check_status = -1;
    std::string check;
    std::string info;
    std::string text;  // pdftotext -layout
    std::vector<PdfOutlineNode> outline;
    std::vector<std::string> page_texts;  // per page
};

inline PdfView read_pdf(const fs::path& pdf) {
    PdfView view;
    const ToolRun check = run_tool(fmt::format("qpdf --check '{}'", pdf.string()));
    view.check_status = check.status;
    view.check = check.output;
    view.info = run_tool(fmt::format("pdfinfo -f 1 -l 100000 '{}'", pdf.string())).output;
    view.text = run_tool(fmt::format("pdftotext -layout '{}' -", pdf.string())).output;
    const auto json = nlohmann::json::parse(
        run_tool(fmt::format("qpdf --json --json-key=outlines '{}'", pdf.string())).output, nullptr, false);
    if (!json.is_discarded() && json.contains("outlines")) view.outline = outline_nodes(json["outlines"]);
    std::size_t start = 0;
    while (start <= view.text.size()) {
        const std::size_t end = view.text.find('\f', start);
        view.page_texts.push_back(view.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!view.page_texts.empty() && view.page_texts.back().empty()) view.page_texts.pop_back();
    return view;
}

// The text with every run of white space made one blank, so that a search
// does not depend on where pdftotext broke the lines.
inline std::string flat(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

inline bool contains(std::string_view text, std::string_view needle) {
    return flat(text).find(flat(needle)) != std::string::npos;
}

inline bool tools_missing() { return !have_tool("qpdf") || !have_tool("pdfinfo") || !have_tool("pdftotext"); }

}  // namespace vantorel::report_testing
