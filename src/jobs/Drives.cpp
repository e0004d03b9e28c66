#include "Drives.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace dorvan::jobs {

namespace {

bool isUnder(std::string_view path, std::string_view dir)
{
    return path == dir || (path.size() > dir.size() && path.substr(0, dir.size()) == dir &&
                           path[dir.size()] == '/');
}

bool isNetworkType(std::string_view type)
{
    static const std::set<std::string_view> network = {
        "nfs",   "nfs4",        "cifs",      "smb3",          "smbfs", "fuse.sshfs",
        "9p",    "afs",         "ceph",      "glusterfs",     "davfs", "fuse.rclone",
        "ncpfs", "fuse.davfs2", "fuse.s3fs", "fuse.glusterfs"};
    return network.count(type) != 0;
}

// Images and layers that a block device may carry but nobody browses.
bool isImageType(std::string_view type)
{
    static const std::set<std::string_view> images = {"squashfs", "overlay", "aufs", "iso9660"};
    return images.count(type) != 0;
}

bool isRemovablePlace(std::string_view root)
{
    return isUnder(root, "/media") || isUnder(root, "/run/media");
}

// Places of the system itself, never a user's drive.
bool isSystemPlace(std::string_view root)
{
    static const std::string_view system[] = {"/boot", "/proc", "/sys",     "/dev",
                                              "/run",  "/snap", "/var/lib", "/var/snap",
                                              "/efi",  "/tmp",  "/var/tmp"};
    return std::any_of(std::begin(system), std::end(system),
                       [&](std::string_view dir) { return isUnder(root, dir); });
}

// A mount below a hidden directory (/home/u/.cache/doc) is an application's.
bool isBelowDotName(std::string_view root)
{
    return root.find("/.") != std::string_view::npos;
}

bool isShown(const MountEntry &m)
{
    if (m.root.empty() || m.root[0] != '/' || isBelowDotName(m.root))
        return false;
    if (isNetworkType(m.type))
        return true;
    if (m.device.rfind("/dev/", 0) != 0)
        return false; // memory, kernel and fuse file systems of no device
    if (isRemovablePlace(m.root))
        return true; // a stick or a disc, whatever its file system
    return !isImageType(m.type) && !isSystemPlace(m.root);
}

// The mount that holds the home directory: the longest root above it.
const MountEntry *homeMount(const std::vector<MountEntry> &mounts, const std::string &home)
{
    const MountEntry *best = nullptr;
    for (const MountEntry &m : mounts)
        if (!home.empty() && isUnder(home, m.root) && (!best || m.root.size() > best->root.size()))
            best = &m;
    return best;
}

} // namespace

std::vector<std::string> driveRoots(const std::vector<MountEntry> &mounts, const std::string &home)
{
    std::vector<std::string> roots = {"/"};
    const MountEntry *homeFs = homeMount(mounts, home);
    for (const MountEntry &m : mounts) {
        if (m.root == "/" || std::find(roots.begin(), roots.end(), m.root) != roots.end())
            continue;
        if (&m == homeFs || isShown(m))
            roots.push_back(m.root);
    }
    return roots;
}

} // namespace dorvan::jobs
