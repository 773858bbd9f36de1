#pragma once
// A program run as a child process with its standard input, output and error on pipes, for
// tests that talk to it line by line as a tournament manager talks to a brain.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testprocess {

// Writing and reading interleave: while Send waits for room in the child's input it keeps
// reading the child's output, so a child that answers a long input at length cannot block the
// test, and no second thread is needed. Every wait ends after `timeoutMs`, so a hung child
// fails a test instead of stalling it. Not for use from two threads at once.
class ChildProcess {
  public:
    static constexpr int kTimeoutMs = 20000;

    // Starts `program` with `args`; Started() tells whether it could be.
    ChildProcess(std::string program, std::vector<std::string> args, int timeoutMs = kTimeoutMs);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills and reaps a child that is still running.
    ~ChildProcess();

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Writes all of `text`; false when the child stopped reading or the time ran out.
    bool Send(std::string_view text);

    // The next output line without its LF; nullopt when none comes in time or the output ended.
    std::optional<std::string> Receive();

    // Sends `line` and an LF, then receives the answer.
    std::optional<std::string> Ask(std::string_view line);

    // Closes the child's input: it reads end of file.
    void CloseInput();

    struct Exit {
        bool finished = false;  // the child closed its output and exited in time
        int code = -1;          // exit code, or -1 when it ended by a signal or did not end
        int signal = 0;
        std::string rest, errors;  // what it wrote after the last line received, and to stderr
    };

    // Closes the input, reads everything until the child exits, and reaps it.
    Exit Wait();

  private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point Deadline() const;
    // Waits for output (and for room in the input when `writing`) and reads what has come;
    // false at the deadline, or when there is nothing left to wait for.
    bool Pump(Clock::time_point deadline, bool writing);

    int timeoutMs_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int toChild_ = -1, fromChild_ = -1, errFromChild_ = -1;
    std::string out_, err_;
};

}  // namespace testprocess
