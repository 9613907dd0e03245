/*
 * Runs child programs through posix_spawn, with their standard streams redirected by file actions.
 * run_process blocks until the child ends and then collects its output from two temporary files.
 * started_process keeps the child's id and wait status in its state, and wait, kill and the
 * destructor share that state so that a child is reaped once. Output goes to files, not pipes, so
 * a child that writes a lot cannot stall on a full pipe.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "tests/support/process.h"

extern char** environ;

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory) {
    // The output files have fixed names, so two runs at the same time need different directories.
    process_result result;
    std::string out_path = directory + "/stdout.txt", err_path = directory + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv;
    // By convention the first argument is the program itself. The pointers refer to the callers'
    // strings, which outlive the spawn call, and the list must end in a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child;
    int status = 0;
    // The order matters: child is set only by a successful spawn, and status means something only
    // after waitpid. If any step fails, or a signal ended the child, exit_code stays -1.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

// status holds the child's result once ended is true.
struct started_process::state {
    pid_t child = -1;
    int status = 0;
    bool ended = false;
};

started_process::started_process(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& out_path)
    : running(new state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so descriptor 1 is already the file here.
    // Duplicating it gives both streams one file offset, and neither overwrites the other's text.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&running->child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        running->child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

started_process::~started_process() {
    // Goes through kill so that the child is also reaped and leaves no zombie behind.
    if (started() && !running->ended) kill();
}

bool started_process::started() const {
    return running->child > 0;
}

long started_process::id() const {
    return running->child;
}

bool started_process::kill() {
    if (!started()) return false;
    // After the child has been reaped its id may belong to another process, so no signal is sent
    // then. The global kill is named explicitly because the member function hides it.
    if (!running->ended) ::kill(running->child, SIGKILL);
    wait();
    // The wait status decides: a child that exited just before the signal still reports its own
    // exit, and the result is false.
    return WIFSIGNALED(running->status) && WTERMSIG(running->status) == SIGKILL;
}

int started_process::wait() {
    if (!started()) return -1;
    if (!running->ended) {
        // A signal arriving in the test program can interrupt the wait, which is then taken up
        // again.
        while (waitpid(running->child, &running->status, 0) < 0 && errno == EINTR) {
        }
        running->ended = true;
    }
    return WIFEXITED(running->status) ? WEXITSTATUS(running->status) : -1;
}
