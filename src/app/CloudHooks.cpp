#include "app/CloudHooks.h"

#include "cloud/SessionHooks.h"
#include "core/Navigator.h"

void installCloudHooks()
{
    SessionHooks::setSignInRequired([] {
        // Several requests refused at once open one sign-in screen, not a pile of them.
        const QString signIn = QStringLiteral("/user/signin");
        if (Navigator::instance()->currentRoute() != signIn)
            Navigator::instance()->open(signIn, QVariant(), Navigator::ResultCallback());
    });
}
