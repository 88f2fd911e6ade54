#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace mqtt {
class async_client;
}

// The cloud's own broker session: it listens to every device's server topic (so that the device
// list can tell who is online and what each device said last) and publishes for the job service and
// on users' topics. Paho calls back on its own threads; every callback hops to this object's thread.
namespace cloudsim {

class CloudBroker : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString host;
        int port = 0;
        QString caFile;
        QString user;
        QString password;
    };

    explicit CloudBroker(QObject *parent = nullptr);
    ~CloudBroker() override;

    void start(const Settings &settings);
    void stop();
    bool connected() const { return m_connected; }
    // Fire and forget; a publish while disconnected is dropped and answers false.
    bool publish(const QString &topic, const QByteArray &payload, int qos = 0, bool retain = false);

signals:
    void messageArrived(const QString &topic, const QByteArray &payload);
    void connectedChanged(bool connected);

private:
    void onConnected();
    void onLost();

    std::unique_ptr<mqtt::async_client> m_client;
    bool m_connected = false;
};

} // namespace cloudsim
