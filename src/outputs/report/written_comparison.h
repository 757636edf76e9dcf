#pragma once
// The outputs of one comparison the pipeline made: its PDF report rendered
// from the comparison, and the redline and the report written together; and
// the writing of any report's bytes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "comparison/pipeline/pipeline.h"
#include "outputs/report/inputs.h"
#include "support/base/result.h"

namespace vantorel {

// The report's bytes written through a temporary file renamed over the
// path; a failure is "writing {path}" above the cause.
Status write_pdf(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The PDF report of the comparison (from its preview, its Word comments and
// its counts; no review), as bytes.
Result<std::vector<std::uint8_t>> comparison_report_bytes(const Comparison& comparison, const ReportComparison& entry,
                                                          const ReportOptions& options);

// The report rendered before anything is written, then the redline saved,
// then the report written. The comparison must have its preview when a PDF
// is asked for, and its redline when a redline file is.
Status write_redline_and_report(const Comparison& comparison, const ComparisonOutputs& outputs,
                                const ReportComparison& entry, const ReportOptions& options);

}  // namespace vantorel
