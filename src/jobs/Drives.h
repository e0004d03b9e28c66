#pragma once

// The drive list of a pane: the places a person browses, as a file manager
// lists them. "/" comes first; then, in the order the system mounted them,
// file systems on a block device, network shares, removable media (under
// /media or /run/media) and the file system that holds the home directory.
// The kernel's own file systems (proc, sysfs, cgroup, ...), memory and
// overlay layers, container and snap images and system mounts (/boot, /run,
// /var/lib, ...) are left out, as is a mount seen twice.

#include <string>
#include <vector>

namespace dorvan::jobs {

struct MountEntry
{
    std::string root;   // where it is mounted: "/home"
    std::string type;   // its file system type: "ext4", "nfs4", "fuse.sshfs"
    std::string device; // what is mounted: "/dev/sda2", "server:/export", "tmpfs"
};

std::vector<std::string> driveRoots(const std::vector<MountEntry> &mounts, const std::string &home);

} // namespace dorvan::jobs
