#include "messaging/MqttClient.h"

#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <mqtt/async_client.h>
#include <openssl/x509.h>

#include <algorithm>
#include <deque>

// What a Paho thread hands to the UI thread.
struct MqttEvent
{
    enum Kind { Connected, ConnectFailed, Lost, Disconnected, Subscribed, SubscribeFailed, Message, Published };
    Kind kind = Message;
    bool flag = false; // Message: retained; Published: acknowledged
    quint64 id = 0;    // Published: the number publishAcknowledged() answered
    int qos = 0;
    QString text; // cause or reason
    QString topic;
    QStringList topics;
    QByteArray payload;
};

// Shared by the client and every Paho callback. The target is cleared (under the lock) before the
// client goes away, so a late callback never posts to a deleted object.
struct MqttClient::Inbox
{
    QMutex mutex;
    MqttClient *target = nullptr;
    std::deque<MqttEvent> events;
    qsizetype queuedBytes = 0;
    qsizetype maxMessageBytes = 0;
    qsizetype maxQueuedBytes = 0;
    qint64 dropped = 0;

    // Whether a message of this size may be taken in; counts it as dropped when not.
    bool accepts(qsizetype size)
    {
        QMutexLocker lock(&mutex);
        if (size <= maxMessageBytes && queuedBytes + size <= maxQueuedBytes)
            return true;
        ++dropped;
        return false;
    }

    void push(MqttEvent &&event)
    {
        QMutexLocker lock(&mutex);
        if (!target)
            return;
        const bool wake = events.empty();
        queuedBytes += event.payload.size();
        events.push_back(std::move(event));
        // One wake-up per batch: the UI thread drains everything queued until then.
        if (wake)
            QMetaObject::invokeMethod(target, &MqttClient::drain, Qt::QueuedConnection);
    }
};

namespace {

// How many events one turn of the UI loop handles before letting other work (painting, timers) in.
constexpr int kDrainBatch = 2048;

QString connectFailure(int rc)
{
    // CONNACK refusals of MQTT 3.1.1 arrive as their return codes.
    switch (rc) {
    case 1:
        return QStringLiteral("refused: unacceptable protocol version");
    case 2:
        return QStringLiteral("refused: client id rejected");
    case 3:
        return QStringLiteral("refused: server unavailable");
    case 4:
        return QStringLiteral("refused: bad user name or password");
    case 5:
        return QStringLiteral("refused: not authorised");
    default:
        break;
    }
    const std::string text = mqtt::exception::error_str(rc);
    return QStringLiteral("connect failed (%1)%2")
        .arg(rc)
        .arg(text.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(text));
}

QStringList topicsOf(const mqtt::token &token)
{
    QStringList out;
    if (const auto topics = token.get_topics()) {
        for (size_t i = 0; i < topics->size(); ++i)
            out << QString::fromStdString((*topics)[i]);
    }
    return out;
}

// Where the system's CAs are kept as one PEM file: OpenSSL's default certificate file (or the one
// SSL_CERT_FILE names) on Linux; empty elsewhere.
QString systemCaFile()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    const QByteArray fromEnv = qgetenv(X509_get_default_cert_file_env());
    return fromEnv.isEmpty() ? QString::fromLocal8Bit(X509_get_default_cert_file()) : QFile::decodeName(fromEnv);
#else
    return {};
#endif
}

// The system's CAs as PEM text. Where they are kept as one file it is taken as it is: reading and
// parsing every certificate of the system's store held the UI for a few hundred milliseconds right
// after the first frame. Elsewhere (Windows, macOS, the phones, or a Linux without that file) the
// store is the one Qt knows.
QByteArray systemCaPem(const QString &systemFile)
{
    QFile file(systemFile);
    if (!systemFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        QByteArray pem = file.readAll();
        if (pem.contains("-----BEGIN CERTIFICATE-----"))
            return pem;
    }
    QByteArray pem;
    const QList<QSslCertificate> certs = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &c : certs)
        pem += c.toPem();
    return pem;
}

// The file of CAs a broker certificate may chain to: the system's CAs plus the configured extra CA
// (a private one, such as the local stack's). Paho loads either one trust file or OpenSSL's
// defaults, so with an extra CA both are written together, once per run and pair of sources, into
// a private file. Without one, Paho takes OpenSSL's defaults, except where those are empty.
QString trustFile(const QString &extraCaFile)
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    if (extraCaFile.isEmpty())
        return {};
#endif
    static QTemporaryDir dir;
    static QHash<QString, QString> written;
    const QString systemFile = systemCaFile();
    const QString key = systemFile + QLatin1Char('\n') + extraCaFile;
    if (const auto it = written.constFind(key); it != written.cend())
        return it.value();
    QByteArray pem = systemCaPem(systemFile);
    if (!extraCaFile.isEmpty()) {
        QFile extra(extraCaFile);
        if (extra.open(QIODevice::ReadOnly))
            pem += '\n' + extra.readAll();
    }
    QString path = extraCaFile; // empty: OpenSSL's defaults
    if (dir.isValid() && !pem.isEmpty()) {
        QSaveFile out(dir.filePath(QStringLiteral("trust-%1.pem").arg(written.size())));
        if (out.open(QIODevice::WriteOnly) && out.write(pem) == pem.size() && out.commit())
            path = out.fileName();
    }
    written.insert(key, path);
    return path;
}

} // namespace

// Completion of connect, subscribe and disconnect requests.
class MqttClient::Listener : public mqtt::iaction_listener
{
public:
    enum Kind { Connect, Subscribe, Disconnect, Publish };
    Listener(Kind kind, std::shared_ptr<Inbox> inbox)
        : m_kind(kind)
        , m_inbox(std::move(inbox))
    {}

    void on_success(const mqtt::token &token) override
    {
        MqttEvent e;
        switch (m_kind) {
        case Connect:
            return; // the connected handler reports it, for the first attempt and for reconnections
        case Subscribe:
            e.kind = MqttEvent::Subscribed;
            e.topics = topicsOf(token);
            break;
        case Disconnect:
            e.kind = MqttEvent::Disconnected;
            break;
        case Publish:
            e.kind = MqttEvent::Published;
            e.flag = true;
            e.id = quint64(reinterpret_cast<quintptr>(token.get_user_context()));
            break;
        }
        m_inbox->push(std::move(e));
    }

    void on_failure(const mqtt::token &token) override
    {
        MqttEvent e;
        switch (m_kind) {
        case Connect:
            e.kind = MqttEvent::ConnectFailed;
            e.text = connectFailure(token.get_return_code());
            break;
        case Subscribe:
            e.kind = MqttEvent::SubscribeFailed;
            e.topics = topicsOf(token);
            e.text = QString::fromStdString(mqtt::exception::error_str(token.get_return_code()));
            break;
        case Disconnect:
            // The connection is gone either way.
            e.kind = MqttEvent::Disconnected;
            break;
        case Publish:
            e.kind = MqttEvent::Published;
            e.id = quint64(reinterpret_cast<quintptr>(token.get_user_context()));
            break;
        }
        m_inbox->push(std::move(e));
    }

private:
    Kind m_kind;
    std::shared_ptr<Inbox> m_inbox;
};

MqttClient::MqttClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_inbox(std::make_shared<Inbox>())
{
    m_inbox->target = this;
    m_inbox->maxMessageBytes = m_options.maxMessageBytes;
    m_inbox->maxQueuedBytes = m_options.maxQueuedBytes;
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_active && !attempt())
            scheduleReconnect();
    });
}

MqttClient::~MqttClient()
{
    {
        QMutexLocker lock(&m_inbox->mutex);
        m_inbox->target = nullptr;
        m_inbox->events.clear();
    }
    m_retryTimer.stop();
    if (m_client) {
        try {
            if (m_client->is_connected())
                m_client->disconnect(0)->wait_for(std::chrono::milliseconds(500));
        } catch (const std::exception &) {
            // Not connected: nothing to end.
        }
        m_client.reset();
    }
}

qint64 MqttClient::droppedMessages() const
{
    QMutexLocker lock(&m_inbox->mutex);
    return m_inbox->dropped;
}

QString MqttClient::serverUri() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(m_options.secure ? QStringLiteral("ssl") : QStringLiteral("tcp"), m_options.host)
        .arg(m_options.port);
}

bool MqttClient::open()
{
    if (m_active)
        return true;
    m_lastError.clear();
    try {
        if (!m_client) {
            m_client = std::make_unique<mqtt::async_client>(serverUri().toStdString(), m_options.clientId.toStdString(),
                                                            mqtt::create_options(MQTTVERSION_3_1_1));
            m_connectListener = std::make_unique<Listener>(Listener::Connect, m_inbox);
            m_publishListener = std::make_unique<Listener>(Listener::Publish, m_inbox);
            m_subscribeListener = std::make_unique<Listener>(Listener::Subscribe, m_inbox);
            m_disconnectListener = std::make_unique<Listener>(Listener::Disconnect, m_inbox);

            std::weak_ptr<Inbox> inbox = m_inbox;
            m_client->set_connected_handler([inbox](const std::string &cause) {
                if (auto box = inbox.lock()) {
                    MqttEvent e;
                    e.kind = MqttEvent::Connected;
                    e.text = QString::fromStdString(cause);
                    box->push(std::move(e));
                }
            });
            m_client->set_connection_lost_handler([inbox](const std::string &cause) {
                if (auto box = inbox.lock()) {
                    MqttEvent e;
                    e.kind = MqttEvent::Lost;
                    e.text = QString::fromStdString(cause);
                    box->push(std::move(e));
                }
            });
            m_client->set_message_callback([inbox](mqtt::const_message_ptr msg) {
                if (!msg)
                    return;
                if (auto box = inbox.lock()) {
                    MqttEvent e;
                    e.kind = MqttEvent::Message;
                    const std::string &topic = msg->get_topic();
                    e.topic = QString::fromUtf8(topic.data(), qsizetype(topic.size()));
                    const mqtt::binary_ref &payload = msg->get_payload_ref();
                    if (!box->accepts(qsizetype(payload.size())))
                        return;
                    e.payload = QByteArray(payload.data(), qsizetype(payload.size()));
                    e.qos = msg->get_qos();
                    e.flag = msg->is_retained();
                    box->push(std::move(e));
                }
            });
        }

        // Paho's own automatic reconnection stays off (see the class comment).
        auto builder = mqtt::connect_options_builder()
                           .mqtt_version(MQTTVERSION_3_1_1)
                           .clean_session(m_options.cleanSession)
                           .keep_alive_interval(std::chrono::seconds(m_options.keepAliveSeconds))
                           .connect_timeout(std::chrono::seconds(m_options.connectTimeoutSeconds));
        if (!m_options.userName.isEmpty())
            builder.user_name(m_options.userName.toStdString());
        if (!m_options.password.isEmpty())
            builder.password(m_options.password.toStdString());
        if (!m_options.willTopic.isEmpty()) {
            builder.will(mqtt::will_options(m_options.willTopic.toStdString(), m_options.willPayload.constData(),
                                            size_t(m_options.willPayload.size()), m_options.willQos,
                                            m_options.willRetain));
        }
        if (m_options.secure) {
            mqtt::ssl_options ssl;
            ssl.set_enable_server_cert_auth(true);
            ssl.set_verify(true); // the certificate must name the host
            const QString trust = trustFile(m_options.caFile);
            if (!trust.isEmpty())
                ssl.set_trust_store(trust.toStdString());
            // No TLS error handler: Paho keeps a pointer to the options it was given, which do not
            // outlive connect(), and calls it from its own thread.
            builder.ssl(std::move(ssl));
        }

        m_connectOptions = std::make_unique<mqtt::connect_options>(builder.finalize());
    } catch (const std::exception &ex) {
        m_lastError = QString::fromLocal8Bit(ex.what());
        return false;
    }
    m_active = true;
    m_reconnecting = false;
    m_retryDelaySeconds = 0;
    if (!attempt()) {
        m_active = false;
        return false;
    }
    return true;
}

bool MqttClient::attempt()
{
    try {
        m_client->connect(*m_connectOptions, nullptr, *m_connectListener);
        return true;
    } catch (const std::exception &ex) {
        m_lastError = QString::fromLocal8Bit(ex.what());
        return false;
    }
}

void MqttClient::scheduleReconnect()
{
    const int min = std::max(1, m_options.reconnectMinSeconds);
    const int max = std::max(min, m_options.reconnectMaxSeconds);
    m_retryDelaySeconds = m_retryDelaySeconds == 0 ? min : std::min(max, 2 * m_retryDelaySeconds);
    m_retryTimer.start(m_retryDelaySeconds * 1000);
}

void MqttClient::close()
{
    m_active = false;
    m_reconnecting = false;
    m_retryTimer.stop();
    if (m_client && m_connected) {
        try {
            m_client->disconnect(0, nullptr, *m_disconnectListener);
            return; // disconnected() follows
        } catch (const std::exception &) {
            // Already gone, the UI thread had not heard yet.
        }
    }
    // An attempt may still be under way: if it succeeds, handleEvent() ends it at once.
    setConnected(false);
    Q_EMIT disconnected();
}

quint64 MqttClient::publishAcknowledged(const QString &topic, const QByteArray &payload, int qos)
{
    if (!m_client || !m_connected || !m_publishListener)
        return 0;
    const quint64 id = ++m_lastPublishId;
    try {
        m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), qos, false,
                          reinterpret_cast<void *>(quintptr(id)), *m_publishListener);
        return id;
    } catch (const std::exception &) {
        return 0;
    }
}

bool MqttClient::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_client || !m_connected)
        return false;
    try {
        m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), qos, retain);
        return true;
    } catch (const std::exception &) {
        // The connection went away before the UI thread heard of it: the publish is dropped.
        return false;
    }
}

bool MqttClient::subscribe(const QStringList &topics, int qos)
{
    if (!m_client || !m_connected || topics.isEmpty())
        return false;
    std::vector<std::string> filters;
    filters.reserve(size_t(topics.size()));
    for (const QString &t : topics)
        filters.push_back(t.toStdString());
    try {
        m_client->subscribe(mqtt::string_collection::create(std::move(filters)),
                            mqtt::iasync_client::qos_collection(size_t(topics.size()), qos), nullptr,
                            *m_subscribeListener);
        return true;
    } catch (const std::exception &ex) {
        m_lastError = QString::fromLocal8Bit(ex.what());
        return false;
    }
}

void MqttClient::setConnected(bool on)
{
    if (m_connected == on)
        return;
    m_connected = on;
    Q_EMIT connectedChanged();
}

void MqttClient::drain()
{
    std::deque<MqttEvent> batch;
    {
        QMutexLocker lock(&m_inbox->mutex);
        if (qsizetype(m_inbox->events.size()) <= kDrainBatch) {
            batch.swap(m_inbox->events);
            m_inbox->queuedBytes = 0;
        } else {
            for (int i = 0; i < kDrainBatch; ++i) {
                m_inbox->queuedBytes -= m_inbox->events.front().payload.size();
                batch.push_back(std::move(m_inbox->events.front()));
                m_inbox->events.pop_front();
            }
            // The queue stays non-empty, so no callback posts a wake-up: post the next turn here.
            QMetaObject::invokeMethod(this, &MqttClient::drain, Qt::QueuedConnection);
        }
    }
    for (const MqttEvent &e : batch)
        handleEvent(e);
}

void MqttClient::handleEvent(const MqttEvent &e)
{
    switch (e.kind) {
    case MqttEvent::Message:
        Q_EMIT messageReceived(e.topic, e.payload, e.qos, e.flag);
        return;
    case MqttEvent::Published:
        Q_EMIT publishFinished(e.id, e.flag);
        return;
    case MqttEvent::Connected: {
        if (!m_active) {
            // close() came while the attempt was under way: end what has just been opened, quietly.
            try {
                m_client->disconnect(0);
            } catch (const std::exception &) {}
            return;
        }
        const bool reconnected = m_reconnecting;
        m_reconnecting = false;
        m_retryDelaySeconds = 0;
        setConnected(true);
        Q_EMIT connected(reconnected);
        return;
    }
    case MqttEvent::ConnectFailed:
        m_lastError = e.text;
        if (!m_active)
            return;
        if (m_reconnecting) {
            scheduleReconnect();
            return;
        }
        // A failed first attempt is final; the next open() tries again.
        m_active = false;
        setConnected(false);
        Q_EMIT connectFailed(m_lastError);
        return;
    case MqttEvent::Lost:
        setConnected(false);
        if (!m_active)
            return;
        if (m_options.automaticReconnect) {
            m_reconnecting = true;
            Q_EMIT connectionLost(e.text);
            scheduleReconnect();
        } else {
            m_active = false;
            Q_EMIT connectionLost(e.text);
            Q_EMIT disconnected();
        }
        return;
    case MqttEvent::Disconnected:
        setConnected(false);
        Q_EMIT disconnected();
        return;
    case MqttEvent::Subscribed:
        Q_EMIT subscribed(e.topics);
        return;
    case MqttEvent::SubscribeFailed:
        m_lastError = e.text;
        Q_EMIT subscribeFailed(e.topics, e.text);
        return;
    }
}
