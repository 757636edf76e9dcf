// The `vantorel` command-line program.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "front_ends/runners/console.h"
#include "front_ends/runners/dispatch.h"
#include "support/base/heap.h"

int main(int argc, char** argv) {
    vantorel::prepare_process_heap();
    // A closed pipe on standard output must end the run with an error
    // status, not kill it by a signal: writes then fail with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    vantorel::Console console{stdout, stderr};
    return vantorel::run_vantorel(args, console);
}
