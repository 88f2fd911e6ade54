/*
 * Runs the cloud's own MQTT session over TLS through Paho's async client and turns its callbacks
 * into this object's signals. start builds the client, installs the connected, lost and message
 * callbacks, then connects. Each callback is queued onto this object's thread, where onConnected
 * and onLost update m_connected and messageArrived is emitted. publish works only while
 * m_connected is true. stop, which the destructor also calls, disconnects and drops the client, so
 * start can be called again afterwards.
 */
#include "CloudBroker.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <mqtt/async_client.h>

namespace cloudsim {

CloudBroker::CloudBroker(QObject *parent)
    : QObject(parent)
{}

CloudBroker::~CloudBroker()
{
    stop();
}

void CloudBroker::start(const Settings &s)
{
    const std::string uri = "ssl://" + s.host.toStdString() + ":" + std::to_string(s.port);
    // The process id in the client id keeps two simulators on one broker from using the same id,
    // which would make the broker drop one of them.
    m_client = std::make_unique<mqtt::async_client>(uri, "cloudsim-" + std::to_string(::getpid()));
    // The QPointer is checked on Paho's thread before queuing and again when the queued call runs,
    // because the object may be destroyed between the two.
    QPointer<CloudBroker> self(this);
    m_client->set_connected_handler([self](const std::string &) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->onConnected();
                },
                Qt::QueuedConnection);
    });
    m_client->set_connection_lost_handler([self](const std::string &) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->onLost();
                },
                Qt::QueuedConnection);
    });
    m_client->set_message_callback([self](mqtt::const_message_ptr msg) {
        // Topic and payload are copied into Qt types while still on Paho's thread, so the queued
        // lambda owns its data and does not depend on msg living on.
        const QString topic = QString::fromStdString(msg->get_topic());
        const std::string p = msg->get_payload_str();
        const QByteArray payload(p.data(), qsizetype(p.size()));
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, topic, payload] {
                    if (self)
                        emit self->messageArrived(topic, payload);
                },
                Qt::QueuedConnection);
    });

    auto ssl = mqtt::ssl_options_builder()
                   .trust_store(s.caFile.toStdString())
                   .enable_server_cert_auth(true)
                   .verify(true)
                   .finalize();
    // With a clean session and automatic reconnect (1 s first, up to 5 s), the broker forgets
    // subscriptions on every reconnect. That is why onConnected subscribes again.
    auto opts = mqtt::connect_options_builder()
                    .mqtt_version(MQTTVERSION_3_1_1)
                    .clean_session(true)
                    .keep_alive_interval(std::chrono::seconds(10))
                    .automatic_reconnect(std::chrono::seconds(1), std::chrono::seconds(5))
                    .user_name(s.user.toStdString())
                    .password(s.password.toStdString())
                    .ssl(std::move(ssl))
                    .finalize();
    // connect only starts the attempt. Success is reported later through the connected handler,
    // and an exception here covers only errors raised immediately, which are logged.
    try {
        m_client->connect(opts);
    } catch (const mqtt::exception &e) {
        qWarning() << "cloud broker session: connect failed:" << e.what();
    }
}

void CloudBroker::stop()
{
    if (!m_client)
        return;
    try {
        // The wait is capped at 2 s so that shutdown cannot hang on an unresponsive broker.
        if (m_client->is_connected())
            m_client->disconnect()->wait_for(std::chrono::seconds(2));
    } catch (const mqtt::exception &) {
        // Going away anyway.
    }
    m_client.reset();
    // After a stop, publish answers false until a new start connects again.
    m_connected = false;
}

bool CloudBroker::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_client || !m_connected)
        return false;
    try {
        // Paho's delivery token is not waited on, so true means the message was queued, not that
        // it was delivered.
        m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), qos, retain);
        return true;
    } catch (const mqtt::exception &e) {
        qWarning() << "cloud broker session: publish dropped:" << e.what();
        return false;
    }
}

void CloudBroker::onConnected()
{
    m_connected = true;
    qInfo() << "cloud broker session connected";
    try {
        // Clean session: subscribe afresh after every (re)connect.
        m_client->subscribe("su/+/+/server", 0);
    } catch (const mqtt::exception &e) {
        qWarning() << "cloud broker session: subscribe failed:" << e.what();
    }
    emit connectedChanged(true);
}

// Paho reconnects on its own, and the next success comes back through onConnected with
// connectedChanged(true).
void CloudBroker::onLost()
{
    m_connected = false;
    qWarning() << "cloud broker session lost; reconnecting";
    emit connectedChanged(false);
}

} // namespace cloudsim
