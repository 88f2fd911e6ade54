#pragma once

#include "core/RouteTable.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

class DeviceModel;

// What the home needs to know of one device kind: its product type, the route of its device
// screen, the block its home card shows, and the routes the kind adds to the table (placed under
// "/", so "/sensor/pcsw" is written as is). Each kind's folder defines one; the application's
// composition root lists them once (DeviceKinds::install).
struct DeviceKind
{
    QString productType;
    QString route;
    // The home card's block: a QML file whose root declares `required property deviceModel device`
    // and `required property SubDataModel liveState` (and `required property HomeController
    // controller` when blockTakesController); the card frame loads it once.
    QUrl homeBlock;
    // The block also receives the home controller as its "controller" property.
    bool blockTakesController = false;
    std::function<QList<RouteNode>()> routes = {};
};

// The installed kinds, looked up by product type.
class DeviceKinds
{
public:
    static void install(const QList<DeviceKind> &kinds);
    // Adds or replaces one kind (tests and benchmarks plug their own in).
    static void add(const DeviceKind &kind);
    static const DeviceKind *find(const QString &productType);
    static const QList<DeviceKind> &all();
    // Every kind's routes, in the order the kinds were installed.
    static QList<RouteNode> routes();
};
