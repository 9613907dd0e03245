#include "app/text_fit.h"

#include "core/string.h"

uint32_t widest_word(const char* text, text_width width, void* context) {
    uint32_t widest = 0;
    for (const char* at = text; *at;) {
        if (*at == ' ' || *at == '\n') {
            at++;
            continue;
        }
        uint32_t length = 0;
        while (at[length] && at[length] != ' ' && at[length] != '\n') length++;
        uint32_t measured = width(core::substring(at, 0, length).data(), context);
        if (measured > widest) widest = measured;
        at += length;
    }
    return widest;
}
