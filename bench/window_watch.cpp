// The watcher bench_window_launch loads beside the window: it reports when
// the window has drawn the applied comparison, at the end of the first frame
// painted after it was applied, and closes the window. A frame forced at
// once would be a second one, not part of the launch. Asked for the first
// frame, it reports the end of the window's first frame instead: what no
// launch can draw its comparison before.
#include <QEvent>
#include <QTimer>

#include <cstdio>

#include "ui/app/assembly/root_widget.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "window_watch.h"

using namespace vantorel;

namespace {

bool applied(const WindowState& state) {
    return state.comparison.kind == ComparisonState::Kind::Done ||
           state.comparison.kind == ComparisonState::Kind::Failed;
}

class AppliedFrame final : public QObject {
public:
    AppliedFrame(kit::Window& window, const WindowWatch& watch) : QObject(&window), window_(window), watch_(watch) {
        window.installEventFilter(this);
        // Should no frame follow the result, one is forced a moment later.
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] {
            if (done_ || !view() || !applied(view()->state())) return;
            if (++polls_after_applied_ < 50) return;
            done_ = true;
            window_.repaint();
            report();
        });
        poll->start(1);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && watched == &window_ && event->type() == QEvent::UpdateRequest &&
            (watch_.first_frame || (view() && applied(view()->state())))) {
            done_ = true;
            // Posted now, it runs once this frame is painted and flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    RootWidget* view() const { return dynamic_cast<RootWidget*>(window_.root()->view()); }

    void report() {
        if (view() && view()->state().comparison.kind == ComparisonState::Kind::Failed) {
            std::fprintf(stderr, "%s\n", view()->state().comparison.message.c_str());
            *watch_.status = 1;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - watch_.start).count();
        std::printf("%s %.3f\n", watch_.first_frame ? "frame" : "applied", ms);
        std::fflush(stdout);
        window_.close();
    }

    kit::Window& window_;
    WindowWatch watch_;
    bool done_ = false;
    int polls_after_applied_ = 0;
};

}  // namespace

extern "C" void watch_window(kit::Window& window, const WindowWatch& watch) { new AppliedFrame(window, watch); }
