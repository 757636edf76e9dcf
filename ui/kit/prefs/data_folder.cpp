/*
 * Finds the place of one named item in the per-user data folder, first moving it there when just
 * an older folder holds it. data_item_path works out the target, looks through the legacy folders
 * in their order and hands the first hit to move_item, which renames it or falls back to
 * copy_recursively and a removal. Nothing is remembered between calls: once an item stands at the
 * target, the legacy folders are not consulted.
 */
#include "ui/kit/prefs/data_folder.h"

#include <system_error>

#include "records/project/storage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Status system_error(const std::error_code& ec) { return fail(ec.message()); }

// Looks at the entry itself, so a link whose own target is gone still counts as an item to move.
bool item_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves the legacy item to the target; gives the path to use.
fs::path move_item(const fs::path& legacy, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return legacy;
    fs::rename(legacy, target, ec);
    if (!ec) return target;
    // Renaming fails across volumes: copy, then remove the original.
    if (copy_recursively(legacy, target)) {
        fs::remove_all(legacy, ec);
        return target;
    }
    // A partial copy has to go: the next call would find it at the target and take it in place of
    // the complete legacy item.
    fs::remove_all(target, ec);
    return legacy;
}

}  // namespace

std::optional<fs::path> data_item_path(std::string_view name) {
    const std::optional<DataDirs> dirs = app_data_dirs();
    if (!dirs) return std::nullopt;
    const fs::path target = dirs->primary / name;
    std::error_code ec;
    if (fs::exists(fs::status(target, ec))) return target;
    for (const fs::path& folder : dirs->legacy) {
        const fs::path legacy = folder / name;
        if (item_exists(legacy)) return move_item(legacy, target);
    }
    return target;
}

Status copy_recursively(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(source, ec);
    switch (status.type()) {
    case fs::file_type::directory: {
        fs::create_directories(target, ec);
        if (ec) return system_error(ec);
        fs::directory_iterator entries(source, ec);
        if (ec) return system_error(ec);
        // On an error increment makes the iterator the end one, so the check after the loop tells
        // a failed listing from a finished one.
        for (; entries != fs::directory_iterator(); entries.increment(ec)) {
            if (Status copied = copy_recursively(entries->path(), target / entries->path().filename()); !copied)
                return copied;
        }
        if (ec) return system_error(ec);
        return {};
    }
    case fs::file_type::symlink: {
        const fs::file_status there = fs::symlink_status(target, ec);
        // A link cannot be created over an existing entry, so a file or link goes first. A folder
        // stays, and copy_symlink then reports the error.
        if (fs::exists(there) && !fs::is_directory(there)) fs::remove(target, ec);
        fs::copy_symlink(source, target, ec);
        if (ec) return system_error(ec);
        return {};
    }
    case fs::file_type::fifo:
    case fs::file_type::socket:
    case fs::file_type::block:
    case fs::file_type::character: return system_error(std::make_error_code(std::errc::not_supported));
    default:
        // A file, or a source whose metadata could not be read: the copy
        // reports the system's reason.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return system_error(ec);
        return {};
    }
}

}  // namespace vantorel
