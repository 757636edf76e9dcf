#include "ui/kit/toolkit/executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace vantorel::kit {

Executor::Executor() : pool_(std::make_unique<QThreadPool>()) {}

Executor::~Executor() {
    pool_->clear();
    pool_->waitForDone();
}

void Executor::start(std::function<void()> task) { pool_->start(std::move(task)); }

void Executor::wait_for_jobs() { pool_->waitForDone(); }

void Executor::post_to_ui(std::function<void()> task) {
    // The application object lives on the UI thread for the whole run, so the
    // queued call always lands there.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

}  // namespace vantorel::kit
