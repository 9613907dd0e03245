#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/refusing_files.h"

namespace {

std::string failure(const char* what) {
    return std::string(what) + ": " + strerror(errno);
}

// Mounts made after this stay inside the test process.
bool own_mount_namespace(std::string* why_not) {
    static int result = -1;
    static std::string reason;
    // The outcome is kept for later disks: -1 is not tried yet, 0 refused, 1 in place. A second
    // tiny_disk gets the same answer and reason without another unshare.
    if (result < 0) {
        result = 0;
        if (unshare(CLONE_NEWNS) != 0) {
            reason = failure("a mount namespace of its own (unshare) was refused");
        } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = failure("private mounts were refused");
        } else {
            result = 1;
        }
    }
    *why_not = reason;
    return result == 1;
}

bool set_immutable(const std::string& path, bool on) {
    int handle = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (handle < 0) return false;
    int flags = 0;
    bool done = ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Starting from the flags just read keeps the file's other attributes as they were.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(handle);
    return done;
}

}  // namespace

tiny_disk::tiny_disk() {
    if (!own_mount_namespace(&why_not)) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvona-disk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why_not = failure("no mount point");
        return;
    }
    std::string options = "size=" + std::to_string(capacity) + ",mode=0755";
    if (mount("tmpfs", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // The reason is built before rmdir, which may overwrite errno. directory stays empty here,
        // so the destructor has nothing to undo.
        why_not = failure("mounting a small tmpfs was refused");
        rmdir(pattern.c_str());
        return;
    }
    directory = pattern;
}

tiny_disk::~tiny_disk() {
    if (directory.empty()) return;
    // MNT_DETACH takes the mount away even while a file on it is still open; the mount point can
    // then be removed.
    umount2(directory.c_str(), MNT_DETACH);
    rmdir(directory.c_str());
}

std::string tiny_disk::path(const std::string& name) const {
    return name.empty() ? directory : directory + "/" + name;
}

read_only_file::read_only_file(const std::string& path_) : path(path_) {
    if (chmod(path.c_str(), 0444) != 0) {
        why_not = failure("chmod");
        return;
    }
    // Permissions do not stop the superuser; the immutable attribute does.
    if (geteuid() == 0) immutable = set_immutable(path, true);
    int handle = open(path.c_str(), O_RDWR);
    if (handle >= 0) {
        close(handle);
        why_not =
            "the file still opens for writing (running as root on a file system without the "
            "immutable attribute)";
    }
}

closed_folder::closed_folder(const std::string& path_) : path(path_) {
    if (chmod(path.c_str(), 0555) != 0) {
        why_not = failure("chmod");
        return;
    }
    if (geteuid() == 0) immutable = set_immutable(path, true);
    std::string probe = path + "/probe";
    int handle = open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (handle >= 0) {
        close(handle);
        unlink(probe.c_str());
        why_not = "the folder still takes new files (running as root without the immutable attribute)";
    }
}

closed_folder::~closed_folder() {
    if (immutable) set_immutable(path, false);
    chmod(path.c_str(), 0755);
}

read_only_file::~read_only_file() {
    // The attribute has to go first, since chmod is refused on an immutable file.
    if (immutable) set_immutable(path, false);
    chmod(path.c_str(), 0644);
}

locked_file::locked_file(const std::string&) {
    why_not = "POSIX systems have no share-mode locks";
}
