// Project edits killed half-way, for the kill test (kill_edits.py).
//
//   project_edit_helper init PROJECT DOCUMENTS   writes a project with that many documents
//   project_edit_helper serve PROJECT            reads commands from standard input:
//     edit PARTY MICROSECONDS   a child process sets our party to PARTY and is
//                               killed with SIGKILL that long after it started
//                               (0: let it finish); the project is then loaded
//                               and "killed|finished OURPARTY MICROSECONDS" printed,
//                               or "unloadable MESSAGE"
//
// The children are forks of one process, so that the start-up of a
// sanitizer build is paid once and not for each of the edits.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "records/project/edits.h"
#include "records/project/project.h"

namespace {

using namespace vantorel;

int init(const char* path, int documents) {
    Project project;
    project.path = path;
    project.name = "Kill test";
    project.our_party = "state-0";
    for (int d = 0; d < documents; ++d) {
        Document document;
        document.name = "Document " + std::to_string(d);
        document.folder = document.name;
        for (int v = 0; v < 3; ++v)
            document.versions.push_back(Version{"Version " + std::to_string(v) + ".docx", "Version", "Other side",
                                                "2024-03-01", "a note that makes the file longer",
                                                "2024-03-01T12:00:00Z", "cbf29ce484222325"});
        project.documents.push_back(std::move(document));
    }
    if (Status stored = store_project(project); !stored) {
        std::fprintf(stderr, "%s\n", stored.error().to_string().c_str());
        return 1;
    }
    return 0;
}

// The whole edit in a child of its own. The edit re-reads the file itself,
// so the caller's copy needs only its path.
[[noreturn]] void edit_in_child(const std::string& path, const std::string& party) {
    Project project;
    project.path = path;
    ::_exit(commit_our_party(project, party) ? 0 : 3);
}

int serve(const std::string& path) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream command(line);
        std::string verb, party;
        long long delay_us = 0;
        if (!(command >> verb >> party >> delay_us) || verb != "edit") return 2;
        std::fflush(stdout);
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) edit_in_child(path, party);
        // Waits for the child, killing it once the delay is over; a child
        // that ends sooner is not waited for any longer.
        int status = 0;
        const auto deadline = started + std::chrono::microseconds(delay_us);
        bool ended = false;
        while (delay_us > 0 && !ended) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (ended) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(child, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        while (!ended && ::waitpid(child, &status, 0) != child) {
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            std::printf("failed %d\n", status);
        } else if (auto project = load_project(path)) {
            std::printf("%s %s %lld\n", killed ? "killed" : "finished", project->our_party.c_str(),
                        static_cast<long long>(took));
        } else {
            std::printf("unloadable %s\n", project.error().to_string().c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "init") return init(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "serve") return serve(argv[2]);
    return 2;
}
