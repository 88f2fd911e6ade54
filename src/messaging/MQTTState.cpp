/*
 * Runs the user's broker session and the device protocol on it. connectServer makes or reuses one
 * client per host:port in a registry, and adopt wires that client's callbacks. Each callback first
 * checks that the client is still the registry's, so a replaced client's late signals are ignored.
 * A first connection starts the silence timer, subscribes the topics (retrying until that works)
 * and routes messages into receive(), which folds each one into the device's live-state record;
 * pong() marks silent devices offline. The client id joins a brand prefix to a random installation
 * id kept in the cache store.
 */
#include "messaging/MQTTState.h"

#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/DeviceInfo.h"
#include "core/PlatformUtils.h"

#include <QDateTime>
#include <QJSEngine>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// The broker's client id limit: the brand prefix, the underscore and the installation id together
// fit in this many characters.
constexpr int kClientIdLength = 23;
constexpr int kInstallationIdBytes = 6; // 12 hex characters
const QString kUnknown = QStringLiteral("unkown");

// The registry key: host "h" and port 1883 give "h:1883".
QString keyOf(const QString &host, int port)
{
    return host + QLatin1Char(':') + QString::number(port);
}

// The first n characters, without splitting a character that takes two UTF-16 units.
QString cut(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    // A high surrogate at the cut point would be left without its pair, so the cut moves back one:
    // with n 3 and a high surrogate at index 2, two units are kept.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

bool isInstallationId(const QString &id)
{
    // The id must be exactly 12 characters of lowercase hex, as toHex writes them; an uppercase or
    // shorter stored value is not taken and gets replaced.
    if (id.size() != 2 * kInstallationIdBytes)
        return false;
    for (QChar c : id) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

MQTTState::MQTTState(QObject *parent)
    : MQTTClass(parent)
{
    // The silence check runs every 3 seconds once started, and it is started only when a
    // connection is made.
    m_pongTimer.setInterval(3000);
    connect(&m_pongTimer, &QTimer::timeout, this, &MQTTState::pong);
    // The retry is single-shot, and officeSubscribeTopic restarts it after each failure, so it
    // repeats every 5 seconds only while subscribing keeps failing.
    m_subscribeRetry.setSingleShot(true);
    m_subscribeRetry.setInterval(5000);
    connect(&m_subscribeRetry, &QTimer::timeout, this, &MQTTState::officeSubscribeTopic);
}

// Cutting the clients' connections to this object first keeps their final signals from reaching
// handlers that read the registry while this object is torn down.
MQTTState::~MQTTState()
{
    // The clients end their connections as they go.
    for (MqttClient *client : std::as_const(m_clients))
        client->disconnect(this);
}

QVariantMap MQTTState::clients() const
{
    // A fresh QVariantMap is built on each read, so QML sees the registry keyed by host:port.
    QVariantMap out;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        out.insert(it.key(), QVariant::fromValue(it.value()));
    return out;
}

QString MQTTState::registryKey() const
{
    return keyOf(host(), port());
}

bool MQTTState::isCurrent(const MqttClient *client) const
{
    const MqttClient::Options &o = client->options();
    // A client counts as current only while the registry still holds it under its own host and
    // port; once forget() or a newer client replaces it, its signals are dropped.
    return m_clients.value(keyOf(o.host, o.port)) == client;
}

void MQTTState::setOfficeClient(MqttClient *client)
{
    if (m_officeClient == client)
        return;
    m_officeClient = client;
    Q_EMIT officeClientChanged();
}

// ---- broker session ---------------------------------------------------------------------------

void MQTTState::connectOfficeServer(const QString &authKey, const QString &authSecret)
{
    // Any other state, connecting or connected, means a session is already under way, so the call
    // does nothing.
    if (mqttConnectState() != Disconnected)
        return;
    // This close happens even when the credentials turn out missing and no new session follows.
    if (m_officeClient && !m_officeClient->isConnected() && m_officeClient->isActive())
        m_officeClient->close(); // a reconnection that was still going on
    if (authKey.isEmpty() || authSecret.isEmpty())
        return;
    setOfficeClient(connectServer(host(), port(), authKey, authSecret, secure()));
}

void MQTTState::stopOfficeServer()
{
    // The retry is stopped first, so a pending subscription attempt does not run after the session
    // ends.
    m_subscribeRetry.stop();
    MqttClient *client = m_clients.value(registryKey());
    // With no client, or one already closed, the state and the silence timer are left as they are.
    if (!client || !client->isActive())
        return;
    // Also while it is reconnecting: a session left retrying after sign-out would come back with
    // the previous user's credentials.
    client->close();
    m_pongTimer.stop();
    setMqttConnectState(Disconnected);
}

MqttClient *MQTTState::connectServer(const QString &host, int port, const QString &userName, const QString &password,
                                     bool secure)
{
    const QString key = keyOf(host, port);
    // A connected client is reused; a disconnected or failed one is dropped and replaced by a new
    // one.
    if (MqttClient *existing = m_clients.value(key)) {
        if (existing->isConnected() && existing->isActive())
            return existing;
        forget(existing);
    }

    // The template supplies any other options, and every field set below overrides it.
    MqttClient::Options options = m_template;
    options.host = host;
    options.port = port;
    options.secure = secure;
    options.clientId = getClientId(QString(), userName);
    options.userName = userName;
    options.password = password;
    // Keep-alive is 3 seconds, and a clean session means the broker keeps no subscriptions between
    // connections, which is why each connect subscribes again.
    options.keepAliveSeconds = 3;
    options.cleanSession = true;
    options.automaticReconnect = true;
    options.caFile = Config::caFile();

    auto *client = new MqttClient(options, this);
    QJSEngine::setObjectOwnership(client, QJSEngine::CppOwnership);
    // Callbacks are wired and the client is registered before open(), so isCurrent already accepts
    // the client when its first signals arrive.
    adopt(client);
    m_clients.insert(key, client);
    Q_EMIT clientsChanged();

    setMqttConnectState(Connecting);
    // When open() fails, the client stays registered but closed, and the state goes back to -1 so
    // a later connectOfficeServer can try again.
    if (!client->open()) {
        // The attempt could not start (for example a malformed option).
        setMqttConnectState(Disconnected);
        client->close();
    }
    return client;
}

void MQTTState::adopt(MqttClient *client)
{
    // The flag separates the first connection from the client's own automatic reconnection; only
    // the first attaches the message handler, which stays attached across reconnections.
    connect(client, &MqttClient::connected, this, [this, client](bool reconnected) {
        if (!isCurrent(client))
            return;
        if (reconnected) {
            onAutoReconnected();
            return;
        }
        // The outcome of connectServer's attempt.
        setMqttConnectState(Connected);
        mqttSubListen(client);
        onConnected();
    });
    connect(client, &MqttClient::connectFailed, this, [this, client](const QString &) {
        if (isCurrent(client))
            setMqttConnectState(Disconnected);
    });
    // A lost connection is shown as connecting, not disconnected, because automatic reconnection
    // is on.
    connect(client, &MqttClient::connectionLost, this, [this, client](const QString &) {
        if (isCurrent(client))
            onAutoReconnect();
    });
    connect(client, &MqttClient::disconnected, this, [this, client] {
        if (isCurrent(client))
            onDisconnected();
    });
    connect(client, &MqttClient::subscribed, this, [this, client](const QStringList &) {
        if (isCurrent(client))
            onSubscribed();
    });
}

void MQTTState::forget(MqttClient *client)
{
    // Signals are cut first, so the close below does not feed a disconnected callback back into
    // this state.
    client->disconnect(this);
    // Dropping the client from the listening set keeps a later client allocated at the same
    // address from being skipped by mqttSubListen.
    m_listening.remove(client);
    if (client->isActive())
        client->close();
    // This is a reverse lookup by value; a client not in the registry gives a null key, and
    // nothing is removed.
    const QString key = m_clients.key(client);
    if (!key.isNull())
        m_clients.remove(key);
    if (m_officeClient == client)
        setOfficeClient(nullptr);
    // deleteLater waits for the event loop, so a caller still holding the pointer on the stack is
    // not left with a freed object.
    client->deleteLater();
    Q_EMIT clientsChanged();
}

void MQTTState::onConnected()
{
    // The silence check starts with the session; onAutoReconnect and onDisconnected stop it.
    m_pongTimer.start();
    // A new session starts without subscriptions.
    if (!topics().isEmpty())
        officeSubscribeTopic();
}

void MQTTState::onAutoReconnect()
{
    m_pongTimer.stop();
    setMqttConnectState(Connecting);
}

void MQTTState::onAutoReconnected()
{
    setMqttConnectState(Connected);
    m_pongTimer.start();
    // The session is clean: the broker forgot the subscriptions with the old connection.
    if (!topics().isEmpty())
        officeSubscribeTopic();
}

void MQTTState::onDisconnected()
{
    m_pongTimer.stop();
    setMqttConnectState(Disconnected);
}

void MQTTState::onSubscribed() {}

// ---- client id --------------------------------------------------------------------------------

QString MQTTState::getClientId(const QString &clientId, const QString &userName) const
{
    // userName plays no part in the id.
    Q_UNUSED(userName)
    if (!clientId.isEmpty())
        return clientId;
    // The installation id is read through a callable, so the cache store is reached only when an
    // id is actually built.
    return clientIdFromInfo(DeviceInfo::getDeviceInfo(), [] { return installationId(CacheUtils::instance()); });
}

QString MQTTState::clientIdFromInfo(const QVariantMap &info, const std::function<QString()> &installationId)
{
    // The broker lets one session per client id live: two installations with one id knock each
    // other off in a loop. Brand and machine facts are shared by every installation of a
    // distribution ("Debian GNU/Linux 12 (bookworm)" fills all 23 characters by itself), by every
    // OS user of one machine and by every data folder, so the id is a short form of the brand
    // (letters and digits, as a readable prefix) and the random installation id, which is what
    // tells installations apart.
    QString brand;
    // Only ASCII letters and digits are kept: a brand of "Acme Co." becomes "AcmeCo".
    for (const QChar c : info.value(QStringLiteral("brand")).toString()) {
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            brand.append(c);
    }
    // The platform name is used when the brand filters to nothing or equals the unknown marker.
    if (brand.isEmpty() || brand == kUnknown)
        brand = PlatformUtils::platformName();
    const QString random = installationId();
    // With a 12-character id the brand gets 23 - 1 - 12 = 10 characters: "AcmeCo" stays whole and
    // gives "AcmeCo_" plus 12 hex characters, 19 in all.
    return cut(brand, kClientIdLength - 1 - int(random.size())) + QLatin1Char('_') + random;
}

QString MQTTState::installationId(CacheUtils *store)
{
    // Without a store nothing is kept, so each call makes a new id.
    const QString kept = store ? store->read(kInstallationIdKey).toString() : QString();
    if (isInstallationId(kept))
        return kept;
    // Six bytes from the system random source become 12 lowercase hex characters, which
    // isInstallationId accepts on the next read.
    QByteArray bytes(kInstallationIdBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString id = QString::fromLatin1(bytes.toHex());
    // The fresh id replaces whatever invalid value the store held, so later calls read it back.
    if (store)
        store->write(kInstallationIdKey, id);
    return id;
}

// ---- device message protocol ------------------------------------------------------------------

void MQTTState::officeSubscribeTopic()
{
    // With no topics there is nothing to wait for, so a pending retry is cancelled.
    if (topics().isEmpty()) {
        m_subscribeRetry.stop();
        return;
    }
    MqttClient *client = m_clients.value(registryKey());
    // Subscribing succeeds only on a connected registry client; any other outcome restarts the
    // single-shot retry, which calls this method again.
    if (client && client->isConnected() && subscribeTopic(client, topics())) {
        m_subscribeRetry.stop();
        return;
    }
    m_subscribeRetry.start();
}

bool MQTTState::subscribeTopic(MqttClient *client, const QStringList &topics)
{
    // Every topic goes at QoS 0, and a null client gives false without a call.
    return client && client->subscribe(topics, 0);
}

bool MQTTState::officePublishTopic(const QString &topic, const QVariantMap &message, int qualityOfService, bool retain)
{
    return officePublishJson(topic, QJsonObject::fromVariantMap(message), qualityOfService, retain);
}

bool MQTTState::officePublishJson(const QString &topic, const QJsonObject &message, int qualityOfService, bool retain)
{
    MqttClient *client = m_clients.value(registryKey());
    // The registry's client at the configured host and port is used here, not the officeClient
    // pointer.
    if (!client || !client->isConnected())
        return false;
    // The JSON is sent in compact form.
    return client->publish(topic, QJsonDocument(message).toJson(QJsonDocument::Compact), qualityOfService, retain);
}

void MQTTState::mqttSubListen(MqttClient *client)
{
    // The set means repeat calls for one client add no second handler, which would otherwise hand
    // each message to receive() twice.
    if (!client || m_listening.contains(client))
        return;
    m_listening.insert(client);
    connect(client, &MqttClient::messageReceived, this,
            [this, client](const QString &topic, const QByteArray &payload) {
                // The handler also checks isCurrent, so a client dropped from the registry
                // delivers nothing.
                if (isCurrent(client))
                    receive(topic, payload);
            });
}

void MQTTState::receive(const QString &topic, const QByteArray &payload)
{
    const OfficeMQTTModel message = OfficeMQTTModel::fromPayload(payload);
    // Payloads the protocol marks as ignored end here, before the topic is read.
    if (message.ignored())
        return;
    const QList<QStringView> parts = QStringView(topic).split(u'/');
    // The second and third topic segments name the device: "a/p/t/x" gives the key "p_t".
    if (parts.size() < 3)
        return; // not a device or user topic
    const QString productName = parts.at(1).toString();
    const QString key = productName + QLatin1Char('_') + parts.at(2).toString();

    const SubDataModel *record = liveState(key);
    // The message is applied to a copy of the record's values, or to defaults for a new device,
    // stamped with the current time, then stored back in one step.
    SubDataModel::Values values = record ? record->values() : SubDataModel::Values{};
    SubDataModel::apply(values, productName, message, QDateTime::currentMSecsSinceEpoch());
    storeLiveState(key, values);
    // Any received message sets the state to connected.
    setMqttConnectState(Connected);
}

void MQTTState::setPongInterval(int ms)
{
    m_pongTimer.setInterval(ms);
}

void MQTTState::pong()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QStringList silent;
    // Matching devices are collected first and changed afterwards, so no record is edited during
    // the walk over the hash.
    for (auto it = records().cbegin(); it != records().cend(); ++it) {
        const SubDataModel *record = it.value();
        // Only devices shown online count: with the default limit of 10000 ms, one last heard
        // 12000 ms ago is picked and one heard 8000 ms ago is not. Setting onStatus to 0 below
        // keeps a picked device out of later checks.
        if (record->onStatus() == 1 && now - record->lastTime() > m_silenceLimitMs)
            silent << it.key();
    }
    static const QJsonObject devOff{{QStringLiteral("t"), QStringLiteral("DEVOFF")}};
    for (const QString &key : std::as_const(silent)) {
        if (SubDataModel *record = liveState(key))
            record->setOnStatus(0); // shown at once, not only when the notice comes back
        // The key is split at its first underscore, so "p_a_b" gives product "p" and token "a_b";
        // a key without one, or starting with one, publishes nothing, but the device still goes
        // offline.
        const qsizetype split = key.indexOf(QLatin1Char('_'));
        const QString productName = key.left(split);
        const QString token = key.mid(split + 1);
        if (split <= 0 || token.isEmpty())
            continue; // no topic to tell
        // The notice goes to "su/<product>/<token>/server" at QoS 0, unretained, and is dropped
        // when the client is not connected.
        officePublishJson(QStringLiteral("su/%1/%2/server").arg(productName, token), devOff, 0, false);
    }
}
