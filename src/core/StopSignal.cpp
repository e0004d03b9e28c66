#include "StopSignal.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace dorvan::core {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

// The unfinished files, readable from the signal handler: a slot's path is
// complete whenever its state is kFilled.
// Room for the outputs of every pair that a pool of threads writes at once.
constexpr int kSlots = 256;
constexpr int kFree = 0, kWriting = 1, kFilled = 2;

struct UnfinishedSlot
{
    std::atomic<int> state{kFree};
    bool directory = false;
    char path[PATH_MAX];
};

UnfinishedSlot g_unfinished[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots");

// The files first, so that the directories holding them are empty.
void removeUnfinishedFiles()
{
    for (UnfinishedSlot &slot : g_unfinished)
        if (slot.state.load() == kFilled && !slot.directory)
            ::unlink(slot.path);
    for (UnfinishedSlot &slot : g_unfinished)
        if (slot.state.load() == kFilled && slot.directory)
            ::rmdir(slot.path);
}

extern "C" void recordStopSignal(int sig)
{
    if (g_stopSignal != 0) {
        removeUnfinishedFiles();
        ::_exit(128 + sig);
    }
    g_stopSignal = sig;
}

} // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    // Both signals are blocked while either is handled, so that the second
    // one finds the first recorded.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal()
{
    return g_stopSignal;
}

namespace {

int hold(const char *path, bool directory)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_unfinished[i].state.compare_exchange_strong(expected, kWriting))
            continue;
        g_unfinished[i].directory = directory;
        std::memcpy(g_unfinished[i].path, path, length + 1);
        g_unfinished[i].state.store(kFilled);
        return i;
    }
    return -1;
}

} // namespace

int holdUnfinishedFile(const char *path)
{
    return hold(path, false);
}

int holdUnfinishedDirectory(const char *path)
{
    return hold(path, true);
}

void releaseUnfinishedFile(int handle)
{
    if (handle >= 0 && handle < kSlots)
        g_unfinished[handle].state.store(kFree);
}

} // namespace dorvan::core
