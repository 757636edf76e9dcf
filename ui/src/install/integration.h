#pragma once
// The desktop integration as start-up uses it: registering and removing the
// menu entry "Compare with Vantorel" and the project file type, telling whose
// entry is registered, and releasing the shell extension before an update.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace vantorel {

struct RegisteredCommand {
    std::filesystem::path program_path;  // empty when the command has an unexpected shape
    bool is_this_copy = false;

    bool operator==(const RegisteredCommand&) const = default;
};

struct RegistrationOutcome {
    enum class Kind { TopEntryAdded, ClassicMenuOnly, TopEntryFailed };
    Kind kind = Kind::ClassicMenuOnly;
    std::string note;  // TopEntryFailed: the package failure's full text

    bool operator==(const RegistrationOutcome&) const = default;
};

// What registering did, in words.
std::string registration_message(const RegistrationOutcome& outcome);

class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;
    virtual Result<RegistrationOutcome> register_integration() = 0;
    virtual Status unregister_integration() = 0;
    virtual std::optional<RegisteredCommand> registered_menu_command() = 0;
    virtual void release_shell_extension() = 0;
};

// The integration of this build: nothing is registered, and registering or
// removing fails with the reason.
std::unique_ptr<DesktopIntegration> unavailable_integration();

}  // namespace vantorel
