/*
 * Finds, downloads and installs updates for a Linux installation whose versions lie side by side
 * under one root. A release record is fetched and its signature checked, then the package it names
 * is stored in "staged" with the record beside it. Applying repeats those checks, unpacks into
 * "versions" and switches the "current" link before the program is started again through that
 * link. The steps share no state in memory beyond the settings and key: what is waiting is read
 * from disk each time, so an update downloaded in one run can be applied in a later one.
 */
#include "ui/kit/install/installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "front_ends/cli/definition.h"
#include "office/package/zip.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "ui/kit/install/release.h"

#ifndef VANTOREL_UPDATE_FEED
// The build may define each of these three; the fallbacks let the file compile when it does not.
#define VANTOREL_UPDATE_FEED ""
#endif
#ifndef VANTOREL_UPDATE_REPOSITORY
#define VANTOREL_UPDATE_REPOSITORY ""
#endif
#ifndef VANTOREL_RELEASE_KEY
#define VANTOREL_RELEASE_KEY ""
#endif

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Both names lie in the "staged" folder. The record is what marks an update as waiting, so it is
// written last and deleted first.
constexpr const char* kStagedRecord = "release.json";
constexpr const char* kStagedPackage = "package.zip";

Error os_failure(int error, std::string context) { return Error(std::strerror(error)).context(std::move(context)); }

Error fs_failure(const std::error_code& error, std::string context) {
    return Error(error.message()).context(std::move(context));
}

// Compares number by number, so 1.10.0 is newer than 1.9.5. A version that cannot be parsed, on
// either side, is never newer, so no update is offered.
bool newer(std::string_view version, std::string_view running) {
    const std::optional<std::vector<std::uint64_t>> a = version_numbers(version);
    const std::optional<std::vector<std::uint64_t>> b = version_numbers(running);
    if (!a || !b) return false;
    std::vector<std::uint64_t> x = *a, y = *b;
    // Padding with zeros makes 1.2 and 1.2.0 equal. Without it the longer list would win the
    // comparison, and the same version would look like an update.
    x.resize(4);
    y.resize(4);
    return x > y;
}

// An entry name that stays inside the folder it is unpacked into.
bool is_safe_entry_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // One trailing slash marks a folder entry and is dropped. A second one leaves an empty part,
    // so "lib//" is refused below.
    if (name.ends_with('/')) name.remove_suffix(1);
    // Checks each part between slashes: "lib/../x" passes "lib" and is refused at "..".
    while (true) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        name.remove_prefix(slash + 1);
    }
}

// The package's entries written below `folder`, which must not exist yet;
// every file is made executable, programs and libraries alike.
Status unpack(const fs::path& package, const fs::path& folder) {
    Result<std::unique_ptr<FileZipSource>> source = FileZipSource::open(package);
    if (!source) return fail(std::move(source.error()).context(fmt::format("cannot read {}", display_path(package))));
    Result<std::vector<ZipEntry>> entries = read_zip_directory(**source);
    if (!entries) return fail(std::move(entries.error()).context("the update is not a ZIP archive"));
    // The first pass looks at names alone, before anything is created, so an archive with a
    // refused name or without the program leaves nothing on disk.
    bool has_program = false;
    for (const ZipEntry& entry : *entries) {
        if (!is_safe_entry_name(entry.name))
            return fail(fmt::format("the update holds an entry named {}", quoted_text(entry.name)));
        if (entry.name == kDesktopProgramName) has_program = true;
    }
    if (!has_program) return fail(fmt::format("the update holds no {}", kDesktopProgramName));
    std::error_code error;
    // create_directories gives false for a folder that already exists, so this also enforces that
    // the target is new and no old files mix with the unpacked ones.
    if (!fs::create_directories(folder, error))
        return fail(fs_failure(error, fmt::format("cannot create {}", display_path(folder))));
    std::uint64_t expanded = 0;
    const ZipLimits limits;
    for (const ZipEntry& entry : *entries) {
        const fs::path target = folder / entry.name;
        if (entry.name.ends_with('/')) {
            fs::create_directories(target, error);
            if (error) return fail(fs_failure(error, fmt::format("cannot create {}", display_path(target))));
            continue;
        }
        // Tested before the entry is read, with the total of the entries before it, so the limits
        // can cover the whole archive and not just single files.
        if (Status fits = check_zip_entry_limits(entry, limits, expanded); !fits) return fits;
        expanded += entry.uncompressed_size;
        Result<std::string> data = read_zip_entry(**source, entry, limits);
        if (!data) return fail(std::move(data.error()).context(fmt::format("cannot unpack {}", entry.name)));
        // An archive need not list its folders, so each file's parents are made here. An existing
        // folder is no failure, which is why the error code is tested and not the returned value.
        fs::create_directories(target.parent_path(), error);
        if (error) return fail(fs_failure(error, fmt::format("cannot create {}", display_path(target.parent_path()))));
        if (Status written = write_context(write_file(target, *data), target); !written) return written;
        if (::chmod(target.c_str(), 0755) != 0)
            return fail(os_failure(errno, fmt::format("cannot write {}", display_path(target))));
    }
    return {};
}

// Works on three places below the root: "staged" for a downloaded update, "versions" with one
// folder per version, and the link "current". The expected order is check, download, then
// apply_and_restart, and each step checks the record's signature for itself.
class LinuxUpdateManager final : public UpdateManager {
public:
    LinuxUpdateManager(const UpdateSettings& settings, fs::path root, std::string feed,
                       std::array<unsigned char, 32> key)
        : settings_(settings), root_(std::move(root)), feed_(std::move(feed)), key_(key) {}

    // Any failure, such as a missing, damaged or wrongly signed record, reads as no update
    // waiting. The package is not checked here; apply does that.
    std::optional<std::string> waiting_update() override {
        Result<ReleaseRecord> record = staged_record();
        if (!record) return std::nullopt;
        return record->version;
    }

    Result<std::optional<AvailableUpdate>> check() override {
        Result<std::string> text = https_get(feed_ + "/release.json", kMaxReleaseRecordBytes, settings_.https);
        if (!text) return std::unexpected(text.error());
        Result<ReleaseRecord> record = checked_record(*text);
        if (!record) return std::unexpected(record.error());
        if (!newer(record->version, settings_.running_version)) return std::nullopt;
        // The record's text is handed on unchanged, because download checks it again and stores
        // those same bytes.
        return AvailableUpdate{record->version, std::move(*text)};
    }

    Status download(const AvailableUpdate& update) override {
        // The record is parsed and checked again here, so nothing depends on how the caller came
        // by the update.
        Result<ReleaseRecord> record = checked_record(update.release);
        if (!record) return std::unexpected(record.error());
        const fs::path staged = root_ / "staged";
        std::error_code error;
        fs::create_directories(staged, error);
        if (error) return fail(fs_failure(error, fmt::format("cannot create {}", display_path(staged))));
        const fs::path partial = staged / ".download";
        // Clears what an interrupted download left. If that were a symbolic link, https_download
        // would refuse to open it.
        fs::remove(partial, error);
        // The size in the signed record is the byte limit, so a longer file is cut off during the
        // transfer. A shorter or different one is left to verify_release_package.
        Status fetched = https_download(feed_ + "/" + record->file, partial, record->size, settings_.https);
        if (fetched) fetched = verify_release_package(*record, partial);
        if (!fetched) {
            fs::remove(partial, error);
            return fetched;
        }
        // The record goes last: a package without one is no update.
        fs::remove(staged / kStagedRecord, error);
        // A rename inside one folder puts the checked package in place in a single step, so a
        // half-written file never carries the final name.
        fs::rename(partial, staged / kStagedPackage, error);
        if (error) {
            fs::remove(partial, error);
            return fail(fs_failure(error, fmt::format("cannot write {}", display_path(staged / kStagedPackage))));
        }
        // Writing this file is what makes the update count as waiting.
        return write_bytes_atomically(staged / kStagedRecord, update.release);
    }

    Status apply_and_restart(const std::string& waiting_version, const std::vector<std::string>& args) override {
        Status applied = apply(waiting_version);
        if (!applied) return applied;
        // Starts through the link that apply has just switched, so the new version runs. With
        // exec_program as the start function, this returns only on failure.
        return settings_.start(root_ / "current" / kDesktopProgramName, args);
    }

private:
    // Parses first, since the signature is checked on the parsed record. Every record, from the
    // network or from disk, passes through here before its fields are used.
    Result<ReleaseRecord> checked_record(std::string_view text) const {
        Result<ReleaseRecord> record = parse_release_record(text);
        if (!record) return record;
        if (Status signed_ = verify_release_signature(*record, key_); !signed_) return std::unexpected(signed_.error());
        return record;
    }

    Result<ReleaseRecord> staged_record() const {
        const fs::path file = root_ / "staged" / kStagedRecord;
        std::error_code error;
        // On failure file_size returns the largest possible value, so the comparison is true then
        // too. Testing the size first keeps an oversized file from being read into memory.
        if (fs::file_size(file, error) > kMaxReleaseRecordBytes || error) return fail("no update is waiting");
        Result<std::string> text = read_file(file);
        if (!text) return std::unexpected(text.error());
        Result<ReleaseRecord> record = checked_record(*text);
        // A record left behind by an update that is already running is not newer, and so does not
        // show as waiting again.
        if (record && !newer(record->version, settings_.running_version)) return fail("no newer update is waiting");
        return record;
    }

    // Errors are ignored. Removing the record first means that an interruption leaves a package
    // without a record, which does not count as an update.
    void discard_staged() const {
        std::error_code error;
        fs::remove(root_ / "staged" / kStagedRecord, error);
        fs::remove(root_ / "staged" / kStagedPackage, error);
    }

    // Every check again before anything is installed; then the package is
    // unpacked beside the running version and current switched over.
    Status apply(const std::string& waiting_version) const {
        Result<ReleaseRecord> record = staged_record();
        // The package is checked only when the record passed; otherwise the record's error is
        // carried on. Below, record is therefore read only while checked holds.
        Status checked = record ? verify_release_package(*record, root_ / "staged" / kStagedPackage)
                                : Status(std::unexpected(record.error()));
        // The caller names the version it means to install; if another was staged in the meantime,
        // nothing is installed.
        if (checked && record->version != waiting_version) checked = fail("the waiting update has changed");
        if (!checked) {
            // An update that fails its checks is deleted, so it is not offered again on the next
            // start. A failure in unpacking further down leaves it staged and can be retried.
            discard_staged();
            return fail(std::move(checked.error()).context("the downloaded update does not pass its checks"));
        }
        const fs::path versions = root_ / "versions";
        const fs::path target = versions / record->version;
        // Version 1.4.0 is unpacked into versions/1.4.0.partial and renamed once complete, so a
        // folder with a plain version name is a fully unpacked one.
        const fs::path partial = versions / (record->version + ".partial");
        std::error_code error;
        // An interrupted run may have left this folder, and unpack refuses one that exists.
        fs::remove_all(partial, error);
        if (Status unpacked = unpack(root_ / "staged" / kStagedPackage, partial); !unpacked) {
            fs::remove_all(partial, error);
            return unpacked;
        }
        // A rename cannot replace a folder that has files in it, so an earlier copy of this
        // version goes first.
        fs::remove_all(target, error);
        fs::rename(partial, target, error);
        if (error) return fail(fs_failure(error, fmt::format("cannot write {}", display_path(target))));
        // The new link is made under another name and renamed over "current", which replaces it in
        // one step: "current" leads to the old version or the new one, and is never absent in
        // between. A leftover link goes first, as creating one fails when the name is taken.
        const fs::path link = root_ / "current.new";
        fs::remove(link, error);
        // The link's target is relative (versions/1.4.0), so it still holds when the whole
        // installation is moved.
        fs::create_directory_symlink(fs::path("versions") / record->version, link, error);
        if (!error) fs::rename(link, root_ / "current", error);
        if (error) return fail(fs_failure(error, fmt::format("cannot switch {}", display_path(root_ / "current"))));
        // Only after the switch, so that a failure before it leaves the update staged.
        discard_staged();
        // The running version and the new one stay; older ones go.
        const fs::path running = settings_.program.parent_path().filename();
        for (fs::directory_iterator it(versions, error), end; !error && it != end; it.increment(error)) {
            const fs::path name = it->path().filename();
            // A separate code, because the loop ends when error is set: one folder that cannot be
            // removed does not stop the others, nor does it fail an update that is already in
            // place.
            std::error_code ignored;
            if (name != running && name != record->version) fs::remove_all(it->path(), ignored);
        }
        return {};
    }

    // A reference to the LinuxInstaller's own settings, so the installer must outlive the managers
    // it builds.
    const UpdateSettings& settings_;
    fs::path root_;
    std::string feed_;
    std::array<unsigned char, 32> key_;
};

class LinuxInstaller final : public InstallerFramework {
public:
    explicit LinuxInstaller(UpdateSettings settings) : settings_(std::move(settings)) {}

    // No command line counts as an installer event here, so the program always goes on with its
    // normal start.
    std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>&) const override {
        return std::nullopt;
    }

    // Null means that this copy cannot update itself: it does not lie in an installation, has no
    // feed, or has no usable key. Callers must test for it.
    std::unique_ptr<UpdateManager> build_update_manager() const override {
        std::optional<fs::path> root = installation_root(settings_.program);
        std::optional<std::string> feed = release_feed_address(settings_);
        Result<std::array<unsigned char, 32>> key = parse_release_key(settings_.release_key);
        // A build without a release key cannot tell a real update from a forged one.
        if (!root || !feed || !key) return nullptr;
        return std::make_unique<LinuxUpdateManager>(settings_, std::move(*root), std::move(*feed), *key);
    }

private:
    UpdateSettings settings_;
};

}  // namespace

UpdateSettings built_update_settings() {
    UpdateSettings settings;
    settings.feed = VANTOREL_UPDATE_FEED;
    settings.repository = VANTOREL_UPDATE_REPOSITORY;
    settings.release_key = VANTOREL_RELEASE_KEY;
    settings.running_version = kVantorelVersion;
    // If the path cannot be found, program stays empty; installation_root then gives none, and no
    // update manager is built.
    if (Result<fs::path> program = running_program_path()) settings.program = *program;
    settings.start = exec_program;
    return settings;
}

// A feed that is set wins over the repository. Its trailing slashes go because the callers add one
// themselves before the file name. None when both are blank.
std::optional<std::string> release_feed_address(const UpdateSettings& settings) {
    std::string feed = trim_whitespace(settings.feed);
    while (feed.ends_with('/')) feed.pop_back();
    if (!feed.empty()) return feed;
    const std::string repository = trim_whitespace(settings.repository);
    if (repository.empty()) return std::nullopt;
    // The latest release, which is never a pre-release.
    return fmt::format("https://github.com/{}/releases/latest/download", repository);
}

// For /opt/v/versions/1.4.0/app the root is /opt/v. The folder name alone is not enough: the
// marker file must be in the root too, so a program that merely sits in some "versions" folder is
// not taken for an installation.
std::optional<fs::path> installation_root(const fs::path& program) {
    const fs::path versions = program.parent_path().parent_path();
    if (program.empty() || versions.filename() != "versions") return std::nullopt;
    const fs::path root = versions.parent_path();
    std::error_code error;
    if (!fs::is_regular_file(root / kInstallMarker, error)) return std::nullopt;
    return root;
}

Result<fs::path> running_program_path() {
    std::error_code error;
    // The kernel gives the path with links resolved, so a program started through "current" is
    // seen in its versions folder, as installation_root and the clean-up in apply need.
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail(Error(error.message()).context("cannot find the running program"));
    return program;
}

// Replaces the running process, so there is no successful return: whatever comes back is an error.
// The program's path is passed as the first argument, ahead of args, by the usual convention.
Status exec_program(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not change from here on. execv finds
    // the end of the list by the null pointer added after the loop.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return fail(os_failure(errno, fmt::format("cannot start {}", display_path(program))));
}

std::unique_ptr<InstallerFramework> linux_installer_framework(UpdateSettings settings) {
    return std::make_unique<LinuxInstaller>(std::move(settings));
}

}  // namespace vantorel
