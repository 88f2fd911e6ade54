// The device-list answer body of the home screen: any bytes either fail to decode as a whole or
// give devices, rooms and counters that keep the home's invariants (the all-devices room first,
// topics only for devices with a product name and a token, uuids and client ids derived).
#include "home/HomeController.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const Result<HomeListData> decoded = HomeListData::fromJson(doc.object(), QStringLiteral("all"));
    if (!decoded) {
        if (decoded.error().isEmpty())
            std::abort();
        return 0;
    }
    const HomeListData &list = decoded.value();
    if (list.rooms.isEmpty() || list.rooms.first().id != 0 || list.rooms.first().roomName != QLatin1String("all"))
        std::abort();
    for (const DeviceModel &d : list.devices) {
        const bool topics = !d.productName.isEmpty() && !d.token.isEmpty();
        if (topics != !d.serverTopic.isEmpty() || topics != !d.clientTopic.isEmpty())
            std::abort();
        if (d.uuid != d.productName + QLatin1Char('_') + d.token)
            std::abort();
        if (d.clientId != d.productName + QLatin1Char('_') + d.chipId)
            std::abort();
        if (d.mode.isEmpty())
            std::abort();
    }
    if (list.hasHomes == list.homes.isEmpty())
        std::abort();
    // Every room has a tab key that gives its id back.
    for (const RoomModel &r : list.rooms) {
        if (HomeController::roomIdOfTabKey(HomeController::roomTabKey(r.id)) != r.id)
            std::abort();
    }
    return 0;
}
