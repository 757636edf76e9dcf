#pragma once
// The desktop's file manager and the programs the system opens files with:
// a file shown selected in its folder through the file manager's own
// interface on the session bus (org.freedesktop.FileManager1 ShowItems),
// so that no path ever goes to a command line, and a file opened with the
// program its type is associated with.

#include <filesystem>
#include <functional>
#include <string>

namespace vantorel::kit {

// Asks the file manager to show the file; the call does not wait for it.
// `failed` runs on the UI thread with the bus's message when the call cannot
// be made or the file manager refuses it.
void show_in_file_manager(const std::filesystem::path& file, std::function<void(std::string)> failed);

// The file as a URL of the file scheme, as ShowItems takes it.
std::string file_url(const std::filesystem::path& file);

// Opens the file with the program the system associates with its type;
// false when no program could be started for it.
bool open_with_system(const std::filesystem::path& file);

}  // namespace vantorel::kit
