#pragma once

// The user session controller as a typed QML singleton.
#include "account/UserController.h"
#include "core/RegisteredSingleton.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// `Session`: the registered user controller (the signed-in flag, the user record).
struct SessionSingleton
{
    Q_GADGET
    QML_FOREIGN(UserController)
    QML_NAMED_ELEMENT(Session)
    QML_SINGLETON
public:
    static UserController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<UserController>(); }
};
