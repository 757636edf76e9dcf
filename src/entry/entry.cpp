#include "entry/entry.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/file.h"
#include "base/text.h"
#include "base/time.h"
#include "compare/build.h"
#include "pptx/compare.h"
#include "report/comparison_report.h"

namespace vantorel {

namespace {

std::optional<DocumentKind> kind_of(const Package& package) {
    const std::optional<MainPart> main = main_part(package);
    if (!main) return std::nullopt;
    return main->kind;
}

}  // namespace

Status write_pdf(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (Status written = replace_file(path, data); !written)
        return fail(*writing_context(std::move(written.error()), path));
    return {};
}

Status check_outputs(const std::filesystem::path& original, const std::filesystem::path& revised,
                     const std::optional<std::filesystem::path>& output,
                     const std::optional<std::filesystem::path>& pdf) {
    struct Named {
        const std::filesystem::path* path;
        std::string_view what;
    };
    std::vector<Named> targets;
    if (output) targets.push_back({&*output, "the redline output"});
    if (pdf) targets.push_back({&*pdf, "the PDF report"});
    const Named inputs[] = {{&original, "the original document"}, {&revised, "the revised document"}};
    for (const auto& target : targets) {
        for (const auto& input : inputs) {
            if (same_file(*target.path, *input.path))
                return fail(fmt::format("{} {} is the same file as {} {}; choose another path", target.what,
                                        display_path(*target.path), input.what, display_path(*input.path)));
        }
    }
    if (output && pdf && same_file(*output, *pdf))
        return fail(fmt::format("the redline output and the PDF report are the same file {}; choose two paths",
                                display_path(*output)));
    return {};
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
        const bool same = std::filesystem::equivalent(a, b, error);
        if (!error) return same;
    }
    error.clear();
    const auto ca = std::filesystem::weakly_canonical(a, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    const auto cb = std::filesystem::weakly_canonical(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return ca == cb;
}

Result<CompareOptions> comparison_options(const std::string& author, const std::optional<std::string>& date,
                                          bool ignore_formatting) {
    CompareOptions options{author, {}, !ignore_formatting};
    if (!date) {
        options.date = now_utc_text();
        return options;
    }
    if (Status checked = check_date_time(*date); !checked)
        return fail(std::move(checked.error())
                        .context(fmt::format("date {} is not of the form YYYY-MM-DDThh:mm:ssZ", quoted_text(*date))));
    options.date = *date;
    return options;
}

Result<DocumentKind> package_kind(const Package& original, const Package& revised) {
    const auto first = kind_of(original);
    if (!first) return fail("not a Word document or PowerPoint presentation");
    const auto second = kind_of(revised);
    if (!second) return fail("not a Word document or PowerPoint presentation");
    if (*first != *second)
        return fail(fmt::format(
            "cannot compare a {} with a {}: both documents must be Word documents or both PowerPoint presentations",
            document_kind_name(*first), document_kind_name(*second)));
    return *first;
}

Result<FileComparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                         const std::optional<std::filesystem::path>& output,
                                         const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                         const ReportOptions& report_options) {
    if (auto checked = check_outputs(original, revised, output, pdf); !checked) return fail(std::move(checked.error()));

    auto original_package = open_package(original);
    if (!original_package) return fail(std::move(original_package.error()));
    auto revised_package = open_package(revised);
    if (!revised_package) return fail(std::move(revised_package.error()));
    const ReportComparison entry = new_report_comparison(original, revised, options.date);
    auto kind = package_kind(*original_package, *revised_package);
    if (!kind) return fail(std::move(kind.error()));

    if (*kind == DocumentKind::Word) {
        auto redline = build_redline(*original_package, *revised_package, options, true);
        if (!redline) return fail(std::move(redline.error()));
        std::optional<std::vector<std::uint8_t>> bytes;
        if (pdf) {
            auto rendered = prepare_comparison_report(redline->package, *original_package, *revised_package,
                                                      redline->summary, entry, report_options);
            if (!rendered) return fail(std::move(rendered.error()));
            bytes = std::move(*rendered);
        }
        if (output) {
            if (auto saved = save_package(redline->package, *output); !saved) return fail(std::move(saved.error()));
        }
        if (pdf) {
            if (auto written = write_pdf(*pdf, *bytes); !written) return fail(std::move(written.error()));
        }
        return FileComparison{DocumentKind::Word, std::move(redline->summary)};
    }

    if (output)
        return fail(
            "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; write "
            "the comparison as a PDF report instead");
    auto comparison = compare_presentations(*original_package, *revised_package, options);
    if (!comparison) return fail(std::move(comparison.error()));
    if (pdf) {
        auto rendered = write_comparison_report(comparison->document, {}, report_counts(comparison->summary), nullptr,
                                                entry, report_options);
        if (!rendered) return fail(std::move(rendered.error()));
        if (auto written = write_pdf(*pdf, *rendered); !written) return fail(std::move(written.error()));
    }
    return FileComparison{DocumentKind::PowerPoint, std::move(comparison->summary)};
}

}  // namespace vantorel
