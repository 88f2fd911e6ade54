/*
 * Holds one process-wide object that gives QML the product and client-download pages and tells
 * whether a developer is signed in. create hands QML that same object and marks it C++-owned, so
 * the engine never deletes it.
 */
#include "devices/pcswitch/settings/PcswSettings.h"

#include "account/UserController.h"
#include "controls/Utils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "devices/common/SensorSettingController.h"

#include <QJSEngine>

PcswSettings *PcswSettings::instance()
{
    // Created on first use and never deleted.
    static PcswSettings *settings = new PcswSettings;
    return settings;
}

PcswSettings *PcswSettings::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QString PcswSettings::productPageUrl(const QString &productName)
{
    // The product name becomes the fragment of the wiki page: "pcSw1" gives the wiki address
    // followed by "#pcSw1".
    return Config::webPage(QStringLiteral("productWiki")) + QLatin1Char('#') + productName;
}

QString PcswSettings::clientDownloadUrl()
{
    return Config::webPage(QStringLiteral("pcClientDownload"));
}

bool PcswSettings::developerSignedIn()
{
    // The session registered now (the QML singleton keeps the first one it was given).
    const UserController *user = ControllerRegistry::instance().find<UserController>();
    // False when no user controller is registered, when nobody is signed in, or when the uid is
    // not a developer's.
    return user && user->signedIn() && SensorSettingController::isDeveloperUid(user->userInfo().uid);
}

void PcswSettings::openProductPage(const QString &productName)
{
    Utils::launchWebView(productPageUrl(productName));
}

void PcswSettings::openClientDownload()
{
    Utils::launchWebView(clientDownloadUrl());
}
