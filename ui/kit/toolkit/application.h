#pragma once
// The UI application: the toolkit's application object, its style and the
// application context, torn down in the right order.

#include <functional>
#include <memory>

class QApplication;

namespace vantorel::kit {

class AppContext;

class Application {
public:
    // Starts the windowing platform; the toolkit ends the process when it
    // cannot. `argc` and `argv` must outlive the application.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    AppContext& context() { return *context_; }

    // Runs `start` and then the event loop until the application quits;
    // gives the loop's exit code.
    int run(const std::function<void(AppContext&)>& start);

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<AppContext> context_;
};

// Ends the event loop at its next turn.
void quit_application();

}  // namespace vantorel::kit
