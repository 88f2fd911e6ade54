/*
 * Keeps a process-wide list of device kinds in a function-local static, where each product type
 * appears at most once; lookups and the route table are read from it.
 */
#include "home/DeviceKind.h"

namespace {
QList<DeviceKind> &installed()
{
    static QList<DeviceKind> kinds;
    return kinds;
}
} // namespace

void DeviceKinds::install(const QList<DeviceKind> &kinds)
{
    // The list is rebuilt from scratch; a product type given twice keeps the first one's position
    // with the later one's contents.
    installed().clear();
    for (const DeviceKind &kind : kinds)
        add(kind);
}

// Replacing in place keeps the kind's position, and with it the order of the routes.
void DeviceKinds::add(const DeviceKind &kind)
{
    QList<DeviceKind> &kinds = installed();
    for (DeviceKind &k : kinds) {
        if (k.productType == kind.productType) {
            k = kind;
            return;
        }
    }
    kinds.append(kind);
}

// The pointer points into the list and should not be kept across a later install or add, which may
// move or replace the entry.
const DeviceKind *DeviceKinds::find(const QString &productType)
{
    for (const DeviceKind &k : installed()) {
        if (k.productType == productType)
            return &k;
    }
    return nullptr;
}

const QList<DeviceKind> &DeviceKinds::all()
{
    return installed();
}

QList<RouteNode> DeviceKinds::routes()
{
    QList<RouteNode> out;
    for (const DeviceKind &k : installed()) {
        // A kind with no routes function adds nothing.
        if (k.routes)
            out += k.routes();
    }
    return out;
}
