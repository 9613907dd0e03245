#pragma once

#include <cstddef>

// Every array allocation (new[]) of a test program that uses this goes through the
// replacements in array_allocations.cpp, which note the largest block asked for: a test
// clears it, runs the code, and reads how much that code ever asked for at once, whether
// or not the allocation succeeded.
extern size_t largest_array_allocation;
