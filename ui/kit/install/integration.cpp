/*
 * Builds the user-facing texts about the menu entry and supplies the integration used where
 * registering is not possible. The texts depend only on the outcome or place passed in. The
 * unavailable integration fails both changing calls with one shared reason, while its query and
 * release calls answer quietly, so callers can make them without a special case.
 */
#include "ui/kit/install/integration.h"

#include <fmt/format.h>

namespace vantorel {
namespace {

// menu_place is not overridden, so this integration reports the base class's Explorer.
class Unavailable final : public DesktopIntegration {
public:
    Result<RegistrationOutcome> register_integration() override { return fail(kReason); }
    Status unregister_integration() override { return fail(kReason); }
    std::optional<RegisteredCommand> registered_menu_command() override { return std::nullopt; }
    void release_shell_extension() override {}

private:
    static constexpr const char* kReason = "the desktop integration is not available in this build";
};

}  // namespace

std::string registration_message(const RegistrationOutcome& outcome) {
    switch (outcome.kind) {
    case RegistrationOutcome::Kind::TopEntryAdded:
        return "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files.";
    case RegistrationOutcome::Kind::ClassicMenuOnly:
        return "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files (under \"Show more "
               "options\" on Windows 11).";
    case RegistrationOutcome::Kind::TopEntryFailed:
        // The only kind whose note is read; the text ends with it, so an empty note leaves nothing
        // after the colon.
        return fmt::format(
            "Added \"Compare with Vantorel\" under \"Show more options\" of .docx and .pptx files, but not to the top "
            "of the Windows 11 menu: {}",
            outcome.note);
    case RegistrationOutcome::Kind::OpenWithOnly:
        return "Added \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files (the programs that "
               "open them by default stay as they are).";
    }
    // Reached only when kind holds a value outside the enumerators; the caller then gets an empty
    // text.
    return {};
}

std::string unregistration_message(MenuPlace place) {
    return place == MenuPlace::OpenWith ? "Removed the \"Open with\" entry and the project file type."
                                        : "Removed the Explorer menu entry and the project file type.";
}

std::string entry_removed_message(MenuPlace place) {
    return place == MenuPlace::OpenWith ? "Removed from the \"Open with\" menu" : "Removed from the Explorer menu";
}

std::unique_ptr<DesktopIntegration> unavailable_integration() { return std::make_unique<Unavailable>(); }

}  // namespace vantorel
