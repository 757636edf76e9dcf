#include "ui/window/compare_job/later_pages.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

namespace {

// Runs the work on a thread of its own at the lowest priority (the helper
// threads the layout starts inherit it); a priority that cannot be set
// leaves it as it is.
template <typename Work>
void run_at_lowest_priority(Work&& work) {
    std::thread thread([&work] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        work();
    });
    thread.join();
}

}  // namespace

std::optional<LaidOutPages> lay_out_remaining_pages(const DisplayDocument& preview,
                                                    std::vector<PlacedComment> word_comments) {
    if (!preview.own_pages_partial) return std::nullopt;
    std::optional<LaidOutPages> laid;
    run_at_lowest_priority([&] {
        auto whole = std::make_shared<DisplayDocument>(preview);
        std::optional<ComparisonView> laid_out = lay_out_report_pages_keeping_view(*whole, 0);
        // A report face that cannot be read leaves the pages partial.
        if (whole->own_pages_partial) return;
        FullView full = build_full_view(*whole, std::move(word_comments), std::move(laid_out));
        laid = LaidOutPages{std::move(whole), std::move(full)};
    });
    return laid;
}

}  // namespace vantorel
