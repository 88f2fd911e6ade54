#pragma once

#include "Handler.h"

#include <QVariantMap>

namespace cloudsim {

// Devices: the list, names, icons and rooms of own and shared devices, sharing, binding and unbinding,
// the product catalogue, and the registration of devices and PC clients with the cloud.
class ApiDevice : public Handler
{
public:
    using Handler::Handler;

    QList<Endpoint> endpoints() override;
    // POST /device/register: a device (or a card's PC client) asks for its token and broker account.
    Answer registerDevice(const QByteArray &bodyBytes);

private:
    Answer deviceList(Call &c);
    Answer deviceUpdate(Call &c);
    Answer deviceShareUpdate(Call &c);
    Answer deviceUnbind(Call &c);
    Answer shareAdd(Call &c);
    Answer deviceRoomBind(Call &c);
    Answer deviceConnect(Call &c);
    Answer deviceBind(Call &c);
    Answer productTreeList(Call &c);

    QJsonObject deviceEntry(const QVariantMap &row, bool shared, const QString &roomName) const;
};

} // namespace cloudsim
