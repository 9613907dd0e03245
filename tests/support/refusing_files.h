#pragma once

#include <memory>
#include <string>

// Disks and files that really refuse writes, for testing what a program does when the
// system says no. Each says through unavailable() why it could not be had on this
// machine (empty when it is in place); tests skip with that reason.

// A fresh directory on a file system of `capacity` bytes, so that writing there really
// runs out of space. On POSIX systems it is a tmpfs mounted in a mount namespace of the
// test process's own; under Windows it is a subdirectory of the small disk that the
// test run mounts and names in ZARVONA_TINY_DISK.
class tiny_disk {
public:
    static constexpr unsigned capacity = 256 * 1024;

    tiny_disk();
    ~tiny_disk();
    tiny_disk(const tiny_disk&) = delete;
    tiny_disk& operator=(const tiny_disk&) = delete;

    const std::string& unavailable() const { return why_not; }
    // UTF-8 path of name inside the directory.
    std::string path(const std::string& name = "") const;

private:
    std::string directory;
    std::string why_not;
};

// Makes an existing file refuse to be opened for writing, replaced or deleted while
// the object lives: the read-only attribute under Windows; without write permission,
// and immutable when running as root, on POSIX systems. Only in place when a write
// open of the file is then refused.
class read_only_file {
public:
    explicit read_only_file(const std::string& path);
    ~read_only_file();
    read_only_file(const read_only_file&) = delete;
    read_only_file& operator=(const read_only_file&) = delete;

    const std::string& unavailable() const { return why_not; }

private:
    std::string path;
    std::string why_not;
    bool immutable = false;
};

// Makes an existing folder refuse new files (and renames and deletions in it) while the
// files in it can still be opened for writing, as a folder of another user's does: on
// POSIX systems without write permission, and immutable when running as root. Windows
// has no such folder that Wine keeps; unavailable there.
class closed_folder {
public:
    explicit closed_folder(const std::string& path);
    ~closed_folder();
    closed_folder(const closed_folder&) = delete;
    closed_folder& operator=(const closed_folder&) = delete;

    const std::string& unavailable() const { return why_not; }

private:
    std::string path;
    std::string why_not;
    bool immutable = false;
};

// Holds a file open the way a program using it does under Windows: for reading,
// sharing neither write nor delete access, so that others can read it but neither
// write, replace nor delete it. POSIX systems have no such locks.
class locked_file {
public:
    explicit locked_file(const std::string& path);
    locked_file(const locked_file&) = delete;
    locked_file& operator=(const locked_file&) = delete;

    const std::string& unavailable() const { return why_not; }

private:
    std::shared_ptr<void> handle;  // closed when the object goes
    std::string why_not;
};
