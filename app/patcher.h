#pragma once

#include <cstdint>

#include "core/string.h"
#include "patch/ups.h"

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
    // argument 1 when there is one. A path that cannot be made absolute stays empty.
    void resolvePaths(int argc, const char* const* argv);

    // True when romPath is not empty, opens for reading and is not the patch file.
    bool romPathValid() const;

    // True when romPath names a .zip archive (its name ends in ".zip", in any case).
    bool romIsArchive() const;

    // With backup, backupPath becomes romPath followed by ".original"; otherwise, and
    // for an archive, which is the backup itself, empty.
    void chooseBackup(bool backup);

    // Applies the patch file to the ROM file. message receives the outcome for the user.
    // True only when the ROM file now holds the patched image. Nothing is written before
    // the patched image is made, every checksum has matched and the ROM file is known to
    // be writable: only then is the backup (when backupPath is set) written, then the
    // ROM. Each of them is replaced in one step by a complete, verified image, or not at
    // all (core::rewrite_file); a refused job leaves both exactly as they were.
    //
    // An archive is never written: the ROM is the one entry in it whose name and recorded
    // size and CRC-32 make it the patch's original or patched image (findArchiveRom), and
    // its patched image becomes a new file beside the archive under the entry's own file
    // name. True only when that file was made; nothing of that name is ever replaced,
    // and on false nothing is left of the job.
    bool applyPatch(core::string& message);

    bool quit;
    core::string patchPath;
    core::string romPath;
    core::string backupPath;
    // The file the last job wrote (the ROM file, or the new file beside an archive);
    // empty when it wrote none.
    core::string writtenPath;
    // The pictures in the pixel-buffer layout (blue, green, red, alpha; rows top down),
    // owned here: 32 x 32 icons for success and failure, the 400 x 100 banner. Null only
    // when the memory for one could not be had.
    uint8_t* iconSuccess;
    uint8_t* iconFailure;
    uint8_t* banner;

private:
    bool romWritable() const;
    bool patchArchive(const uint8_t* patch, uint32_t patchLength, const patch::ups_summary& recorded,
                      core::string& message);
};
