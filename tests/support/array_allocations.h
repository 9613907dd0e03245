#pragma once

#include <cstddef>

// Every array allocation (new[]) of a test program that uses this goes through the
// replacements in array_allocations.cpp, which note the largest block asked for: a test
// clears it, runs the code, and reads how much that code ever asked for at once, whether
// or not the allocation succeeded.
extern size_t largest_array_allocation;

// A byte from 0 to 255 that fills every new block, as if memory held it before; -1 (the
// default) leaves blocks as malloc gives them. For tests of code that must write a whole
// block before it hands it out.
extern int array_allocation_fill;
