#pragma once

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
