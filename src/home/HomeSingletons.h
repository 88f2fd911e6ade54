#pragma once

// The home controller as a typed QML singleton.
#include "core/RegisteredSingleton.h"
#include "home/HomeController.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// `Home`: the registered home controller (the device list, rooms, counters, live states).
struct HomeSingleton
{
    Q_GADGET
    QML_FOREIGN(HomeController)
    QML_NAMED_ELEMENT(Home)
    QML_SINGLETON
public:
    static HomeController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<HomeController>(); }
};
