#include "cloud/SessionHooks.h"

#include "core/CacheUtils.h"

namespace {
SignedOutSession &signedOut()
{
    static SignedOutSession hooks;
    return hooks;
}
SessionHooks *g_hooks = nullptr;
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
    CacheUtils::instance()->clear();
}
