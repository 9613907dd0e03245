/*
 * Keeps a zero-terminated text in a heap block of room + 1 bytes and offers the same editing
 * operations on plain buffers. Members that may lengthen the text call reserve first, which may
 * move the block, so they note the offset of an argument that lies inside it beforehand. Members
 * that cannot lengthen it pass the block to the free function of the same name. Replacement builds
 * its result in a separate block and assigns it at the end. Lengths are 32-bit, and a text too
 * long for that or a failed allocation of a block ends the program through abort.
 */
#include "core/string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file.h"
#include "core/number.h"

namespace core {

namespace {

// Counts characters; new_block adds the byte for the terminator.
constexpr uint32_t default_capacity = 64;

// Texts are counted in 32 bits; a longer one cannot be held, like one that does not fit
// in memory.
uint32_t measure(const char* text) {
    size_t length = strlen(text);
    // UINT32_MAX itself is refused too, so that length + 1 still fits 32 bits.
    if (length >= UINT32_MAX) abort();
    return static_cast<uint32_t>(length);
}

char* new_block(uint32_t capacity) {
    // The zeroed block is already a valid empty text, and callers may copy characters into it
    // without writing a terminator.
    void* block = calloc(size_t(capacity) + 1, 1);
    if (!block) abort();
    return static_cast<char*>(block);
}

bool is_quote(char c) {
    return c == '"' || c == '\'';
}

// The position of the partner of a quote character at i, or 0 when the byte at i is no
// quote or has no later partner before n (a partner is never at 0).
uint32_t quote_partner(const char* text, uint32_t i, uint32_t n) {
    // i must be below n, or the count n - i - 1 would wrap. A quote in the last position searches
    // zero bytes and finds nothing.
    if (!is_quote(text[i])) return 0;
    const void* partner = memchr(text + i + 1, text[i], n - i - 1);
    return partner ? static_cast<uint32_t>(static_cast<const char*>(partner) - text) : 0;
}

bool same_nocase(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        if (to_lower_char(a[i]) != to_lower_char(b[i])) return false;
    }
    return true;
}

// Cuts text at each separator found from left to right; the rest after the last cut becomes the
// final piece. A positive limit is the number of cuts: "a,b,c" with limit 1 gives "a" and "b,c",
// while zero or less means no limit. An empty separator gives the whole text as one piece, and a
// trailing separator gives an empty last piece.
void split_text(vector<string>& list, const char* separator, const char* text, int32_t limit, bool quoted) {
    list.reset();
    uint32_t k = measure(separator);
    uint32_t n = measure(text);
    uint32_t p = 0, i = 0, c = 0;
    while (k > 0 && uint64_t(i) + k <= n) {
        if (quoted) {
            // A quoted stretch is passed over whole, both quotes included: "'a,b',c" has its
            // quotes at 0 and 4, resumes at 5 and splits into "'a,b'" and "c". A quote without a
            // partner counts as an ordinary character.
            uint32_t j = quote_partner(text, i, n);
            if (j) {
                i = j + 1;
                continue;
            }
        }
        if (memcmp(text + i, separator, k) != 0) {
            i++;
            continue;
        }
        // The piece gets room for its length plus one, as a limited copy of that size does.
        string& piece = list[c++];
        uint32_t length = i - p;
        piece.reserve(length + 1);
        memcpy(piece.writable(), text + p, length);
        piece.writable()[length] = 0;
        // p marks where the next piece starts, and i, the scanning position, joins it there, so
        // separators never overlap.
        p = i + k;
        if (limit > 0 && --limit == 0) break;
        i = p;
    }
    list[c].assign(text + p);
}

}  // namespace

string::string() : block(new_block(default_capacity)), room(default_capacity) {}

string::string(const char* text) : room(measure(text)) {
    // room does not count the terminator, which the zeroed block supplies after the copied
    // characters.
    block = new_block(room);
    memcpy(block, text, room);
}

string::string(const string& source) : string(source.data()) {}

string::string(string&& source) : block(source.block), room(source.room) {
    // The source gets a fresh empty block of the same room, so its members and destructor still
    // have a block to work on. Moving therefore allocates.
    source.block = new_block(room);
}

string::string(int32_t value) : string() {
    *this = value;
}

string::string(double value) : string() {
    *this = value;
}

string& string::operator=(int32_t value) {
    // "-2147483648" is the longest text, 11 characters and a terminator.
    char text[16];
    format_decimal(text, value, sizeof text);
    return assign(text);
}

string& string::operator=(double value) {
    // The extra byte is for the terminator, which longest_real_text leaves out.
    char text[longest_real_text + 1];
    format_real(text, value, sizeof text);
    return assign(text);
}

string& string::append(int32_t value) {
    char text[16];
    format_decimal(text, value, sizeof text);
    return append(text);
}

int64_t string::parse_decimal() const {
    // The qualifier is needed: inside the class the plain name finds the member, not the free
    // function. The same holds for the core:: calls below.
    return core::parse_decimal(block);
}

string::~string() {
    free(block);
}

// A text inside the block is found again through its offset once the block has moved.
uintptr_t string::offset_in_block(const char* text) const {
    // Compared as integers, since ordering pointers into unrelated blocks has no defined result.
    // The byte at room, the last terminator position, still counts as inside.
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t at = reinterpret_cast<uintptr_t>(text);
    return at >= start && at - start <= room ? at - start : outside;
}

uint32_t string::length() const {
    return static_cast<uint32_t>(strlen(block));
}

// Makes the block hold at least n characters and a terminator. It never shrinks the block, and
// when it grows, pointers and references into the old one become invalid.
void string::reserve(uint32_t n) {
    if (room >= n) return;
    // Where size_t has 32 bits, n + 1 can wrap to 0; that is treated as a failed allocation rather
    // than passed to realloc.
    void* grown = size_t(n) + 1 != 0 ? realloc(block, size_t(n) + 1) : nullptr;
    if (!grown) abort();
    block = static_cast<char*>(grown);
    // The new bytes are zeroed, the last one included, so that writes through
    // operator[] never join the text to stale bytes.
    memset(block + room + 1, 0, n - room);
    room = n;
}

// Grows the block to reach index, even for a read, so a reference obtained earlier may no longer
// be valid after this call.
char& string::operator[](uint32_t index) {
    reserve(index);
    return block[index];
}

string& string::assign(const char* text) {
    // A text inside the block is never longer than the block, so it does not move.
    uint32_t n = measure(text);
    reserve(n);
    // memmove, because text may be a later part of this same block.
    memmove(block, text, size_t(n) + 1);
    return *this;
}

// size counts the terminator. The result is the full length of text, so a result of size or more
// tells that it was cut; with size 0 the string keeps its text.
uint32_t string::assign_limited(const char* text, uint32_t size) {
    uintptr_t offset = offset_in_block(text);
    reserve(size);
    return copy_limited(block, offset != outside ? block + offset : text, size);
}

string& string::append(const char* text) {
    // Must come before reserve, which may release the block that text points into.
    uintptr_t offset = offset_in_block(text);
    uint32_t old = length();
    uint32_t added = measure(text);
    if (uint64_t(old) + added >= UINT32_MAX) abort();
    reserve(old + added);
    // Copies by the length measured earlier, because appending a string to itself overwrites the
    // terminator that ended the source. The new terminator is written afterwards for the same
    // reason.
    memmove(block + old, offset != outside ? block + offset : text, added);
    block[old + added] = 0;
    return *this;
}

// size limits the whole result, existing text and terminator included, not just the added part.
uint32_t string::append_limited(const char* text, uint32_t size) {
    uintptr_t offset = offset_in_block(text);
    reserve(size);
    return core::append_limited(block, offset != outside ? block + offset : text, size);
}

bool string::operator==(const char* text) const {
    return strcmp(block, text) == 0;
}
bool string::operator!=(const char* text) const {
    return strcmp(block, text) != 0;
}
// strcmp orders by unsigned byte values, so bytes from 128 up come after ASCII.
bool string::operator<(const char* text) const {
    return strcmp(block, text) < 0;
}
bool string::operator<=(const char* text) const {
    return strcmp(block, text) <= 0;
}
bool string::operator>(const char* text) const {
    return strcmp(block, text) > 0;
}
bool string::operator>=(const char* text) const {
    return strcmp(block, text) >= 0;
}

string& string::to_lower() {
    core::to_lower(block);
    return *this;
}
string& string::to_upper() {
    core::to_upper(block);
    return *this;
}
string& string::translate(const char* from, const char* to) {
    core::translate(block, from, to);
    return *this;
}
string& string::strip_suffix_once(const char* key) {
    core::strip_suffix_once(block, key);
    return *this;
}
string& string::strip_prefix_once(const char* key) {
    core::strip_prefix_once(block, key);
    return *this;
}
string& string::strip_suffix(const char* key) {
    core::strip_suffix(block, key);
    return *this;
}
string& string::strip_prefix(const char* key) {
    core::strip_prefix(block, key);
    return *this;
}
string& string::strip_once(const char* key) {
    core::strip_once(block, key);
    return *this;
}
string& string::strip(const char* key) {
    core::strip(block, key);
    return *this;
}

namespace {

// Walks the text as replace does; emit receives every run of the result in order.
template <typename Emit>
void replace_walk(const char* text, uint32_t n, const char* from, uint32_t a, bool quoted, Emit emit) {
    // Walks left to right and never looks again at a match it has passed, so matches do not
    // overlap. In quoted mode a run goes out from the opening quote up to, but not including, the
    // closing one.
    uint32_t i = 0;
    while (i < n) {
        if (quoted) {
            uint32_t j = quote_partner(text, i, n);
            if (j) {
                emit(text + i, j - i, false);
                // Stops on the closing quote and falls through to the comparison in the same
                // round. That quote can thus begin a match, but is not taken for the opening of
                // another quoted stretch.
                i = j;
            }
        }
        if (uint64_t(i) + a <= n && memcmp(text + i, from, a) == 0) {
            emit(nullptr, 0, true);
            i += a;
        } else {
            emit(text + i, 1, false);
            i++;
        }
    }
}

// Runs the same walk twice, first to count matches and then to build. from and to may point into
// target, because its text stays untouched until the final assign.
void replace_text(string& target, const char* from, const char* to, bool quoted) {
    uint32_t a = measure(from);
    uint32_t n = target.length();
    // An empty key would match everywhere without advancing, so it changes nothing.
    if (a == 0 || n < a) return;
    uint32_t b = measure(to);
    const char* text = target.data();

    uint64_t count = 0;
    replace_walk(text, n, from, a, quoted, [&](const char*, uint32_t, bool match) { count += match; });
    if (count == 0) return;
    // Computed in 64 bits, where it cannot wrap below zero because the matches fit in n. Replacing
    // "." by "::" in "a.b.c" gives 5 - 2 * 1 + 2 * 2 = 7.
    uint64_t result = uint64_t(n) - count * a + count * b;
    if (result >= UINT32_MAX) abort();

    char* built = static_cast<char*>(malloc(size_t(result) + 1));
    if (!built) abort();
    char* out = built;
    replace_walk(text, n, from, a, quoted, [&](const char* run, uint32_t length, bool match) {
        if (match) {
            memcpy(out, to, b);
            out += b;
        } else {
            memcpy(out, run, length);
            out += length;
        }
    });
    *out = 0;
    target.assign(built);
    free(built);
}

}  // namespace

string& string::replace(const char* from, const char* to) {
    replace_text(*this, from, to, false);
    return *this;
}

string& string::replace_quoted(const char* from, const char* to) {
    replace_text(*this, from, to, true);
    return *this;
}

bool string::read_file(const char* path) {
    // Emptied first, so a failed read leaves an empty text. path must therefore not point into
    // this string.
    block[0] = 0;
    uint32_t length = 0;
    uint8_t* content = core::read_whole_file(path, &length);
    if (!content) return false;
    // The text ends at the first zero byte in the file, or at the end of the file when there is
    // none.
    const void* end = memchr(content, 0, length);
    uint32_t text = end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - content) : length;
    reserve(text);
    memcpy(block, content, text);
    block[text] = 0;
    delete[] content;
    return true;
}

// Writes at most size bytes, terminator included, and returns the full source length: "hello" with
// size 4 writes "hel" and returns 5. Size 0 writes nothing. memmove permits overlap, which
// assign_limited relies on.
uint32_t copy_limited(char* target, const char* source, uint32_t size) {
    uint32_t length = measure(source);
    if (size == 0) return length;
    uint32_t n = length < size - 1 ? length : size - 1;
    memmove(target, source, n);
    target[n] = 0;
    return length;
}

uint32_t append_limited(char* target, const char* source, uint32_t size) {
    const void* end = memchr(target, 0, size);
    // Without a terminator in the first size bytes the target counts as full and is left alone.
    uint32_t used = end ? static_cast<uint32_t>(static_cast<const char*>(end) - target) : size;
    uint32_t length = measure(source);
    if (used == size) return size + length;
    // With "abc" in the target, source "defg" and size 6, used is 3 and n is 2: the target becomes
    // "abcde" and 7, the length it would have needed, is returned.
    uint32_t n = length < size - used - 1 ? length : size - used - 1;
    memmove(target + used, source, n);
    target[used + n] = 0;
    return used + length;
}

int compare_nocase(const char* a, const char* b) {
    // Checking a alone is enough: when b ends first the characters differ and the loop stops.
    while (*a && to_lower_char(*a) == to_lower_char(*b)) {
        a++;
        b++;
    }
    // Bytes from 128 up count as negative and sort before ASCII, the reverse of the string
    // comparison operators.
    return static_cast<signed char>(to_lower_char(*a)) - static_cast<signed char>(to_lower_char(*b));
}

char to_lower_char(char c) {
    // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 sequences stay intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

char to_upper_char(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

char* to_lower(char* buffer) {
    if (buffer) {
        for (char* p = buffer; *p; p++) *p = to_lower_char(*p);
    }
    return buffer;
}

char* to_upper(char* buffer) {
    if (buffer) {
        for (char* p = buffer; *p; p++) *p = to_upper_char(*p);
    }
    return buffer;
}

char* translate(char* buffer, const char* from, const char* to) {
    if (!buffer || !from || !to) return buffer;
    size_t n = strlen(from);
    // Each character of from needs its counterpart in to; sets of different lengths leave the
    // buffer as it is.
    if (n == 0 || n != strlen(to)) return buffer;
    // Filled from the back, so that the first occurrence in from wins.
    char map[256];
    for (int c = 0; c < 256; c++) map[c] = static_cast<char>(c);
    // With from "aa" and to "xy", y is stored first and x overwrites it. The cast keeps bytes from
    // 128 up from becoming negative indexes.
    for (size_t i = n; i-- > 0;) map[static_cast<unsigned char>(from[i])] = to[i];
    for (char* p = buffer; *p; p++) *p = map[static_cast<unsigned char>(*p)];
    return buffer;
}

bool starts_with(const char* text, const char* key) {
    // strncmp stops at the end of a shorter text, and an empty key matches every text.
    return strncmp(text, key, strlen(key)) == 0;
}

bool ends_with(const char* text, const char* key) {
    size_t n = strlen(text), k = strlen(key);
    return n >= k && memcmp(text + n - k, key, k) == 0;
}

bool starts_with_nocase(const char* text, const char* key) {
    for (; *key; text++, key++) {
        if (!*text || to_lower_char(*text) != to_lower_char(*key)) return false;
    }
    return true;
}

bool ends_with_nocase(const char* text, const char* key) {
    uint32_t n = measure(text), k = measure(key);
    return n >= k && same_nocase(text + n - k, key, k);
}

char* strip_suffix_once(char* buffer, const char* key) {
    if (!key || !*key) return buffer;
    size_t n = strlen(buffer), k = strlen(key);
    if (n >= k && memcmp(buffer + n - k, key, k) == 0) buffer[n - k] = 0;
    return buffer;
}

char* strip_prefix_once(char* buffer, const char* key) {
    if (!key || !*key) return buffer;
    size_t k = strlen(key);
    // Moves the rest down together with its terminator; the ranges overlap, hence memmove.
    if (strncmp(buffer, key, k) == 0) memmove(buffer, buffer + k, strlen(buffer + k) + 1);
    return buffer;
}

char* strip_suffix(char* buffer, const char* key) {
    // With an empty key k would be 0 and the loop below would never end. strip_prefix has the same
    // need.
    if (!key || !*key) return buffer;
    size_t n = strlen(buffer), k = strlen(key);
    while (n >= k && memcmp(buffer + n - k, key, k) == 0) n -= k;
    // Cut once, after the loop has found the final length: "a.b.b" with key ".b" goes from 5 to 3
    // to 1 and leaves "a".
    buffer[n] = 0;
    return buffer;
}

char* strip_prefix(char* buffer, const char* key) {
    if (!key || !*key) return buffer;
    size_t n = strlen(buffer), k = strlen(key), start = 0;
    while (n - start >= k && memcmp(buffer + start, key, k) == 0) start += k;
    // A single move serves all repetitions: "0012" with key "0" reaches start 2 and moves three
    // bytes, terminator included.
    memmove(buffer, buffer + start, n - start + 1);
    return buffer;
}

char* strip_once(char* buffer, const char* key) {
    // The suffix goes first, so it wins where both ends overlap: "ababa" with key "aba" becomes
    // "ab", which no longer has the prefix.
    return strip_prefix_once(strip_suffix_once(buffer, key), key);
}

char* strip(char* buffer, const char* key) {
    return strip_prefix(strip_suffix(buffer, key), key);
}

int32_t position_of(const char* text, const char* key) {
    const char* found = strstr(text, key);
    return found ? static_cast<int32_t>(found - text) : -1;
}

int32_t position_of_quoted(const char* text, const char* key) {
    uint32_t n = measure(text), k = measure(key);
    for (uint32_t i = 0; uint64_t(i) + k <= n; i++) {
        uint32_t j = quote_partner(text, i, n);
        // Jumps to the closing quote, which is itself still compared with key; the length must be
        // checked again because i has moved.
        if (j) i = j;
        if (uint64_t(i) + k <= n && memcmp(text + i, key, k) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

string substring(const char* text, uint32_t start, uint32_t length) {
    string result;
    uint32_t n = measure(text);
    // A start equal to n passes and gives an empty text from the terminator.
    if (start > n) return result;
    // Both values mean the rest of the text. UINT32_MAX has to be caught here, since length + 1
    // would wrap to 0 and copy nothing.
    if (length == 0 || length == UINT32_MAX) {
        result.assign(text + start);
    } else {
        // The limit counts the terminator, hence one more than the characters wanted; a shorter
        // rest is copied whole.
        result.assign_limited(text + start, length + 1);
    }
    return result;
}

void split(vector<string>& list, const char* separator, const char* text, int32_t limit) {
    split_text(list, separator, text, limit, false);
}

void split_quoted(vector<string>& list, const char* separator, const char* text, int32_t limit) {
    split_text(list, separator, text, limit, true);
}

// Compares byte for byte and gives the first of several equal entries, or -1 when there is none.
int32_t index_of(vector<string>& list, const char* text) {
    for (uint32_t i = 0; i < list.size(); i++) {
        if (list[i] == text) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace core
