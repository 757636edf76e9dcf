#pragma once
// The desktop integration as start-up uses it: registering and removing the
// menu entry "Compare with Vantorel" and the project file type, telling whose
// entry is registered, and releasing the shell extension before an update.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/base/result.h"

namespace vantorel {

struct RegisteredCommand {
    std::filesystem::path program_path;  // empty when the command has an unexpected shape
    bool is_this_copy = false;

    bool operator==(const RegisteredCommand&) const = default;
};

// Where the menu entry stands: on Explorer's right-click menu (Windows), or
// among the "Open with" choices of the file manager (a Linux desktop). The
// texts that tell the user what was done name the place that was changed.
enum class MenuPlace { Explorer, OpenWith };

struct RegistrationOutcome {
    // OpenWithOnly: an "Open with" choice, the default programs left as they were.
    enum class Kind { TopEntryAdded, ClassicMenuOnly, TopEntryFailed, OpenWithOnly };
    Kind kind = Kind::ClassicMenuOnly;
    std::string note;  // TopEntryFailed: the package failure's full text

    bool operator==(const RegistrationOutcome&) const = default;
};

// What registering did, in words.
std::string registration_message(const RegistrationOutcome& outcome);

// What unregistering did, in words; and the window's shorter notice of it.
std::string unregistration_message(MenuPlace place);
std::string entry_removed_message(MenuPlace place);

class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;
    virtual Result<RegistrationOutcome> register_integration() = 0;
    virtual Status unregister_integration() = 0;
    virtual std::optional<RegisteredCommand> registered_menu_command() = 0;
    virtual void release_shell_extension() = 0;
    virtual MenuPlace menu_place() const { return MenuPlace::Explorer; }
};

// The integration of this build: nothing is registered, and registering or
// removing fails with the reason.
std::unique_ptr<DesktopIntegration> unavailable_integration();

}  // namespace vantorel
