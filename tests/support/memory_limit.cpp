// Linked into the test programs that ask for blocks larger than a small machine or a
// browser can give: under AddressSanitizer the allocator refuses blocks over 1 GiB and
// hands out null instead of stopping the program, as an allocator without that much
// memory does, so the code's own answer to a refused block is what the tests see.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif
