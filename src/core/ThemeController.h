#pragma once

#include "core/CommonController.h"
#include "core/RegisteredSingleton.h"
#include "core/ThemeState.h"

#include <QVariant>

// The theme choice: applies the stored "app_theme" at start and stores a new choice.
class ThemeController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    // QML reads the registered instance by the class name.
    QML_SINGLETON
public:
    static ThemeController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<ThemeController>(); }
    // Not default-constructible: QML would make its own instance of a default-constructible
    // singleton type instead of asking create() for the registered one.
    explicit ThemeController(ThemeState *state, QObject *parent = nullptr);

    ThemeState *state() const { return m_state; }

    // Applies the stored choice (and the stored accent colour).
    void onInit() override;

    // With an empty code, reads "app_theme": "dark" → dark, "light" → light, anything else → system.
    Q_INVOKABLE void syncTheme(const QString &code = {});
    // Takes a theme choice (an entry of themeList, or its code): stores the code under "app_theme",
    // applies it, and closes the sheet the choice was made in when one is given.
    Q_INVOKABLE void changeThemeMode(const QVariant &choice, QObject *sheet = nullptr);

private:
    ThemeState *m_state;
};
