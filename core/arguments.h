#pragma once

#include <memory>

namespace core {

// The program's command-line arguments as UTF-8 texts, argument 0 first, whatever the
// platform hands to main. Windows gives main its arguments in the ANSI code page, which
// cannot hold every path, so there they are read again from the command line as UTF-16.
class arguments {
public:
    // argc and argv are what main received; they are used as they stand where they are
    // UTF-8 already, or when the command line cannot be read again. Not owned.
    arguments(int argc, char** argv);
    ~arguments();
    arguments(const arguments&) = delete;
    arguments& operator=(const arguments&) = delete;

    int count() const { return size; }
    // count() texts, then a null pointer; valid while this object lives.
    const char* const* texts() const { return list.get(); }

private:
    int size = 0;
    std::unique_ptr<const char*[]> list;
    std::unique_ptr<std::unique_ptr<char[]>[]> owned;  // the converted texts, when converted
};

}  // namespace core
