#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace mqtt {
class async_client;
class connect_options;
} // namespace mqtt

// One broker session of a simulated device or PC client (its own credentials and client id). Paho
// calls back on its own threads; every callback hops to this object's thread at once.
namespace devicesim {

class MqttLink : public QObject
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
        QString clientId;
        QStringList topics; // subscribed after every (re)connect
        QString willTopic;  // empty: no will
        QByteArray willPayload;
    };

    explicit MqttLink(QObject *parent = nullptr);
    ~MqttLink() override;

    void open(const Settings &settings);
    void close();
    bool isOpen() const { return bool(m_client); }
    bool connected() const { return m_connected; }
    bool publish(const QString &topic, const QJsonObject &message, int qos = 0, bool retain = false);

signals:
    void connectedChanged(bool connected);
    void messageArrived(const QString &topic, const QJsonObject &message);

private:
    class Listener;
    void attempt();
    void onConnected();
    void onLost();
    void onAttemptFailed();

    std::unique_ptr<mqtt::async_client> m_client;
    std::unique_ptr<mqtt::connect_options> m_options;
    std::unique_ptr<Listener> m_listener;
    Settings m_settings;
    QTimer m_retry;
    bool m_connected = false;
};

} // namespace devicesim
