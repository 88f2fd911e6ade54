#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace mqtt {
class async_client;
class connect_options;
} // namespace mqtt
struct MqttEvent;

// One broker connection: MQTT 3.1.1, over TLS when asked, with user name and password, clean session,
// keep-alive and automatic reconnection, driven by the Paho asynchronous client.
//
// Paho calls back on its own threads. Every callback only appends an event to this client's inbox
// and wakes the UI thread; everything visible (signals, the connected flag) happens there, in the
// order the events came. Connecting never blocks: open() starts the attempt and returns.
//
// Reconnection is this class's own, on a UI-thread timer, rather than Paho's: Paho's keeps going
// after a disconnect() made between two of its attempts (the call answers "not connected" and the
// next attempt still runs), so a session stopped while the broker was away would come back on its
// own. Here close() stops it for certain, and a failed first attempt is never retried.
class MqttClient : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Broker clients are made by the device message state")
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(QString serverUri READ serverUri CONSTANT)
public:
    struct Options
    {
        QString host;
        int port = 1315;
        bool secure = true;
        QString clientId;
        QString userName;
        QString password;
        int keepAliveSeconds = 3;
        bool cleanSession = true;
        bool automaticReconnect = true;
        // Delays between reconnection attempts: doubled from min up to max.
        int reconnectMinSeconds = 1;
        int reconnectMaxSeconds = 4;
        int connectTimeoutSeconds = 10;
        // A CA file trusted in addition to the system's trust store; certificate and host name checks
        // are always on.
        QString caFile;
        // No will when willTopic is empty.
        QString willTopic;
        QByteArray willPayload;
        int willQos = 1;
        bool willRetain = false;
        // Incoming messages larger than this are dropped as they arrive, before they are copied or
        // parsed: a device status is a few hundred bytes, a PC screen thumbnail some kilobytes.
        qsizetype maxMessageBytes = 256 * 1024;
        // Messages waiting for the UI thread hold at most this many payload bytes; more are dropped
        // until it catches up, so a flood never grows memory without bound.
        qsizetype maxQueuedBytes = 8 * 1024 * 1024;
    };

    explicit MqttClient(Options options, QObject *parent = nullptr);
    ~MqttClient() override;

    const Options &options() const { return m_options; }
    QString serverUri() const;
    // The connection as the UI thread last heard of it.
    bool isConnected() const { return m_connected; }
    // True from open() until close() (or a failed first attempt): the client wants to be connected.
    bool isActive() const { return m_active; }

    // Starts connecting; the outcome arrives as connected() or connectFailed(). Answers false (and
    // emits nothing) when the attempt could not even start, for example on a malformed option.
    bool open();
    // Ends the connection and the automatic reconnection; disconnected() follows.
    void close();

    // Publishes when connected; answers false and drops the message otherwise (nothing is queued).
    bool publish(const QString &topic, const QByteArray &payload, int qos = 0, bool retain = false);
    // Publishes when connected and reports the outcome as publishFinished(id, ...): at QoS 1, true
    // once the broker has acknowledged the message (it has taken it in under the access rules then
    // in force). Answers the id, or 0 (and reports nothing) when the message could not go out.
    quint64 publishAcknowledged(const QString &topic, const QByteArray &payload, int qos = 1);
    // Subscribes every topic in one request; answers false when not connected. subscribed() or
    // subscribeFailed() follows.
    bool subscribe(const QStringList &topics, int qos = 0);

    // The text of the last failure (connect, subscribe, TLS), for diagnostics and tests.
    QString lastError() const { return m_lastError; }
    // Incoming messages dropped for their size or for a full queue since this client was made.
    qint64 droppedMessages() const;

Q_SIGNALS:
    // reconnected: false after open()'s attempt, true after an automatic reconnection.
    void connected(bool reconnected);
    void connectFailed(const QString &reason);
    // The connection dropped; with automatic reconnection on, attempts follow on their own until
    // one succeeds (connected(true)) or close() is called.
    void connectionLost(const QString &cause);
    void disconnected();
    void subscribed(const QStringList &topics);
    void subscribeFailed(const QStringList &topics, const QString &reason);
    void messageReceived(const QString &topic, const QByteArray &payload, int qos, bool retained);
    void publishFinished(quint64 id, bool acknowledged);
    void connectedChanged();

private:
    struct Inbox;
    class Listener;
    friend class Listener;

    void drain();
    void setConnected(bool on);
    void handleEvent(const MqttEvent &event);
    bool attempt();
    void scheduleReconnect();

    Options m_options;
    std::shared_ptr<Inbox> m_inbox;
    std::unique_ptr<mqtt::async_client> m_client;
    std::unique_ptr<mqtt::connect_options> m_connectOptions;
    std::unique_ptr<Listener> m_connectListener;
    std::unique_ptr<Listener> m_subscribeListener;
    std::unique_ptr<Listener> m_disconnectListener;
    std::unique_ptr<Listener> m_publishListener;
    quint64 m_lastPublishId = 0;
    bool m_connected = false;
    bool m_active = false;
    bool m_reconnecting = false; // between a lost connection and the next success
    int m_retryDelaySeconds = 0;
    QTimer m_retryTimer;
    QString m_lastError;
};
