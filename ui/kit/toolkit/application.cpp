#include "ui/kit/toolkit/application.h"

#include <QApplication>
#include <QStyleFactory>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/window.h"

namespace vantorel::kit {

Application::Application(int& argc, char** argv) {
    app_ = std::make_unique<QApplication>(argc, argv);
    // One style on every platform, so that the theme's palette and style
    // sheet look the same everywhere.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Windows quit the application through the start routine's observer.
    QApplication::setQuitOnLastWindowClosed(false);
    context_ = std::make_unique<AppContext>();
}

Application::~Application() {
    // Windows still open when the loop ended, then the context, whose jobs
    // and globals may still talk to the toolkit.
    for (Window* window : open_windows()) delete window;
    context_.reset();
    app_.reset();
}

int Application::run(const std::function<void(AppContext&)>& start) {
    start(*context_);
    return QApplication::exec();
}

void quit_application() { QCoreApplication::quit(); }

}  // namespace vantorel::kit
