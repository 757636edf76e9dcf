#include "use_cases/output_guard/output_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "office/package/package.h"
#include "records/comment_store/store.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/kept_files.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"

namespace vantorel {
namespace {

std::filesystem::path folder_of(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The projects the outputs may harm or be kept out of, each once: the given
// one, those holding an input as a version, and those whose project file
// lies in the folder of an output or above it.
std::vector<Project> projects_of(const OperationFiles& files, const Project* project) {
    std::vector<Project> projects;
    const auto add = [&](Project found) {
        for (const Project& known : projects)
            if (same_file(known.path, found.path)) return;
        projects.push_back(std::move(found));
    };
    if (project) add(clone_project(*project));
    for (const OperationFile& input : files.inputs)
        if (std::optional<Project> holder = find_enclosing_project(input.path)) add(std::move(*holder));
    for (const OperationFile& output : files.outputs) {
        // The folder the written file lands in, and the one a link there leads to.
        const std::filesystem::path landing = resolved_path(folder_of(output.path));
        const std::filesystem::path reached = resolved_path(output.path).parent_path();
        for (Project& found : found_projects_from(landing)) add(std::move(found));
        if (reached != landing)
            for (Project& found : found_projects_from(reached)) add(std::move(found));
    }
    return projects;
}

// An existing output with other names (a hard link) may be one of the
// files a project or the reviews folder keeps under another name.
bool has_other_names(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

// The kept files of the projects and of the app's reviews folder, as
// inputs named for what they are.
void add_kept_files(std::vector<OperationFile>& inputs, const std::vector<Project>& projects) {
    for (const Project& project : projects)
        for (std::filesystem::path& file : kept_files_of(project)) {
            std::string role = same_file(file, project.path)
                                   ? fmt::format("the project file of {}", project.name)
                                   : std::string(kept_file_kind(file).value_or("a kept file"));
            inputs.push_back({std::move(file), std::move(role)});
        }
    if (std::optional<std::filesystem::path> reviews = default_reviews_dir())
        for (std::filesystem::path& file : kept_files_in(*reviews)) {
            std::string role(kept_file_kind(file).value_or("a kept file"));
            inputs.push_back({std::move(file), std::move(role)});
        }
}

// The document of the project whose folder is the given one.
std::optional<std::size_t> document_in(const Project& project, const std::filesystem::path& folder) {
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        if (same_file(document_folder_path(project, d), folder)) return d;
    return std::nullopt;
}

// Whether a scan of the document's folder would take the file up.
bool scan_would_adopt(const Document& document, const std::string& name) {
    if (!is_document_file(name) || has_output_suffix(name, output_suffix)) return false;
    if (std::find(document.ignored.begin(), document.ignored.end(), name) != document.ignored.end()) return false;
    return std::none_of(document.versions.begin(), document.versions.end(),
                        [&](const Version& version) { return version.file == name; });
}

Result<KeptOutputs> keep_out_of_scans(const OperationFiles& files, std::vector<Project>& projects) {
    KeptOutputs kept;
    for (const OperationFile& output : files.outputs) {
        const std::string name = display_path(output.path.filename());
        if (!is_document_file(name) || has_output_suffix(name, output_suffix)) continue;
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(folder_of(output.path), ec);
        if (ec) continue;
        for (Project& candidate : projects) {
            const std::optional<std::size_t> d = document_in(candidate, folder);
            if (!d || !scan_would_adopt(candidate.documents[*d], name)) continue;
            const std::optional<KeptOutputs::Kept::Stamp> before = KeptOutputs::Kept::stamp_of(output.path);
            // Claimed before it is recorded, so that a writer killed at any
            // moment leaves no name kept without its claim; a claim that
            // cannot be made only leaves a killed writer's name kept.
            Result<PendingFile> claim = write_pending_file(output.path, "");
            bool added = false;
            Status recorded = edit_project(candidate, [&](Project& reread) -> Status {
                if (const std::optional<std::size_t> again = document_in(reread, folder);
                    again && scan_would_adopt(reread.documents[*again], name)) {
                    reread.documents[*again].ignored.push_back(name);
                    added = true;
                }
                return {};
            });
            if (!recorded) return fail(std::move(recorded.error()));
            if (added)
                kept.add(KeptOutputs::Kept{candidate.path, folder, name, output.path, before,
                                           claim ? std::optional<PendingFile>(std::move(*claim)) : std::nullopt});
        }
    }
    return kept;
}

// Whether a file already is an output of the kind: replacing it then
// loses nothing the user keeps as something else.
bool is_of_kind(const std::filesystem::path& file, OutputKind kind) {
    switch (kind) {
    case OutputKind::WordDocument: return is_word_document_file(file);
    case OutputKind::Pdf: {
        // Readers take the header anywhere in the first kilobyte.
        const Result<std::string> start = read_file_start(file, 1024);
        return start && start->find("%PDF-") != std::string::npos;
    }
    case OutputKind::Spreadsheet: return is_spreadsheet_file(file);
    case OutputKind::Markdown: {
        const Result<std::string> start = read_file_start(file, 64 * 1024);
        return start && start->find('\0') == std::string::npos;
    }
    }
    return false;
}

// Each output lands only on a regular file (through a link, on the file it
// names) of its own kind: a device, a FIFO, a folder or a socket is never
// renamed over, and a script or a configuration file is never replaced by
// a redline. An empty file holds nothing to lose.
Status refuse_foreign_targets(const OperationFiles& files) {
    for (const OperationFile& output : files.outputs) {
        const std::string shown = display_path(output.path);
        Result<std::filesystem::path> target = write_target(output.path);
        if (!target) {
            const std::string& cause = target.error().message();
            if (cause == kNotARegularFile || cause == kLinkToMissingFile)
                return fail(fmt::format("{} {} is {}", output.role, shown, cause));
            return fail(std::move(target.error()).context(fmt::format("cannot write {}", shown)));
        }
        if (output.kinds.empty()) continue;
        const std::optional<OutputKind> kind = output_kind_of(output.path, output.kinds);
        if (!kind || (*target != output.path && output_kind_of(*target, output.kinds) != kind)) {
            std::vector<std::string_view> extensions;
            for (OutputKind allowed : output.kinds) extensions.push_back(output_extension(allowed));
            return fail(fmt::format("write {} to a {} file, not {}", output.role, fmt::join(extensions, " or "),
                                    display_path(*target)));
        }
        std::error_code ec;
        if (is_absent_path(*target) || std::filesystem::file_size(*target, ec) == 0) continue;
        if (!is_of_kind(*target, *kind))
            return fail(
                fmt::format("{} {} is not a {}; choose another path", output.role, shown, output_kind_name(*kind)));
    }
    return {};
}

Status refuse_overwrites_in(OperationFiles files, const std::vector<Project>& projects, const Project* project) {
    for (const WordedRefusal& refusal : files.worded)
        if (same_file(refusal.output, refusal.file)) return fail(refusal.text);
    for (const OperationFile& output : files.outputs)
        if (std::optional<std::string_view> kind = kept_file_kind(output.path))
            return fail(fmt::format("{} {} is {}; choose another path", output.role, display_path(output.path), *kind));
    std::vector<OperationFile> guarded;
    for (const Project& holder : projects) {
        if (!files.own_versions_guarded && project && same_file(holder.path, project->path)) continue;
        for (OperationFile& version : project_version_files(holder)) guarded.push_back(std::move(version));
    }
    if (std::any_of(files.outputs.begin(), files.outputs.end(),
                    [](const OperationFile& output) { return has_other_names(output.path); }))
        add_kept_files(guarded, projects);
    for (OperationFile& file : guarded) files.inputs.push_back(std::move(file));
    if (Status refused = refuse_overwrites(files); !refused) return refused;
    // A file with other names may be kept under one of them by a project
    // no lookup met (its matter elsewhere, or one not believed), and a
    // write renamed into place would part it from them anyway.
    for (const OperationFile& output : files.outputs)
        if (has_other_names(output.path))
            return fail(
                fmt::format("{} {} has other hard links; choose another path", output.role, display_path(output.path)));
    return refuse_foreign_targets(files);
}

}  // namespace

std::optional<KeptOutputs::Kept::Stamp> KeptOutputs::Kept::stamp_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                 static_cast<std::int64_t>(info.st_size),
                 std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

KeptOutputs& KeptOutputs::operator=(KeptOutputs&& other) noexcept {
    if (this != &other) {
        take_back_unwritten();
        kept_ = std::move(other.kept_);
        other.kept_.clear();
    }
    return *this;
}

KeptOutputs::~KeptOutputs() { take_back_unwritten(); }

void KeptOutputs::add(KeptOutputs&& other) {
    for (Kept& kept : other.kept_) kept_.push_back(std::move(kept));
    other.kept_.clear();
}

void KeptOutputs::take_back_unwritten() {
    std::vector<Kept> kept = std::move(kept_);
    kept_.clear();
    for (const Kept& entry : kept) {
        const std::optional<Kept::Stamp> now = Kept::stamp_of(entry.output);
        if (now && now != entry.before) continue;  // written
        auto loaded = load_project(entry.project);
        if (!loaded) continue;
        // Failures are passed over: the name then only stays ignored.
        (void)edit_project(*loaded, [&](Project& reread) -> Status {
            if (const std::optional<std::size_t> d = document_in(reread, entry.folder)) {
                std::vector<std::string>& ignored = reread.documents[*d].ignored;
                if (const auto at = std::find(ignored.begin(), ignored.end(), entry.name); at != ignored.end())
                    ignored.erase(at);
            }
            return {};
        });
    }
}

Result<KeptOutputs> keep_outputs_out_of_scans(const OperationFiles& files, const Project* project) {
    std::vector<Project> projects = projects_of(files, project);
    return keep_out_of_scans(files, projects);
}

std::vector<OperationFile> project_version_files(const Project& project) {
    std::vector<OperationFile> files;
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        for (std::size_t v = 0; v < project.documents[d].versions.size(); ++v)
            files.push_back(
                {version_path(project, d, v), fmt::format("version {} of {}", v + 1, project.documents[d].name)});
    return files;
}

Status refuse_version_overwrites(OperationFiles files, const Project* project) {
    if (files.outputs.empty()) return {};
    const std::vector<Project> projects = projects_of(files, project);
    return refuse_overwrites_in(std::move(files), projects, project);
}

Result<KeptOutputs> guard_outputs(OperationFiles files, const Project* project) {
    if (files.outputs.empty()) return KeptOutputs{};
    // The projects are looked for once, for both steps.
    std::vector<Project> projects = projects_of(files, project);
    VANTOREL_TRY(refuse_overwrites_in(files, projects, project));
    return keep_out_of_scans(files, projects);
}

Result<KeptOutputs> guard_outputs(const std::vector<OperationFiles>& sets, const Project* project) {
    KeptOutputs kept;
    for (const OperationFiles& files : sets) {
        Result<KeptOutputs> guarded = guard_outputs(files, project);
        if (!guarded) return guarded;
        kept.add(std::move(*guarded));
    }
    return kept;
}

}  // namespace vantorel
