#pragma once
// The defaults every front end applies or shows, each written once: the
// author stamped on tracked changes, the suffixes of the outputs named after
// the revised document and those outputs' paths. They sit in base, the one
// module the command line's definition depends on, so that its help shows
// the value the use cases apply; they are words and paths, no domain type.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// The author of tracked changes when none is given (or the setting is blank).
inline constexpr std::string_view kDefaultChangeAuthor = "vantorel";

// What a redline's name adds to the revised document's stem; a document
// file whose stem ends in it is an output, never a version.
inline constexpr std::string_view kRedlineSuffix = "-redline";

// What a PDF report's name adds to the revised document's (or project's) stem.
inline constexpr std::string_view kReportSuffix = "-comparison";

// "{stem}-redline.docx" and "{stem}-comparison.pdf" beside the revised file;
// a name whose only "." is its first character is kept whole as the stem.
std::filesystem::path default_redline_path(const std::filesystem::path& revised);
std::filesystem::path default_report_path(const std::filesystem::path& revised);

// "{stem}-comparison.pdf": a report's file name after the stem given.
std::string report_file_name(std::string_view stem);

}  // namespace vantorel
