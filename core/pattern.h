#pragma once

// Wildcard matching of whole texts, byte by byte and case-sensitively.
//
//   *                any run of characters, the empty run included
//   ?                exactly one character
//   \c               the character c itself ("\*", "\?", "\{", "\\"); a backslash at
//                    the very end of the pattern matches nothing
//   {alpha}          one ASCII letter
//   {alphanumeric}   one ASCII letter or decimal digit
//   {binary}         "0" or "1"
//   {hex}            a hexadecimal digit in either case
//   {lowercase}      "a" to "z"
//   {numeric}        "0" to "9"
//   {uppercase}      "A" to "Z"
//   {whitespace}     a space or a tab
//   any other "{"    nothing: a literal brace needs the backslash
//
// Bytes 128 to 255 belong to no class; they match themselves, "?" or a "*" run.

namespace core {

// True when the whole subject matches the whole pattern.
bool match_pattern(const char* pattern, const char* subject);

}  // namespace core
