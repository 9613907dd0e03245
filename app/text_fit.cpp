#include "app/text_fit.h"

#include <cstring>

#include "core/utf.h"
#include "core/vector.h"

namespace {
const char ellipsis[] = "\xE2\x80\xA6";
}  // namespace

core::string fit_line(const char* line, text_fits fits, void* context) {
    if (fits(line, context)) return core::string(line);
    // Where each character starts, and the end.
    uint32_t length = static_cast<uint32_t>(strlen(line));
    core::vector<uint32_t> starts;
    for (uint32_t at = 0; at < length;) {
        starts[starts.size()] = at;
        uint32_t code;
        at += core::utf8_decode(line + at, length - at, &code);
    }
    uint32_t characters = starts.size();
    starts[characters] = length;
    // One character fewer at each step: the first form that fits is the longest.
    for (uint32_t kept = characters; kept-- > 0;) {
        uint32_t head = kept - kept / 2, tail = kept / 2;
        core::string shortened(line);
        shortened[starts[head]] = 0;
        shortened.append(ellipsis);
        shortened.append(line + starts[characters - tail]);
        if (fits(shortened.data(), context)) return shortened;
    }
    return core::string(ellipsis);
}
