#pragma once

#include <cstdint>

#include "core/string.h"

// The size of a ROM as the messages give it to players: whole megabytes ("32MB") when it
// is a whole number of MiB, otherwise kilobytes, rounded to the nearest and at least 1
// for a ROM that is not empty ("391KB" for 400,000 bytes).
core::string romSizeText(uint32_t size);
