#pragma once

#include "messaging/MQTTClass.h"
#include "messaging/MqttClient.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class CacheUtils;

// The device message state: the user's broker connection and the device message protocol on it.
// Every controller owns one; only the home controller's is ever connected, and the others reach the
// connection through it. Creating one is cheap: no broker client exists before connectServer().
class MQTTState : public MQTTClass
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Every controller owns one")
    Q_PROPERTY(QVariantMap clients READ clients NOTIFY clientsChanged)
    Q_PROPERTY(MqttClient *officeClient READ officeClient NOTIFY officeClientChanged)
public:
    // The store key of the random installation id (kept across sign-outs with the installation's
    // other settings).
    static inline const QString kInstallationIdKey = QStringLiteral("installation_id");

    explicit MQTTState(QObject *parent = nullptr);
    ~MQTTState() override;

    // host + ":" + port → MqttClient.
    QVariantMap clients() const;
    MqttClient *client(const QString &key) const { return m_clients.value(key); }
    QString registryKey() const;
    MqttClient *officeClient() const { return m_officeClient; }

    // Connects the user's connection when it is down (state -1) and the user has broker credentials.
    Q_INVOKABLE void connectOfficeServer(const QString &authKey, const QString &authSecret);
    // Ends the user's connection and its automatic reconnection; the state is -1 at once, so a
    // connectOfficeServer() right after opens a new one.
    Q_INVOKABLE void stopOfficeServer();
    // Answers the connected client under host:port, or a new one whose attempt has started (state 0;
    // the outcome arrives through the broker callbacks).
    MqttClient *connectServer(const QString &host, int port, const QString &userName, const QString &password,
                              bool secure);

    // A non-empty client id is kept; otherwise the id is made from the client information map.
    Q_INVOKABLE QString getClientId(const QString &clientId, const QString &userName = QString()) const;
    // A short form of the brand (its ASCII letters and digits, at most 10 of them; the platform
    // name when there is none) + "_" + the installation id: at most 23 characters, one per
    // installation. Brand and machine facts alone are shared by many installations, which would
    // knock each other off the broker.
    static QString clientIdFromInfo(const QVariantMap &info, const std::function<QString()> &installationId);
    // The random installation id kept in the store, made on first use.
    static QString installationId(CacheUtils *store);

    // Subscribes `topics` once connected, trying again every 5 seconds until then.
    Q_INVOKABLE void officeSubscribeTopic();
    // Subscribes the topics with QoS 0; false when the client is not connected.
    bool subscribeTopic(MqttClient *client, const QStringList &topics);
    // Publishes the message's JSON text when the registry's client is connected; otherwise drops it
    // (nothing is queued). Answers whether it was handed to the broker.
    Q_INVOKABLE bool officePublishTopic(const QString &topic, const QVariantMap &message, int qualityOfService = 0,
                                        bool retain = false);
    bool officePublishJson(const QString &topic, const QJsonObject &message, int qualityOfService = 0,
                           bool retain = false);
    // Starts handing the client's messages to receive().
    void mqttSubListen(MqttClient *client);
    // One message: the device message protocol's receive rules.
    void receive(const QString &topic, const QByteArray &payload);
    // The silence check: an online device silent for longer than the limit goes offline once, and
    // "DEVOFF" goes out on its server topic. Runs on a timer while connected.
    void pong();

    // Broker callbacks.
    void onConnected();
    void onAutoReconnect();
    void onAutoReconnected();
    void onDisconnected();
    void onSubscribed();

    // Timing (tests shorten it): the silence check's period and limit, the subscription retry.
    void setPongInterval(int ms);
    int pongInterval() const { return m_pongTimer.interval(); }
    bool pongRunning() const { return m_pongTimer.isActive(); }
    void setSilenceLimit(qint64 ms) { m_silenceLimitMs = ms; }
    qint64 silenceLimit() const { return m_silenceLimitMs; }
    void setSubscribeRetryInterval(int ms) { m_subscribeRetry.setInterval(ms); }
    // Broker client options that are not the protocol's (reconnection delays in tests).
    void setClientTemplate(const MqttClient::Options &options) { m_template = options; }

Q_SIGNALS:
    void clientsChanged();
    void officeClientChanged();

private:
    void adopt(MqttClient *client);
    void forget(MqttClient *client);
    void setOfficeClient(MqttClient *client);
    bool isCurrent(const MqttClient *client) const;

    QHash<QString, MqttClient *> m_clients;
    QSet<const MqttClient *> m_listening;
    QPointer<MqttClient> m_officeClient;
    MqttClient::Options m_template;
    QTimer m_pongTimer;
    QTimer m_subscribeRetry;
    qint64 m_silenceLimitMs = 10000;
};
