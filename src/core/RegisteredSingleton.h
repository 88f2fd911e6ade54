#pragma once

#include "core/ControllerRegistry.h"

#include <QJSEngine>

class QQmlEngine;

// The registered instance of a long-lived controller, handed to QML as a typed singleton (the
// create() of a singleton type): the instance stays the registry's, QML never takes it over.
template<typename T>
T *registeredSingleton()
{
    T *found = ControllerRegistry::instance().find<T>();
    if (found)
        QJSEngine::setObjectOwnership(found, QJSEngine::CppOwnership);
    return found;
}
