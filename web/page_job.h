#pragma once

#include <cstdint>

#include "core/string.h"
#include "patch/ups.h"

// What the page's patch job found; the page chooses its icon and offers a download from it.
enum class PageOutcome : uint32_t {
    translated = 0,          // the download is the patched image
    original = 1,            // the file was already patched: the download is the original image
    wrongRom = 2,            // not an image the patch records
    wrongArchiveRom = 3,     // an archive whose ROM entries are none of the patch's images
    damagedPatch = 4,        // the patch the page carries is damaged
    noRom = 5,               // an archive without a ROM entry (findArchiveRom)
    severalRoms = 6,         // an archive with more than one entry that is one of the images
    damagedArchive = 7,      // an archive cut short or failing its checks
    unsupportedArchive = 8,  // an archive this reader does not read
    unreadable = 9,          // the browser could not read the chosen file
    outOfMemory = 10,
};

// True for the outcomes that come with an output image to download.
bool pageOutcomeHasOutput(PageOutcome outcome);

// The patch job of the web page: the patch that the page carries, one file the player
// chose (a ROM, or a .zip archive holding it) and the image made from them. Nothing is
// written anywhere: the output stays here until the page has handed it to the browser.
// The job holds the patch, the chosen file and the output at most once each: the file's
// bytes go as soon as the output is made (an archive's as soon as its ROM is out).
class PageJob {
public:
    PageJob();
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // A zero-filled block of length bytes for the patch, owned by the job from here on
    // (any earlier patch goes); null when the memory cannot be had, with the outcome
    // outOfMemory and its message set.
    uint8_t* patchBlock(uint32_t length);
    // Reads what the patch in that block records. False when it is damaged, with the
    // message set (damagedPatch); the job then refuses every file.
    bool describePatch();
    // What the patch records about the two images; meaningful after describePatch.
    const patch::ups_summary& summary() const { return recorded; }

    // Begins a job on a chosen file of length bytes named fileName (UTF-8, the name
    // alone; a name ending in ".zip", in any case, is an archive). Returns a zero-filled
    // block for the file's bytes, owned by the job, that the caller fills before run; or
    // null when the job ends here, with its outcome and message set: a file that no
    // image of the patch can be (wrongRom, without reading it), an archive of 2 GiB or
    // more (unsupportedArchive), a damaged patch, or no memory. An archive's block is
    // larger than the archive when an image is (see runArchive). Any earlier output goes.
    uint8_t* begin(const char* fileName, uint64_t length);
    // Runs the job on the filled block and releases it. The output, when the outcome has
    // one, stays until releaseOutput or the next begin.
    PageOutcome run();
    // Ends a begun job whose file could not be read, releasing its block.
    PageOutcome unreadable();

    PageOutcome outcome() const { return result; }
    // The outcome for the player, UTF-8, lines separated by "\n".
    const char* message() const { return text.data(); }
    // The name to save the output under: the ROM's own name (for an archive, the name of
    // the ROM inside it, without its folders); empty when there is no output.
    const char* downloadName() const { return name.data(); }
    const uint8_t* output() const { return out; }
    uint32_t outputLength() const { return outLength; }
    void releaseOutput();

private:
    PageOutcome finish(PageOutcome outcome);
    PageOutcome applyTo(const uint8_t* rom, uint32_t romLength);
    PageOutcome runArchive();
    void releaseInput();

    uint8_t* patch;  // owned
    uint32_t patchLength;
    bool patchWhole;
    patch::ups_summary recorded;

    uint8_t* input;  // owned: the chosen file's bytes
    uint32_t inputLength;
    bool inputIsArchive;
    core::string chosenName;

    uint8_t* out;  // owned
    uint32_t outLength;
    PageOutcome result;
    core::string text;
    core::string name;
};
