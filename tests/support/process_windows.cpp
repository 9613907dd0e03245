/*
 * Runs child programs through CreateProcessW, with the standard streams passed as inheritable
 * handles. Both run_process and started_process go through start, which builds one quoted command
 * line out of the UTF-8 arguments. run_process waits and reads the output back from two temporary
 * files. started_process keeps the process handles open until its destructor, so that wait and
 * kill can use them at any time before, and it remembers the exit code after the first wait.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/utf.h"
#include "tests/support/process.h"

namespace {

// One argument as the C runtime's parser reads it back: quoted, with backslashes
// doubled where they come before a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        text.append(backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

std::wstring wide(const std::string& text) {
    return core::utf16_copy(text.c_str()).data();
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    // The TRUE marks the handle as inheritable, without which the child could not use it. Sharing
    // for reading and writing lets a test open the output file while the child still holds it.
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_text(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts program with its arguments, standard input empty and both output streams on
// the given handles. A program that never started did nothing, so a second try repeats
// no work. False, with the system's error in *error, when it did not start.
bool start(const std::string& program, const std::vector<std::string>& arguments, HANDLE out, HANDLE err,
           PROCESS_INFORMATION* process, DWORD* error) {
    HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    // The program's path leads the command line because the child takes its first argument from
    // there.
    std::wstring command = quoted(wide(program));
    for (const std::string& argument : arguments) command += L" " + quoted(wide(argument));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = err;
    bool started = false;
    for (int attempt = 0; attempt < 2 && !started; attempt++) {
        // CreateProcessW may write to the command line, hence the modifiable buffer. The TRUE lets
        // the child inherit the three stream handles.
        started = CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW, nullptr, nullptr, &startup, process) != 0;
        // Fetched straight away, before another system call can replace the error. It matters only
        // when start returns false, since a failed first try leaves its error here even if the
        // second succeeds.
        if (!started) *error = GetLastError();
    }
    CloseHandle(input);
    return started;
}

}  // namespace

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory) {
    process_result result;
    std::wstring out_path = wide(directory + "\\stdout.txt"), err_path = wide(directory + "\\stderr.txt");
    HANDLE out = inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process = {};
    DWORD start_error = 0;
    bool started = start(program, arguments, out, err, &process, &start_error);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        // The code is unsigned and large ones turn negative: 0xC0000005 is reported as
        // -1073741819.
        if (GetExitCodeProcess(process.hProcess, &code)) result.exit_code = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed before the files are deleted below: these handles do not share delete access, so
    // DeleteFileW would fail while they are open.
    CloseHandle(out);
    CloseHandle(err);
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    // The test's failure message then says why the program did not run.
    if (!started)
        result.err += "run_process: CreateProcessW failed, error " + std::to_string(start_error) + "\n";
    DeleteFileW(out_path.c_str());
    DeleteFileW(err_path.c_str());
    return result;
}

// code holds the child's result once ended is true.
struct started_process::state {
    PROCESS_INFORMATION process = {};
    bool started = false;
    bool ended = false;
    DWORD code = 0;
};

started_process::started_process(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& out_path)
    : running(new state) {
    HANDLE out = inheritable(wide(out_path), GENERIC_WRITE, CREATE_ALWAYS);
    DWORD error = 0;
    // One handle serves both output streams, so they share a file position and their text follows
    // in the order written.
    running->started = start(program, arguments, out, out, &running->process, &error);
    // The child has inherited its own copy, so closing this one does not cut off its output.
    CloseHandle(out);
}

started_process::~started_process() {
    // The kill comes first because it needs the process handle that is closed next.
    if (running->started && !running->ended) kill();
    if (running->started) {
        CloseHandle(running->process.hThread);
        CloseHandle(running->process.hProcess);
    }
}

bool started_process::started() const {
    return running->started;
}

long started_process::id() const {
    return static_cast<long>(running->process.dwProcessId);
}

// The exit code that TerminateProcess gives, which no program here exits with.
constexpr UINT killed_code = 0xDEAD;

bool started_process::kill() {
    if (!running->started) return false;
    // Terminating a process that has already ended fails and leaves its exit code alone, so the
    // comparison below then gives false.
    if (!running->ended) TerminateProcess(running->process.hProcess, killed_code);
    // TerminateProcess returns before the process is gone; the wait makes sure of its end and
    // fetches the code.
    wait();
    return running->code == killed_code;
}

int started_process::wait() {
    if (!running->started) return -1;
    // Later calls skip the wait and return the stored code.
    if (!running->ended) {
        WaitForSingleObject(running->process.hProcess, INFINITE);
        GetExitCodeProcess(running->process.hProcess, &running->code);
        running->ended = true;
    }
    return static_cast<int>(running->code);
}
