#pragma once

#include <memory>
#include <string>
#include <vector>

// What a finished program left behind.
struct process_result {
    int exit_code = -1;  // -1 when the program did not start or did not end normally
    std::string out;     // everything written to standard output, line ends as written
    std::string err;     // everything written to standard error
};

// Runs program (a UTF-8 path) with the UTF-8 arguments, standard input empty, and
// waits for it to end. Its two output streams go through files in directory.
process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory);

// A program left running, to be waited for or killed at a moment the test chooses.
// Standard input is empty; standard output and standard error go to the file out_path
// (UTF-8), which the test may read while the program runs. Killed when the object goes.
class started_process {
public:
    started_process(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& out_path);
    ~started_process();
    started_process(const started_process&) = delete;
    started_process& operator=(const started_process&) = delete;

    bool started() const;
    // The system's id of the process.
    long id() const;
    // Ends it at once, as a power cut or the task manager would (SIGKILL,
    // TerminateProcess), and waits for its end; true when the kill ended it, false when
    // it had ended first.
    bool kill();
    // Waits for its end: its exit code, or -1 when it did not end normally.
    int wait();

private:
    struct state;
    std::unique_ptr<state> running;
};
