#pragma once

#include <cstdint>

#include "core/vector.h"

// The text type and the text operations on plain zero-terminated buffers. Texts are
// UTF-8 but everything here works on bytes; case rules cover ASCII letters only.
// Quoted spans: a double quote or an apostrophe up to the next occurrence of the same
// character, with no escapes; a quote without a later partner is an ordinary character.

namespace core {

// A growable zero-terminated text in an owned block of capacity() + 1 bytes. The
// capacity grows exactly to what an operation needs and never shrinks. The string is
// a pointer and a count with no pointer into itself, so it may be moved bytewise
// (vector does). Memory exhaustion aborts the program.
class string {
public:
    string();                      // the empty text, capacity 64
    string(const char* text);      // capacity = the text's length
    string(const string& source);  // capacity = the source's length, not its capacity
    // Takes the source's block; the source is left empty with its capacity.
    string(string&& source);
    explicit string(int32_t value);  // its decimal text, capacity 64
    explicit string(double value);   // its real text (number.h), capacity 64 or the text's length
    ~string();

    string& operator=(const string& source) { return assign(source.data()); }
    string& operator=(const char* text) { return assign(text); }
    string& operator=(int32_t value);  // its decimal text
    string& operator=(double value);   // its real text (number.h)

    // The text, valid until the next change of the string.
    const char* data() const { return block; }
    // The whole block of capacity() + 1 bytes; writers keep a zero byte inside it.
    char* writable() { return block; }
    uint32_t capacity() const { return room; }
    // Bytes before the first zero byte.
    uint32_t length() const;

    // Grows the block to exactly n characters and a zero byte when it holds fewer; the
    // new bytes are zero.
    void reserve(uint32_t n);

    // The byte at index, growing the block to reach it first. The text's length is
    // unchanged unless the caller writes a zero byte or over the terminator.
    char& operator[](uint32_t index);

    // The text may lie inside this string's own block.
    string& assign(const char* text);
    string& assign(const string& source) { return assign(source.data()); }
    // Reserves size, then copies at most size - 1 bytes of text. Returns the text's
    // full length, so a result of size or more means it was cut.
    uint32_t assign_limited(const char* text, uint32_t size);
    // The text may lie inside this string's own block.
    string& append(const char* text);
    string& append(const string& source) { return append(source.data()); }
    string& append(int32_t value);  // its decimal text
    // Reserves size, then appends as the buffer form append_limited does and returns
    // what it returns.
    uint32_t append_limited(const char* text, uint32_t size);

    // Byte-wise, bytes taken as unsigned; a text orders before every longer text that
    // begins with it.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;
    bool operator<(const char* text) const;
    bool operator<=(const char* text) const;
    bool operator>(const char* text) const;
    bool operator>=(const char* text) const;
    bool operator==(const string& other) const { return *this == other.data(); }
    bool operator!=(const string& other) const { return *this != other.data(); }
    bool operator<(const string& other) const { return *this < other.data(); }
    bool operator<=(const string& other) const { return *this <= other.data(); }
    bool operator>(const string& other) const { return *this > other.data(); }
    bool operator>=(const string& other) const { return *this >= other.data(); }

    // The buffer operations of the same names, applied to the text.
    string& to_lower();
    string& to_upper();
    string& translate(const char* from, const char* to);
    string& strip_suffix_once(const char* key);
    string& strip_prefix_once(const char* key);
    string& strip_suffix(const char* key);
    string& strip_prefix(const char* key);
    string& strip_once(const char* key);
    string& strip(const char* key);

    // Every occurrence of from, found left to right without overlap, becomes to. The
    // capacity grows at most once, to exactly the result's length. An empty from
    // changes nothing.
    string& replace(const char* from, const char* to);
    // As replace, but occurrences inside quoted spans stay.
    string& replace_quoted(const char* from, const char* to);

    // Makes the whole content of the file at a UTF-8 path the text; the text ends at
    // the file's first zero byte. False, with the empty text, when the file does not
    // open, cannot be read whole or is longer than core::largest_file_size (file.h).
    bool read_file(const char* path);

    // The text read by parse_decimal (number.h).
    int64_t parse_decimal() const;

private:
    static constexpr uintptr_t outside = UINTPTR_MAX;
    uintptr_t offset_in_block(const char* text) const;

    char* block;
    uint32_t room;
};

// Copies at most size - 1 bytes of source and a zero byte into target; writes nothing
// when size is 0. Returns the source's length, so a result of size or more means the
// copy was cut.
uint32_t copy_limited(char* target, const char* source, uint32_t size);

// Appends source to the text in target, a buffer of size bytes, keeping a zero byte
// inside it. Returns the length the untruncated result would have. When target holds
// no zero byte within size bytes, nothing is written and size + the source's length
// is returned.
uint32_t append_limited(char* target, const char* source, uint32_t size);

// Compares the lowercase forms of two texts; bytes are taken as signed, so bytes 128
// to 255 order before every ASCII byte. Negative, zero or positive.
int compare_nocase(const char* a, const char* b);

char to_lower_char(char c);
char to_upper_char(char c);

// In place; return the buffer. A null buffer gives null.
char* to_lower(char* buffer);
char* to_upper(char* buffer);

// Replaces every byte of buffer found in from by the byte at the same index in to
// (first occurrence in from). Unchanged when any of the three is null, from is empty
// or the two lengths differ. Returns the buffer.
char* translate(char* buffer, const char* from, const char* to);

bool starts_with(const char* text, const char* key);
bool ends_with(const char* text, const char* key);
// ASCII letters match in either case; other bytes must be equal.
bool starts_with_nocase(const char* text, const char* key);
bool ends_with_nocase(const char* text, const char* key);

// Remove one occurrence of key from the end (start) of buffer's text, or all repeated
// occurrences for the forms without _once; strip_once and strip do the end, then the
// start. A null or empty key changes nothing. Return the buffer.
char* strip_suffix_once(char* buffer, const char* key);
char* strip_prefix_once(char* buffer, const char* key);
char* strip_suffix(char* buffer, const char* key);
char* strip_prefix(char* buffer, const char* key);
char* strip_once(char* buffer, const char* key);
char* strip(char* buffer, const char* key);

// The lowest position at which key occurs in text, or -1.
int32_t position_of(const char* text, const char* key);
// As position_of, but occurrences inside quoted spans are not found; the closing quote
// of a span is itself a candidate.
int32_t position_of_quoted(const char* text, const char* key);

// At most length bytes of text from start on; a length of 0 takes the rest. A start
// beyond the end gives the empty text.
string substring(const char* text, uint32_t start, uint32_t length = 0);

// Empties list, then fills it with the pieces of text between separators, empty pieces
// included; there is always at least one. A positive limit allows at most that many
// splits, the last piece keeping the rest; 0 or less means no limit. An empty separator
// gives the whole text as one piece. text must not lie inside the list.
void split(vector<string>& list, const char* separator, const char* text, int32_t limit = 0);
// As split, but separators inside quoted spans do not split.
void split_quoted(vector<string>& list, const char* separator, const char* text, int32_t limit = 0);

// The index of the first element whose text equals text byte for byte, or -1.
int32_t index_of(vector<string>& list, const char* text);

}  // namespace core
