/*
 * Checks how a mount table is cut down to the directories offered as drives. Each test hands
 * driveRoots a hand-written table and a home path and compares the whole returned vector, so order
 * and duplicates count as much as membership.
 */
#include "jobs/Drives.h"

#include <gtest/gtest.h>

namespace dorvan::jobs {
namespace {

// A machine's mount table as the kernel lists it, and the drives a person
// would browse: "/" first, then the rest in mount order.
TEST(DrivesTest, ListsWhatAFileManagerLists)
{
    // A row is mount point, type, source. The type alone does not decide: both fuse.sshfs rows
    // have the same type, yet the one below .cache is absent from the expected list.
    const std::vector<MountEntry> mounts = {
        {"/proc", "proc", "proc"},
        {"/sys", "sysfs", "sysfs"},
        {"/dev", "devtmpfs", "udev"},
        {"/", "ext4", "/dev/vda1"},
        {"/sys/fs/cgroup", "cgroup2", "cgroup2"},
        {"/run", "tmpfs", "tmpfs"},
        {"/boot/efi", "vfat", "/dev/vda15"},
        {"/home", "ext4", "/dev/vda2"},
        {"/home", "ext4", "/dev/vda2"}, // mounted twice: listed once
        {"/snap/core/123", "squashfs", "/dev/loop0"},
        {"/var/lib/docker/overlay2/x/merged", "overlay", "overlay"},
        {"/tmp", "tmpfs", "tmpfs"},
        {"/srv/data", "xfs", "/dev/sdb1"},
        {"/mnt/share", "nfs4", "server:/export"},
        {"/net/box", "cifs", "//box/share"},
        {"/run/media/ann/USB STICK", "vfat", "/dev/sdc1"},
        {"/media/cdrom", "iso9660", "/dev/sr0"},
        {"/run/user/1000/doc", "fuse.portal", "portal"},
        {"/home/ann/.cache/x", "fuse.sshfs", "ann@host:"},
        {"/home/ann/remote", "fuse.sshfs", "ann@host:/"},
    };
    const std::vector<std::string> want = {"/",
                                           "/home",
                                           "/srv/data",
                                           "/mnt/share",
                                           "/net/box",
                                           "/run/media/ann/USB STICK",
                                           "/media/cdrom",
                                           "/home/ann/remote"};
    EXPECT_EQ(driveRoots(mounts, "/home/ann"), want);
}

TEST(DrivesTest, TheHomeDirectorysFileSystemIsListedWhateverItIs)
{
    // overlay and tmpfs are both left out in the table above. Here the overlay stays because it is
    // "/", and one tmpfs because the home path lies on it; /tmp still goes.
    const std::vector<MountEntry> mounts = {
        {"/", "overlay", "overlay"},
        {"/home/ann", "tmpfs", "tmpfs"},
        {"/tmp", "tmpfs", "tmpfs"},
    };
    EXPECT_EQ(driveRoots(mounts, "/home/ann/work"), (std::vector<std::string>{"/", "/home/ann"}));
    // With no home path nothing speaks for the tmpfs at /home/ann.
    EXPECT_EQ(driveRoots(mounts, ""), std::vector<std::string>{"/"});
    // "/" is offered even when the table is empty.
    EXPECT_EQ(driveRoots({}, "/root"), std::vector<std::string>{"/"});
}

} // namespace
} // namespace dorvan::jobs
