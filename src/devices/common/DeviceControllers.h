#pragma once

#include "devices/common/SensorSettingController.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Lets a screen make the device controller it needs when its route did not (the settings block of
// every device kind creates its SensorSettingController this way), and gives controller-less
// screens the device rules.
class DeviceControllers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static DeviceControllers *instance();
    static DeviceControllers *create(QQmlEngine *, QJSEngine *);

    // The registered settings controller, or a new one registered for the route (it goes with
    // the route) that takes the argument (the device record).
    Q_INVOKABLE SensorSettingController *settingController(int routeId, const QVariant &argument);
    // SensorController::offlineVariant, for screens that have no device controller at hand.
    Q_INVOKABLE static QString offlineVariant(bool ota, bool sleep, bool remoteOffline);
    // Opens one of the maker's pages by its configured name ("outletProduct", "plantProduct", …)
    // in the in-app web view.
    Q_INVOKABLE static void openWebPage(const QString &name);

private:
    // Private: QML must reach the one instance through create().
    DeviceControllers() = default;
};
