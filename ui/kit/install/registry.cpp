/*
 * Turns system error codes into readable errors and keeps a registry hive in memory. Keys and
 * value names are stored under their ASCII-lowered form with the given spelling beside it, so
 * lookups ignore case while entries shows the original text. Creating, deleting and the string
 * operations first ask failure whether the path is at or below one marked by fail_key, and refuse
 * before touching keys_. The inspection methods value, has_key and entries skip that check and
 * show what is stored.
 */
#include "ui/kit/install/registry.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "support/base/text_rules.h"

namespace vantorel {

// The system's texts of the codes these operations meet; any other code is
// named by its number alone.
std::string system_message(std::uint32_t code) {
    switch (code) {
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 15: return "The system cannot find the drive specified.";
    case 53: return "The network path was not found.";
    case 67: return "The network name cannot be found.";
    case 1009: return "The configuration registry database is corrupt.";
    case 1018: return "Illegal operation attempted on a registry key that has been marked for deletion.";
    default: return fmt::format("Unknown error 0x{:08X}", code);
    }
}

namespace {

std::string fold(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Whether the folded path is the ancestor's or one below it.
bool is_at_or_below(std::string_view folded, std::string_view folded_ancestor) {
    // The character after the ancestor must be a separator: "software\app" covers "software\app\x"
    // but not "software\apple".
    return folded == folded_ancestor || (folded.size() > folded_ancestor.size() &&
                                         folded.starts_with(folded_ancestor) && folded[folded_ancestor.size()] == '\\');
}

}  // namespace

Error os_error(OsError error) {
    // The number is printed signed, so 0x80070005 ends as "(os error -2147024891)" while the text
    // before it shows the hex form.
    return Error(fmt::format("{} (os error {})", system_message(error.code), static_cast<std::int32_t>(error.code)));
}

bool is_not_found(OsError error) {
    // Covers a missing file, path, drive, network path and network name; other codes, such as
    // access denied (5) or a key marked for deletion (1018), do not count as absence.
    return error.code == 2 || error.code == 3 || error.code == 15 || error.code == 53 || error.code == 67;
}

std::optional<std::uint32_t> InMemoryHive::failure(std::string_view path) const {
    const std::string folded = fold(path);
    // A mark covers its whole subtree. When several marks apply, the first one in the order of
    // failing_ gives the code.
    for (const auto& [failing, code] : failing_)
        if (is_at_or_below(folded, failing)) return code;
    return std::nullopt;
}

OsResult<void> InMemoryHive::create_key(std::string_view path) {
    // This one check also serves the ancestors created below, since a mark on an ancestor covers
    // this path too.
    if (std::optional<std::uint32_t> code = failure(path)) return std::unexpected(OsError{*code});
    // Every ancestor comes into being with the key, as RegCreateKeyExW makes them.
    for (std::size_t at = path.find('\\'); at != std::string_view::npos; at = path.find('\\', at + 1))
        keys_.try_emplace(fold(path.substr(0, at)), Key{std::string(path.substr(0, at)), {}});
    // try_emplace leaves an existing key alone, so its values and first spelling survive a second
    // create_key.
    keys_.try_emplace(fold(path), Key{std::string(path), {}});
    return {};
}

OsResult<void> InMemoryHive::set_string(std::string_view key, std::string_view name, std::string_view value) {
    if (std::optional<std::uint32_t> code = failure(key)) return std::unexpected(OsError{*code});
    const auto found = keys_.find(fold(key));
    // The key must exist already; unlike set_value, this method does not create it.
    if (found == keys_.end()) return std::unexpected(OsError{kErrorFileNotFound});
    found->second.values.insert_or_assign(fold(name),
                                          std::pair{std::string(name), Value{Type::String, std::string(value)}});
    return {};
}

std::optional<std::string> InMemoryHive::query_string(std::string_view key, std::string_view name) {
    // A marked key, a missing value and a value of another type all look the same to the caller.
    if (failure(key)) return std::nullopt;
    std::optional<Value> found = value(key, name);
    if (!found || found->type != Type::String) return std::nullopt;
    // Stored data may end in NULs, which are dropped: "abc" followed by two NULs reads as "abc",
    // and NULs alone give an empty string, not none.
    std::string text = std::move(found->data);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

OsResult<void> InMemoryHive::delete_tree(std::string_view path) {
    if (std::optional<std::uint32_t> code = failure(path)) return std::unexpected(OsError{*code});
    const std::string folded = fold(path);
    if (!keys_.contains(folded)) return std::unexpected(OsError{kErrorFileNotFound});
    std::erase_if(keys_, [&](const auto& entry) { return is_at_or_below(entry.first, folded); });
    return {};
}

// A refusal by create_key is ignored and the value is stored regardless, so a marked key can be
// given contents too.
void InMemoryHive::set_value(std::string_view key, std::string_view name, Value value) {
    (void)create_key(key);
    keys_[fold(key)].values.insert_or_assign(fold(name), std::pair{std::string(name), std::move(value)});
}

void InMemoryHive::fail_key(std::string_view path, std::uint32_t code) { failing_[fold(path)] = code; }

bool InMemoryHive::has_key(std::string_view path) const { return keys_.contains(fold(path)); }

std::optional<InMemoryHive::Value> InMemoryHive::value(std::string_view key, std::string_view name) const {
    const auto found = keys_.find(fold(key));
    if (found == keys_.end()) return std::nullopt;
    const auto named = found->second.values.find(fold(name));
    if (named == found->second.values.end()) return std::nullopt;
    return named->second.second;
}

std::vector<std::string> InMemoryHive::entries() const {
    std::vector<std::string> out;
    // A key without values gives no line; an unnamed value prints as in
    // "Software\App|(default)=text".
    for (const auto& [folded, key] : keys_)
        for (const auto& [folded_name, named] : key.values)
            out.push_back(
                fmt::format("{}|{}={}", key.path, named.first.empty() ? "(default)" : named.first, named.second.data));
    return out;
}

}  // namespace vantorel
