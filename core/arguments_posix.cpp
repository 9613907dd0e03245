#include "core/arguments.h"

namespace core {

// The arguments are UTF-8 as main receives them.
arguments::arguments(int argc, char** argv) : size(argc), list(new const char*[argc + 1]) {
    for (int i = 0; i < argc; i++) list[i] = argv[i];
    list[argc] = nullptr;
}

arguments::~arguments() = default;

}  // namespace core
