#pragma once

#include <cstdint>

namespace core {
class string;
}

// Room for a path in its UTF-8 form, terminator included: an absolute Windows path of
// up to 258 UTF-16 units takes up to 774 bytes, and the backup path adds ".original".
constexpr uint32_t pathSize = 1024;

// The application-wide record: the quit flag, the three paths, the decoded artwork and
// the patch job. Paths are zero-terminated UTF-8; an empty text means none.
class Patcher {
public:
    // Decodes the artwork: the success icon, the failure icon, then the banner.
    Patcher();
    ~Patcher();
    Patcher(const Patcher&) = delete;
    Patcher& operator=(const Patcher&) = delete;

    // Sets patchPath to "zarvona.ups" in the directory that argument 0 names, made
    // absolute against the current directory, and romPath to the absolute form of
    // argument 1 when there is one. A path whose absolute form does not fit stays empty.
    void resolvePaths(int argc, const char* const* argv);

    // True when romPath is not empty, opens for reading and is not the patch file.
    bool romPathValid() const;

    // With backup, backupPath becomes romPath followed by ".original"; otherwise empty.
    void chooseBackup(bool backup);

    // Applies the patch file to the ROM file, writing the backup first when
    // backupPath is set. message receives the outcome for the user. True only when
    // the ROM file now holds the patched image; on false the ROM file is as it was.
    bool applyPatch(core::string& message);

    bool quit;
    char patchPath[pathSize];
    char romPath[pathSize];
    char backupPath[pathSize];
    // The pictures in the pixel-buffer layout (blue, green, red, alpha; rows top down),
    // owned here: 32 x 32 icons for success and failure, the 400 x 100 banner. Null only
    // when the memory for one could not be had.
    uint8_t* iconSuccess;
    uint8_t* iconFailure;
    uint8_t* banner;

private:
    bool writeBackup(const uint8_t* rom, uint32_t length) const;
    bool romWritable() const;

    bool backupTooLong;  // a backup was asked for but its path does not fit backupPath
};
