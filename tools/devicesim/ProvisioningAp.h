#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QStringList>

// The access point of a device waiting to be provisioned: plain HTTP, the calls "/getWifiList",
// "/getInfo", "/Config" and "/StopConfig", each a POST of the client's request document. After
// "/Config" the device "joins" the named network, registers with the cloud and goes online; after
// "/StopConfig" (once online) the access point closes. A reset of the device opens it again.
namespace devicesim {

class SimDevice;

class ProvisioningAp : public QAbstractHttpServer
{
    Q_OBJECT
public:
    ProvisioningAp(SimDevice *device, const QHostAddress &address, int port, QObject *parent = nullptr);

    bool open();
    void closeAp();
    bool isOpen() const { return m_open; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    SimDevice *m_device;
    QHostAddress m_address;
    int m_port;
    bool m_open = false;
    bool m_joining = false;
    QStringList m_networks;
};

} // namespace devicesim
