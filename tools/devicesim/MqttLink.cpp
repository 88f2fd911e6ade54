/*
 * Wraps one Paho async client so that connecting, retrying, subscribing and publishing are all
 * driven from the owning Qt thread. open builds the TLS address, the callbacks and the connect
 * options, then attempt starts a connect. Paho's callbacks and the Listener's failure report are
 * posted back as queued calls guarded by a QPointer, so a link destroyed in between is skipped.
 * onConnected sets the connected flag, subscribes again and signals; onLost and close clear the
 * flag. A refused attempt re-arms the single-shot retry timer.
 */
#include "MqttLink.h"

#include <QDebug>
#include <QJsonDocument>
#include <QPointer>

#include <mqtt/async_client.h>

namespace devicesim {

// Reports the outcome of a connect attempt (Paho retries by itself only after a first success).
class MqttLink::Listener : public mqtt::iaction_listener
{
public:
    explicit Listener(MqttLink *link)
        : m_link(link)
    {}
    void on_failure(const mqtt::token &) override
    {
        // The pointer is checked again on the Qt thread, because the link can be destroyed between
        // Paho's thread posting the call and the event loop running it.
        QPointer<MqttLink> self = m_link;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->onAttemptFailed();
            },
            Qt::QueuedConnection);
    }
    // Success needs nothing here: the connected handler reports the new session.
    void on_success(const mqtt::token &) override {}

private:
    QPointer<MqttLink> m_link;
};

MqttLink::MqttLink(QObject *parent)
    : QObject(parent)
{
    // The retry timer is only started after a failed attempt; it fires once, 2 s later, and calls
    // attempt.
    m_retry.setSingleShot(true);
    m_retry.setInterval(2000);
    connect(&m_retry, &QTimer::timeout, this, &MqttLink::attempt);
}

MqttLink::~MqttLink()
{
    // Resetting the client here makes it go before the listener and options, which the reverse
    // destruction order of the members would otherwise free first.
    close();
}

void MqttLink::open(const Settings &s)
{
    // Closing first means reopening replaces any earlier session and emits connectedChanged(false)
    // if one was up.
    close();
    m_settings = s;
    const std::string uri = "ssl://" + s.host.toStdString() + ":" + std::to_string(s.port);
    m_client = std::make_unique<mqtt::async_client>(uri, s.clientId.toStdString());
    m_listener = std::make_unique<Listener>(this);
    QPointer<MqttLink> self(this);
    m_client->set_connected_handler([self](const std::string &) {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->onConnected();
            },
            Qt::QueuedConnection);
    });
    m_client->set_connection_lost_handler([self](const std::string &) {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->onLost();
            },
            Qt::QueuedConnection);
    });
    // Parsing runs on Paho's thread; only JSON objects are forwarded, with topic and object
    // captured by value.
    m_client->set_message_callback([self](mqtt::const_message_ptr msg) {
        const QString topic = QString::fromStdString(msg->get_topic());
        const std::string p = msg->get_payload_str();
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(p.data(), qsizetype(p.size())));
        if (!doc.isObject())
            return; // not a message of the protocol
        const QJsonObject o = doc.object();
        QMetaObject::invokeMethod(
            self.data(),
            [self, topic, o] {
                if (self)
                    emit self->messageArrived(topic, o);
            },
            Qt::QueuedConnection);
    });

    auto ssl = mqtt::ssl_options_builder()
                   .trust_store(s.caFile.toStdString())
                   .enable_server_cert_auth(true)
                   .verify(true)
                   .finalize();
    auto builder = mqtt::connect_options_builder();
    // A clean session drops subscriptions on every reconnect, which is why onConnected subscribes
    // each time; automatic reconnects wait between 1 and 4 s.
    builder.mqtt_version(MQTTVERSION_3_1_1)
        .clean_session(true)
        .keep_alive_interval(std::chrono::seconds(5))
        .automatic_reconnect(std::chrono::seconds(1), std::chrono::seconds(4))
        .user_name(s.user.toStdString())
        .password(s.password.toStdString())
        .ssl(std::move(ssl));
    // The will goes out at QoS 1, not retained, if the session drops without a disconnect.
    if (!s.willTopic.isEmpty())
        builder.will(mqtt::message(s.willTopic.toStdString(), s.willPayload.constData(), size_t(s.willPayload.size()),
                                   1, false));
    m_options = std::make_unique<mqtt::connect_options>(builder.finalize());
    attempt();
}

void MqttLink::attempt()
{
    // A stale retry after close or after a reconnect does nothing.
    if (!m_client || m_connected)
        return;
    try {
        // connect is asynchronous: a refusal arrives later through the Listener, while an
        // exception here is an immediate failure that is retried after 2 s.
        m_client->connect(*m_options, nullptr, *m_listener);
    } catch (const mqtt::exception &e) {
        qWarning().noquote() << m_settings.clientId << "connect failed:" << e.what();
        m_retry.start();
    }
}

void MqttLink::close()
{
    m_retry.stop();
    if (!m_client)
        return;
    try {
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(std::chrono::seconds(2));
    } catch (const mqtt::exception &) {
        // Going away anyway.
    }
    m_client.reset();
    // connectedChanged(false) is emitted only on a real change from connected.
    const bool was = m_connected;
    m_connected = false;
    if (was)
        emit connectedChanged(false);
}

bool MqttLink::publish(const QString &topic, const QJsonObject &message, int qos, bool retain)
{
    // Nothing is queued while disconnected; the caller sees false.
    if (!m_client || !m_connected)
        return false;
    const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
    try {
        // true means the message was handed to the client, not that it was delivered.
        m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), qos, retain);
        return true;
    } catch (const mqtt::exception &e) {
        qWarning().noquote() << m_settings.clientId << "publish dropped:" << e.what();
        return false;
    }
}

void MqttLink::onConnected()
{
    if (!m_client)
        return;
    m_connected = true;
    try {
        // Each topic is subscribed at QoS 1; an exception skips the remaining topics, but
        // connectedChanged(true) is still emitted.
        for (const QString &t : std::as_const(m_settings.topics))
            m_client->subscribe(t.toStdString(), 1);
    } catch (const mqtt::exception &e) {
        qWarning().noquote() << m_settings.clientId << "subscribe failed:" << e.what();
    }
    emit connectedChanged(true);
}

void MqttLink::onLost()
{
    // Avoids a second false signal when close already cleared the flag.
    if (!m_connected)
        return;
    m_connected = false;
    emit connectedChanged(false);
}

void MqttLink::onAttemptFailed()
{
    // The session may have been closed or reconnected since the failure was posted.
    if (!m_client || m_connected)
        return;
    qWarning().noquote() << m_settings.clientId << "broker refused or unreachable; retrying";
    m_retry.start();
}

} // namespace devicesim
