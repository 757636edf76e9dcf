#pragma once
// Runs a program as a process of its own, with extra environment variables,
// in a given folder, and collects its exit status and output. A process that
// has not ended when the limit runs out is killed and reported as such, so a
// hang fails the test instead of stopping the suite.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vantorel::testing {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when killed or signalled
    bool timed_out = false;
    std::string out;
    std::string err;
};

class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env = {},
            const std::filesystem::path& folder = {}) {
        int out[2], err[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!env.contains(name)) environment.push_back(entry);
        }
        for (const auto& [name, value] : env)
            if (value) environment.push_back(name + "=" + *value);
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::close(fd);
    }

    pid_t pid() const { return pid_; }

    void write_input(const std::string& bytes) { (void)!::write(in_, bytes.data(), bytes.size()); }
    void close_input() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }

    // Reads standard output until it holds `text` or the limit runs out.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (result_.out.find(text) == std::string::npos) {
            if (!pump(deadline)) return result_.out.find(text) != std::string::npos;
        }
        return true;
    }

    const std::string& output() const { return result_.out; }

    // Waits for the end, collecting what is left of the output.
    ProcessResult wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        close_input();
        while (pump(deadline)) {
        }
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                result_.timed_out = true;
                break;
            }
            ::usleep(10000);
        }
        done_ = true;
        result_.status = !result_.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

private:
    // Reads what is ready on the output streams; false once both are closed or
    // the deadline has passed.
    bool pump(std::chrono::steady_clock::time_point deadline) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int open = 0;
        for (pollfd& p : fds) open += p.fd >= 0;
        if (open == 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
        std::string* sinks[2] = {&result_.out, &result_.err};
        int* sources[2] = {&out_, &err_};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(*sources[i]);
                *sources[i] = -1;
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool done_ = false;
    ProcessResult result_;
};

// Runs to the end.
inline ProcessResult run_process(const std::vector<std::string>& argv,
                                 const std::map<std::string, std::optional<std::string>>& env = {},
                                 const std::filesystem::path& folder = {},
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    Process process(argv, env, folder);
    return process.wait(limit);
}

}  // namespace vantorel::testing
