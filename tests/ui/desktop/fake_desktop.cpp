// The desktop program's main routine on fake facilities, for the process
// tests: an installer framework that reports the lifecycle event named by an
// argument "--fake-installer-{event}" (and the version after it), an
// integration whose answers come from environment variables, and a UI that
// prints what it was launched with and then every request it receives, one
// line each, until it has received VANTOREL_FAKE_REQUESTS of them.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/desktop/startup/desktop_main.h"

namespace {

using namespace vantorel;

// The fallback stands in for an unset variable only; one set to an empty value comes back empty.
std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Output to a pipe is buffered in blocks, so without the flush a test that waits for a line might
// not see it until the process ends.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class FakeInstaller final : public InstallerFramework {
public:
    std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>& args) const override {
        // Looks at the first argument alone, so the same flag further back is ignored.
        // --fake-installer-updated followed by 1.2.0 gives Updated with version 1.2.0; without a
        // second argument the version is empty.
        if (args.empty()) return std::nullopt;
        const std::pair<const char*, LifecycleEvent> events[] = {
            {"--fake-installer-installed", LifecycleEvent::Installed},
            {"--fake-installer-updated", LifecycleEvent::Updated},
            {"--fake-installer-before-update", LifecycleEvent::BeforeUpdate},
            {"--fake-installer-before-uninstall", LifecycleEvent::BeforeUninstall},
        };
        for (const auto& [name, event] : events)
            if (args.front() == name) return LifecycleStart{event, args.size() > 1 ? args[1] : ""};
        return std::nullopt;
    }
    std::unique_ptr<UpdateManager> build_update_manager() const override {
        // There is no manager at all unless a version is pending, so waiting_update has a version
        // to give whenever it can be asked.
        if (env("VANTOREL_FAKE_PENDING").empty()) return nullptr;
        return std::make_unique<FakeManager>();
    }

private:
    class FakeManager final : public UpdateManager {
    public:
        std::optional<std::string> waiting_update() override { return env("VANTOREL_FAKE_PENDING"); }
        Result<std::optional<AvailableUpdate>> check() override { return std::nullopt; }
        Status download(const AvailableUpdate&) override { return {}; }
        Status apply_and_restart(const std::string& version, const std::vector<std::string>& args) override {
            std::string line = "installer: restart to " + version;
            for (const std::string& arg : args) line += " " + arg;
            // Printed before the failure is decided, so a test sees the attempt and its arguments
            // either way. On success the process is not replaced: control returns to the caller.
            say(line);
            if (env("VANTOREL_FAKE_RESTART") == "error") return fail("the update cannot be applied");
            return {};
        }
    };
};

class FakeIntegration final : public DesktopIntegration {
public:
    Result<RegistrationOutcome> register_integration() override {
        say("integration: register");
        const std::string answer = env("VANTOREL_FAKE_REGISTER", "classic");
        if (answer == "added") return RegistrationOutcome{RegistrationOutcome::Kind::TopEntryAdded, ""};
        if (answer == "classic") return RegistrationOutcome{RegistrationOutcome::Kind::ClassicMenuOnly, ""};
        // The reason starts after the seven characters of "failed:", so "failed:no key" carries
        // "no key".
        if (answer.starts_with("failed:"))
            return RegistrationOutcome{RegistrationOutcome::Kind::TopEntryFailed, answer.substr(7)};
        // Any other answer is an error whose text follows the first colon. Without a colon find
        // gives npos, and npos + 1 wraps to 0, so the whole answer is the text.
        return fail(Error(answer.substr(answer.find(':') + 1)).context("cannot write the registry"));
    }
    Status unregister_integration() override {
        say("integration: unregister");
        const std::string answer = env("VANTOREL_FAKE_UNREGISTER", "ok");
        if (answer == "ok") return {};
        return fail(Error(answer.substr(answer.find(':') + 1)).context("cannot delete the registry key"));
    }
    std::optional<RegisteredCommand> registered_menu_command() override {
        say("integration: registered");
        const std::string answer = env("VANTOREL_FAKE_REGISTERED", "none");
        if (answer == "none") return std::nullopt;
        // "this" sets the flag; another value, such as "other", gives the same path with the flag
        // off.
        return RegisteredCommand{"/opt/vantorel-ui", answer == "this"};
    }
    void release_shell_extension() override { say("integration: release"); }
};

void fake_ui(UiLaunch launch) {
    say("ui: " + std::to_string(launch.documents.size()) + " documents");
    for (const auto& document : launch.documents) say("document: " + document.string());
    if (launch.review) say("review: " + launch.review->string());
    // atoi gives 0 for text that is not a number, and the loop below then does not run.
    const int wanted = std::atoi(env("VANTOREL_FAKE_REQUESTS", "0").c_str());
    // Printed before the first blocking wait, so a test that reads this line knows the launch
    // lines above are complete.
    say("ready");
    for (int i = 0; i < wanted; ++i) {
        std::optional<InstanceRequest> request = launch.requests.receive_blocking();
        // An empty result ends the loop early, before the wanted number has come.
        if (!request) break;
        if (request->kind == InstanceRequest::Kind::Activate) {
            say("request: ACTIVATE");
            // Has no paths to print but still counts as one of the wanted requests.
            continue;
        }
        say(std::string(request->kind == InstanceRequest::Kind::Review ? "request: REVIEW " : "request: ADD ") +
            std::to_string(request->paths.size()));
        for (const auto& path : request->paths) say("path: " + path.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program name. With argc 0 there is none, and starting at argv + 1 would put the
    // start of the range past its end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    FakeInstaller installer;
    FakeIntegration integration;
    DesktopPlatform platform{installer, integration, fake_ui};
    return desktop_main(args, platform);
}
