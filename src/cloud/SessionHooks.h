#pragma once

#include <QString>

#include <functional>

// What the request pipeline needs from the user session: whether a user is signed in, the session
// token, and the removal of the sign-in information (which ends the session and clears the account
// data of the settings store). The user session installs its implementation; until then the
// pipeline sees a signed-out session whose removal clears the account data.
class SessionHooks
{
public:
    virtual ~SessionHooks() = default;
    virtual bool signedIn() const = 0;
    virtual QString token() const = 0;
    virtual void removeSignInInfo() = 0;

    // The hooks in force; never null.
    static SessionHooks *current();
    // Installs hooks (not owned; the caller keeps them alive while installed). nullptr goes back to
    // the signed-out default.
    static void install(SessionHooks *hooks);

    // What happens when the cloud no longer accepts the session (HTTP 401): the composition root
    // installs it (it opens the sign-in screen). Without one, the refusal is only the 500 answer.
    static void setSignInRequired(std::function<void()> hook);
    static void signInRequired();
};

// The default: nobody signed in, no token; removing the sign-in information clears the account data.
class SignedOutSession : public SessionHooks
{
public:
    bool signedIn() const override { return false; }
    QString token() const override { return {}; }
    void removeSignInInfo() override;
};
