#pragma once

// The long-lived controllers of this layer as typed QML singletons: QML reads them by type, so
// that every member use is checked, instead of looking them up by name.
#include "core/LocaleController.h"
#include "core/RegisteredSingleton.h"
#include "core/ThemeController.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// `Language`: the registered language controller.
struct LanguageSingleton
{
    Q_GADGET
    QML_FOREIGN(LocaleController)
    QML_NAMED_ELEMENT(Language)
    QML_SINGLETON
public:
    static LocaleController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<LocaleController>(); }
};

// `Theme`: the registered theme controller.
struct ThemeSingleton
{
    Q_GADGET
    QML_FOREIGN(ThemeController)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static ThemeController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<ThemeController>(); }
};
