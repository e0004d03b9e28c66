#include "StopSignal.h"

#include <csignal>

namespace dorvan::core {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void recordStopSignal(int sig)
{
    g_stopSignal = sig;
}

} // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: reads and writes carry on (the engines look at the flag
    // between units of work). SA_RESETHAND: a second signal takes the
    // default action and ends the program at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal()
{
    return g_stopSignal;
}

} // namespace dorvan::core
