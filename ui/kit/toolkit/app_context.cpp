/*
 * Holds the non-template side of the application context: ending the process on a fault, naming
 * types, redrawing windows and creating the executor when it is first asked for.
 */
#include "ui/kit/toolkit/app_context.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QWidget>

#include "ui/kit/toolkit/executor.h"

namespace vantorel::kit {

[[noreturn]] void fatal(std::string_view message) {
    // The view need not end in a null character, so its length is passed.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

std::string type_name(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : type.name();
    // The demangled name was allocated with malloc; freeing null is allowed.
    std::free(readable);
    return out;
}

AppContext::AppContext() : assets_(std::make_shared<LibraryAssets>()) {}

AppContext::~AppContext() {
    // Jobs report to the application: they end before the globals they may
    // have been handed go.
    executor_.reset();
}

void AppContext::refresh_windows() {
    // Without a QApplication there are no windows to ask.
    if (!qApp) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->update();
}

Executor& AppContext::executor() {
    if (!executor_) executor_ = std::make_unique<Executor>();
    return *executor_;
}

}  // namespace vantorel::kit
