/*
 * Takes one launch through a chain of early exits: an installer hook, a command line that ends in
 * text, registration, hand-over to a running instance, and a waiting update. Only a launch that
 * passes them all reaches platform.run_ui. The order matters: hook arguments must be caught before
 * parse_cli sees them, and an update is tried only by the process that holds the instance. The
 * hooks and the register actions share the one DesktopIntegration from the platform.
 */
#include "ui/desktop/startup/desktop_main.h"

#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "ui/desktop/startup/cli.h"
#include "ui/kit/install/updates.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// False both when no menu command is registered and when the registered one belongs to another
// copy. The update and uninstall hooks ask this first, so they leave another copy's entry alone.
bool registered_here(DesktopIntegration& integration) {
    const std::optional<RegisteredCommand> command = integration.registered_menu_command();
    return command && command->is_this_copy;
}

int run_register(DesktopIntegration& integration) {
    Result<RegistrationOutcome> outcome = integration.register_integration();
    if (!outcome) {
        print(stderr, fmt::format("error: {}\n", outcome.error().to_string()));
        return 1;
    }
    // A failed top entry counts as partial success: the message goes to standard error as a
    // warning, yet the status stays 0.
    if (outcome->kind == RegistrationOutcome::Kind::TopEntryFailed)
        print(stderr, fmt::format("warning: {}\n", registration_message(*outcome)));
    else
        print(stdout, registration_message(*outcome) + "\n");
    return 0;
}

int run_unregister(DesktopIntegration& integration) {
    if (Status removed = integration.unregister_integration(); !removed) {
        print(stderr, fmt::format("error: {}\n", removed.error().to_string()));
        return 1;
    }
    print(stdout, unregistration_message(integration.menu_place()) + "\n");
    return 0;
}

fs::path current_folder() {
    // The error_code overload reports failure without throwing; an unreadable current folder then
    // becomes an empty path and the launch goes on.
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path() : folder;
}

}  // namespace

void after_install_hook(DesktopIntegration& integration, const std::string&) {
    (void)integration.register_integration();
}

void after_update_hook(DesktopIntegration& integration, const std::string&) {
    if (registered_here(integration)) (void)integration.register_integration();
}

void before_update_hook(DesktopIntegration& integration, const std::string&) { integration.release_shell_extension(); }

void before_uninstall_hook(DesktopIntegration& integration, const std::string&) {
    // Released whether or not this copy is the registered one, and before the entry is removed.
    integration.release_shell_extension();
    if (registered_here(integration)) (void)integration.unregister_integration();
}

bool run_install_hooks(DesktopPlatform& platform, const std::vector<std::string>& args) {
    const std::optional<LifecycleStart> start = platform.installer.lifecycle_event(args);
    if (!start) return false;
    switch (start->event) {
    case LifecycleEvent::Installed: after_install_hook(platform.integration, start->version); break;
    case LifecycleEvent::Updated: after_update_hook(platform.integration, start->version); break;
    case LifecycleEvent::BeforeUpdate: before_update_hook(platform.integration, start->version); break;
    case LifecycleEvent::BeforeUninstall: before_uninstall_hook(platform.integration, start->version); break;
    }
    return true;
}

int desktop_main(const std::vector<std::string>& args, DesktopPlatform& platform) {
    if (run_install_hooks(platform, args)) return 0;
    std::variant<DesktopCli, CliExit> parsed = parse_cli(args);
    if (const CliExit* exit = std::get_if<CliExit>(&parsed)) {
        print(exit->status == 0 ? stdout : stderr, exit->text);
        return exit->status;
    }
    // The record is moved out of `parsed`, which must not be read after this.
    LaunchAction action = launch_action_from_cli(std::move(std::get<DesktopCli>(parsed)), current_folder());
    if (std::holds_alternative<RegisterAction>(action)) return run_register(platform.integration);
    if (std::holds_alternative<UnregisterAction>(action)) return run_unregister(platform.integration);
    LaunchDocuments& launch = std::get<LaunchDocuments>(action);
    ClaimOutcome claimed = claim_single_instance_with(request_to_hand_over(launch), platform.limits);
    if (std::holds_alternative<HandedOver>(claimed)) return 0;
    if (std::holds_alternative<ClaimFailed>(claimed)) return 1;
    // `instance` and `launch` refer into `claimed` and `action`, so both variants have to outlive
    // run_ui.
    BecameInstance& instance = std::get<BecameInstance>(claimed);
    if (apply_pending_update(platform.installer, args)) return 0;
    // Only the receiver moves to the UI. The rest of `instance` stays here, so run_ui has to block
    // until the UI has quit; otherwise the socket would be released under a running window.
    platform.run_ui(UiLaunch{std::move(launch.documents), std::move(launch.review), std::move(instance.receiver),
                             &platform.integration});
    release_instance_socket(instance);
    return 0;
}

}  // namespace vantorel
