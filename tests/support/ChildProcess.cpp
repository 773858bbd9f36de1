/*
 * Starts a program with pipes on its three standard streams and runs the exchange from a single
 * thread. Writes go out in Send, while Pump does the polling and reading, adding what arrives to
 * out_ and err_. Receive cuts lines from out_, and Wait hands over what remains. A descriptor of
 * -1 marks a closed stream, which the loops use to decide when to stop.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testprocess {

ChildProcess::ChildProcess(std::string program, std::vector<std::string> args, int timeoutMs)
    : timeoutMs_(timeoutMs) {
    // The setting covers the whole test process and, since ignored signals stay ignored across
    // exec, the child too.
    signal(SIGPIPE, SIG_IGN);  // a child that has exited must fail a write, not the test
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        for (int fd : in) close(fd);
        return;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return;
    }
    // Built before the fork: the child may only call what is safe after it.
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // dup2 leaves close-on-exec off on the copies, so 0, 1 and 2 survive execv while the
        // original pipe ends vanish. A child still holding in[1] would never read end of file.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. The fork did succeed, so Started() is true and the failure
        // shows as code 127 from Wait.
        _exit(127);
    }
    // While the parent held out[1] or err[1], its reads could not reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid_ < 0) {
        for (int fd : {in[1], out[0], err[0]}) close(fd);
        return;
    }
    toChild_ = in[1];
    fromChild_ = out[0];
    errFromChild_ = err[0];
    for (int fd : {toChild_, fromChild_, errFromChild_})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    // After reaping, the system may give the same pid to another process, so it must not be
    // signalled.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {toChild_, fromChild_, errFromChild_})
        if (fd >= 0) close(fd);
}

ChildProcess::Clock::time_point ChildProcess::Deadline() const {
    return Clock::now() + std::chrono::milliseconds(timeoutMs_);
}

bool ChildProcess::Send(std::string_view text) {
    const auto deadline = Deadline();
    while (!text.empty()) {
        if (toChild_ < 0) return false;
        const ssize_t n = write(toChild_, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // A full pipe leads here. If 60000 of 100000 bytes went out, the other 40000 wait while
        // Pump empties the child's output.
        if (!Pump(deadline, true)) return false;
    }
    return true;
}

std::optional<std::string> ChildProcess::Receive() {
    const auto deadline = Deadline();
    while (true) {
        // Searching before pumping returns lines already buffered, even after the output has
        // ended.
        const std::size_t lf = out_.find('\n');
        if (lf != std::string::npos) {
            std::string line = out_.substr(0, lf);
            out_.erase(0, lf + 1);
            return line;
        }
        if (fromChild_ < 0 || !Pump(deadline, false)) return std::nullopt;
    }
}

std::optional<std::string> ChildProcess::Ask(std::string_view line) {
    // Send and Receive each set their own deadline, so with 20000 ms one Ask can take nearly 40
    // seconds.
    if (!Send(std::string(line) + "\n")) return std::nullopt;
    return Receive();
}

void ChildProcess::CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
}

ChildProcess::Exit ChildProcess::Wait() {
    CloseInput();
    Exit e;
    if (pid_ <= 0) return e;
    const auto deadline = Deadline();
    // Output is drained before reaping because a child blocked on a full pipe cannot exit.
    while ((fromChild_ >= 0 || errFromChild_ >= 0) && Pump(deadline, false)) {
    }
    e.rest = out_;
    e.errors = err_;
    out_.clear();
    err_.clear();
    int status = 0;
    while (!reaped_ && Clock::now() < deadline) {
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            e.finished = fromChild_ < 0;
            if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
            return e;
        }
        usleep(1000);
    }
    return e;
}

bool ChildProcess::Pump(Clock::time_point deadline, bool writing) {
    pollfd fds[3];
    int count = 0;
    if (fromChild_ >= 0) fds[count++] = {fromChild_, POLLIN, 0};
    if (errFromChild_ >= 0) fds[count++] = {errFromChild_, POLLIN, 0};
    if (writing && toChild_ >= 0) fds[count++] = {toChild_, POLLOUT, 0};
    if (count == 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without limit.
    if (left <= 0) return false;
    if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left)) <= 0) return false;
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0 || fds[i].fd == toChild_) continue;
        const bool isOut = fds[i].fd == fromChild_;
        char chunk[65536];
        const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0) {
            (isOut ? out_ : err_).append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            close(fds[i].fd);
            (isOut ? fromChild_ : errFromChild_) = -1;
        }
    }
    // Tested after the reads, so the last output of a child that closed its input is kept.
    if (writing && toChild_ >= 0)
        for (int i = 0; i < count; ++i)
            if (fds[i].fd == toChild_ && (fds[i].revents & (POLLERR | POLLHUP)) != 0) return false;
    return true;
}

}  // namespace testprocess
