/*
 * Holds the installed hooks in a global pointer and the signed-out default and sign-in hook in
 * function-local statics. current() falls back to the default, created on first use, while nothing
 * is installed.
 */
#include "cloud/SessionHooks.h"

#include "core/CacheUtils.h"

namespace {
SignedOutSession &signedOut()
{
    static SignedOutSession hooks;
    return hooks;
}
SessionHooks *g_hooks = nullptr;
std::function<void()> &signInHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

SessionHooks *SessionHooks::current()
{
    return g_hooks ? g_hooks : &signedOut();
}

void SessionHooks::install(SessionHooks *hooks)
{
    g_hooks = hooks;
}

void SignedOutSession::removeSignInInfo()
{
    CacheUtils::instance()->clearAccountData();
}

void SessionHooks::setSignInRequired(std::function<void()> hook)
{
    signInHook() = std::move(hook);
}

void SessionHooks::signInRequired()
{
    // Without an installed hook the call does nothing.
    if (signInHook())
        signInHook()();
}
