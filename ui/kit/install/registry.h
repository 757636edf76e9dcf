#pragma once
// The current user's part of the Windows registry as the menu entry and the
// project file type use it: keys named by their path below
// HKEY_CURRENT_USER, string values, and whole trees deleted. Failures carry
// the system's error code, since "not found" is told apart by its code.
// The in-memory hive runs the same operations for the tests (and for any
// system without a registry); keys and value names match in either letter
// case, as the registry's do.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// A system error code (a Win32 error, or an HRESULT taken as 32 bits).
struct OsError {
    std::uint32_t code = 0;
    bool operator==(const OsError&) const = default;
};

template <typename T>
using OsResult = std::expected<T, OsError>;

// The system's message for the code.
std::string system_message(std::uint32_t code);

// The system's message for the code, then " (os error {code})".
Error os_error(OsError error);

// ERROR_FILE_NOT_FOUND and the other codes that mean nothing was there (2,
// 3, 15, 53, 67).
bool is_not_found(OsError error);

inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorAccessDenied = 5;

class RegistryHive {
public:
    virtual ~RegistryHive() = default;
    // Creates the key and any missing parents, or opens it when it is there.
    virtual OsResult<void> create_key(std::string_view path) = 0;
    // Sets a REG_SZ value of an existing key; the empty name is (default).
    virtual OsResult<void> set_string(std::string_view key, std::string_view name, std::string_view value) = 0;
    // The value when it is a string value, trailing NULs dropped; none for a
    // missing key or value, a value of another type, or any failure.
    virtual std::optional<std::string> query_string(std::string_view key, std::string_view name) = 0;
    // Deletes the key with every subkey; a missing key fails with code 2.
    virtual OsResult<void> delete_tree(std::string_view path) = 0;
};

class InMemoryHive final : public RegistryHive {
public:
    enum class Type { String, Dword };
    struct Value {
        Type type = Type::String;
        std::string data;
        bool operator==(const Value&) const = default;
    };
    struct Key {
        std::string path;                                             // as first created
        std::map<std::string, std::pair<std::string, Value>> values;  // folded name -> (name, value)
    };

    OsResult<void> create_key(std::string_view path) override;
    OsResult<void> set_string(std::string_view key, std::string_view name, std::string_view value) override;
    std::optional<std::string> query_string(std::string_view key, std::string_view name) override;
    OsResult<void> delete_tree(std::string_view path) override;

    // For tests: a value of any type, and a failure with the code for every
    // operation on the key (or below it) from now on.
    void set_value(std::string_view key, std::string_view name, Value value);
    void fail_key(std::string_view path, std::uint32_t code);

    bool has_key(std::string_view path) const;
    std::optional<Value> value(std::string_view key, std::string_view name) const;
    // Every value as "key|name=data" ("(default)" for the empty name), in
    // the order of the folded key paths and names.
    std::vector<std::string> entries() const;

private:
    std::optional<std::uint32_t> failure(std::string_view path) const;
    std::map<std::string, Key> keys_;  // folded path -> key
    std::map<std::string, std::uint32_t> failing_;
};

}  // namespace vantorel
