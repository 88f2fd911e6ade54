#pragma once

// The start screen's controller as a typed QML singleton.
#include "app/StartController.h"
#include "core/RegisteredSingleton.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// `Start`: the registered start controller (the selected tab, the back key).
struct StartSingleton
{
    Q_GADGET
    QML_FOREIGN(StartController)
    QML_NAMED_ELEMENT(Start)
    QML_SINGLETON
public:
    static StartController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<StartController>(); }
};
