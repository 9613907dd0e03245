#pragma once

#include <cstdint>

#include "core/string.h"

// The size of a ROM as the messages give it to players: whole megabytes ("32MB") when it
// is a whole number of MiB, otherwise kilobytes, rounded to the nearest and at least 1
// for a ROM that is not empty ("391KB" for 400,000 bytes).
core::string romSizeText(uint32_t size);

// A count of bytes with its thousands grouped by commas, as players read it:
// 33554432 as "33,554,432".
core::string groupedNumber(uint64_t number);
