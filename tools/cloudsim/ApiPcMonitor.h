#pragma once

#include "Handler.h"

namespace cloudsim {

// PC monitors: a PC client registered on its own, bound by name. Binding creates the device for
// the user and hands a new simulated PC client to the device simulator (through its spawn folder),
// which registers with the cloud and reports over the broker like any device.
class ApiPcMonitor : public Handler
{
public:
    using Handler::Handler;

    QList<Endpoint> endpoints() override;

private:
    Answer bind(Call &c);
    bool spawnClient(const QString &productName, const QString &chipId, const QString &fw);
};

} // namespace cloudsim
