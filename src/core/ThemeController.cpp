/*
 * Links the theme choice stored in CacheUtils under "app_theme" to the shared ThemeState. onInit
 * first refreshes the system reading, then applies the stored code. changeThemeMode normalises a
 * new choice, stores it and applies it.
 */
#include "core/ThemeController.h"

#include "core/CacheUtils.h"

#include <QMetaObject>

ThemeController::ThemeController(ThemeState *state, QObject *parent)
    : CommonController(parent)
    , m_state(state)
{}

void ThemeController::onInit()
{
    CommonController::onInit();
    m_state->updateSystemDark();
    syncTheme();
}

void ThemeController::syncTheme(const QString &code)
{
    QString c = code;
    if (c.isEmpty())
        c = CacheUtils::instance()->read(QStringLiteral("app_theme")).toString();
    m_state->reloadColors();
    m_state->setThemeMode(ThemeState::modeOf(c));
}

void ThemeController::changeThemeMode(const QVariant &choice, QObject *sheet)
{
    QString code;
    // A themeList entry gives its "code"; a string or any other value is taken as the code itself.
    if (choice.canConvert<QVariantMap>() && choice.typeId() != QMetaType::QString)
        code = choice.toMap().value(QStringLiteral("code")).toString();
    else
        code = choice.toString();
    // Only the three codes are ever stored; anything else is the system mode.
    code = ThemeState::codeOf(ThemeState::modeOf(code));
    CacheUtils::instance()->write(QStringLiteral("app_theme"), code);
    syncTheme(code);
    if (sheet)
        QMetaObject::invokeMethod(sheet, "close");
}
