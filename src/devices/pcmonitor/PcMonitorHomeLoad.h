#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class HomeController;
class SubDataModel;
class QQmlEngine;
class QJSEngine;

// What the PC monitor's home card shows. Unlike the power-switch card it has no power button and
// keeps no time of the last load figures: the loads are those of the latest message, and a message
// of another kind (a screen thumbnail, say) shows loads of 0.
class PcMonitorHomeLoad : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PcMonitorHome)
    QML_SINGLETON
public:
    static PcMonitorHomeLoad *instance();
    static PcMonitorHomeLoad *create(QQmlEngine *, QJSEngine *);

    // Answers {"mode": "offline" | "load" | "loadHdd", "cpu", "ram", "hddLoad", "hddTotalMb",
    // "hddWarn"}. A client summary ("PC2M") is also kept in the home controller's load summary
    // under the device's uuid.
    Q_INVOKABLE static QVariantMap view(HomeController *home, SubDataModel *record);

private:
    explicit PcMonitorHomeLoad(QObject *parent = nullptr);
};
