// page_words: prints, as one JSON object, the words that make_page.py writes into the
// page when it makes it: every key of the catalogue in the page's voice, the endings of
// the archive kinds (for the drop hint). The page shows them before its module runs, and
// where it cannot run at all.
//
//   {"archive_kinds": [".zip", ...], "texts": {"key": "text", ...}}

#include <cstdio>
#include <cstring>

#include "archive/archive.h"
#include "job/messages.h"

namespace {

// A UTF-8 text as a JSON string; bytes from 0x80 on go as they are.
void printJsonText(const char* text) {
    putchar('"');
    for (const char* at = text; *at; at++) {
        unsigned char c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\') {
            printf("\\%c", c);
        } else if (c < 0x20) {
            printf("\\u%04x", c);
        } else {
            putchar(c);
        }
    }
    putchar('"');
}

}  // namespace

int main() {
    uint32_t kindCount = 0, count = 0;
    const core::archive_kind* kinds = core::archive_kinds(&kindCount);
    const CatalogueText* texts = catalogue(&count);
    printf("{\"archive_kinds\": [");
    for (uint32_t i = 0; i < kindCount; i++) {
        if (i) printf(", ");
        printJsonText(kinds[i].ending);
    }
    printf("],\n \"texts\": {");
    bool first = true;
    for (uint32_t i = 0; i < count; i++) {
        // A key in several voices is said once, as the page says it.
        bool seen = false;
        for (uint32_t j = 0; j < i && !seen; j++) seen = strcmp(texts[j].key, texts[i].key) == 0;
        if (seen) continue;
        printf("%s\n  ", first ? "" : ",");
        first = false;
        printJsonText(texts[i].key);
        printf(": ");
        printJsonText(catalogueText(texts[i].key, Voice::page));
    }
    printf("\n }\n}\n");
    return ferror(stdout) ? 1 : 0;
}
