/*
 * Keeps the hooks in force in one function-local static; each ScopedDialogHooks swaps its own in
 * and puts the former ones back, so nested guards must end in reverse order.
 */
#include "DialogHooks.h"

#include <utility>

namespace dorvan::ui {

namespace {

DialogHooks &current()
{
    static DialogHooks hooks;
    return hooks;
}

} // namespace

const DialogHooks &dialogHooks()
{
    return current();
}

ScopedDialogHooks::ScopedDialogHooks(DialogHooks hooks)
    : m_previous(std::exchange(current(), std::move(hooks)))
{}

ScopedDialogHooks::~ScopedDialogHooks()
{
    current() = std::move(m_previous);
}

DialogHooks &ScopedDialogHooks::hooks()
{
    return current();
}

} // namespace dorvan::ui
