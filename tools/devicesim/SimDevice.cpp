/*
 * Carries the behaviour every simulated kind shares. start registers through the Registrar, and
 * the callback stores the token and broker account before openLink opens the MqttLink and starts
 * the status and tick timers. A message on the client topic passes the token check, the sleep
 * check and the ignore check, then goes to the kind's command and, if that declines it, to
 * generic. m_generation is the shared guard for every delayed step: start, stop and restart raise
 * it, so timers and callbacks of an earlier run return without acting.
 */
#include "SimDevice.h"

#include "Registrar.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace devicesim {

// Lowercase hex digest; tokenValid compares command tokens against it.
QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {
// Adds one to the last dot-separated part: 1.0.9 gives 1.0.10, and a non-numeric last part reads
// as 0, so 1.0.x gives 1.0.1.
QString bumpVersion(const QString &v)
{
    QStringList parts = v.split(QLatin1Char('.'));
    if (parts.isEmpty())
        return QStringLiteral("1.0.1");
    parts.last() = QString::number(parts.last().toInt() + 1);
    return parts.join(QLatin1Char('.'));
}
} // namespace

SimDevice::SimDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
                     QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_productName(productName)
    , m_chipId(chipId)
    , m_fw(fw.isEmpty() ? QStringLiteral("1.0.0") : fw)
    , m_statusSeconds(qBound(1, ctx.statusSeconds, 5))
{
    m_statusTimer.setInterval(m_statusSeconds * 1000);
    connect(&m_statusTimer, &QTimer::timeout, this, &SimDevice::publishStatus);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // A random walk: bounded(-2, 3) yields -2..2, and the result stays within -75..-40 dBm.
        m_rssi = qBound(-75, m_rssi + QRandomGenerator::global()->bounded(-2, 3), -40);
        tick();
    });
    connect(&m_link, &MqttLink::messageArrived, this, &SimDevice::onMessage);
    // Each connect publishes a status at once; onOnline and onlineChanged see both connects and
    // drops.
    connect(&m_link, &MqttLink::connectedChanged, this, [this](bool up) {
        if (up) {
            qInfo().noquote() << clientId() << "online";
            publishStatus();
        }
        onOnline(up);
        emit onlineChanged(up);
    });
    m_boot.start();
}

QString SimDevice::serverTopic() const
{
    return QStringLiteral("su/%1/%2/server").arg(m_productName, m_token);
}

QString SimDevice::clientTopic() const
{
    return QStringLiteral("su/%1/%2/client").arg(m_productName, m_token);
}

QStringList SimDevice::topics() const
{
    return {clientTopic()};
}

void SimDevice::start(qint64 claimUid)
{
    if (m_started)
        return;
    m_started = true;
    // The captured generation makes a stop or restart before the cloud answers drop this
    // registration.
    const int gen = ++m_generation;
    m_ctx.registrar->registerDevice(m_productName, m_chipId, QStringLiteral("device"), m_fw, claimUid,
                                    [this, gen](const Registration &r) {
                                        if (gen != m_generation || !m_started)
                                            return;
                                        // The token is stored before openLink because serverTopic,
                                        // clientTopic and topics all embed it.
                                        m_token = r.token;
                                        m_brokerUser = r.user;
                                        m_brokerPass = r.password;
                                        onRegistered(m_token);
                                        emit registered();
                                        openLink();
                                    });
}

void SimDevice::openLink()
{
    MqttLink::Settings s;
    s.host = m_ctx.mqttHost;
    s.port = m_ctx.mqttPort;
    s.caFile = m_ctx.caFile;
    s.user = m_brokerUser;
    s.password = m_brokerPass;
    // The broker client id is cut to its first 23 characters.
    s.clientId = clientId().left(23);
    s.topics = topics();
    // The will makes the broker post DVOFF on the server topic if the session ends without a clean
    // close.
    s.willTopic = serverTopic();
    s.willPayload = QByteArrayLiteral("{\"t\":\"DVOFF\"}");
    // Each session start resets uptime and ends any sleep or update pause.
    m_boot.restart();
    m_asleep = false;
    m_updating = false;
    m_link.open(s);
    m_statusTimer.start();
    m_tick.start();
}

void SimDevice::stop()
{
    // Clearing m_started lets a later start register afresh.
    ++m_generation;
    m_started = false;
    m_statusTimer.stop();
    m_tick.stop();
    // OF is only sent while connected, just before the clean close.
    if (m_link.connected())
        publish(QJsonObject{{"t", "OF"}});
    m_link.close();
}

void SimDevice::restart(int offlineMs)
{
    // m_started stays set, so the delayed openLink reuses the stored broker account without
    // registering again; a stop during the wait clears it and also raises the generation.
    const int gen = ++m_generation;
    m_statusTimer.stop();
    m_tick.stop();
    if (m_link.connected())
        publish(QJsonObject{{"t", "OF"}});
    m_link.close();
    QTimer::singleShot(offlineMs, this, [this, gen] {
        if (gen == m_generation && m_started)
            openLink();
    });
}

qint64 SimDevice::uptimeSeconds() const
{
    return m_boot.elapsed() / 1000;
}

bool SimDevice::publish(const QJsonObject &message, int qos)
{
    return m_link.publish(serverTopic(), message, qos);
}

void SimDevice::publishStatus()
{
    // No status while offline, asleep or updating.
    if (!m_link.connected() || m_asleep || m_updating)
        return;
    QJsonObject s = status();
    // Overrides apply on top of the kind's members: a null value removes the member, anything else
    // replaces or adds it; for example {"x": null} drops x.
    for (auto it = m_statusOverride.begin(); it != m_statusOverride.end(); ++it) {
        if (it.value().isNull())
            s.remove(it.key());
        else
            s.insert(it.key(), it.value());
    }
    // t is written last, so an override cannot change it.
    s.insert("t", QStringLiteral("M"));
    publish(s);
}

void SimDevice::control(const QJsonObject &settings)
{
    // Absent keys reset to their defaults: commands are obeyed again and the override is empty.
    m_ignoreCommands = settings.value("ignoreCommands").toBool(false);
    m_statusOverride = settings.value("status").toObject();
    controlKind(settings);
    qInfo().noquote() << clientId() << "control" << QJsonDocument(settings).toJson(QJsonDocument::Compact);
    publishStatus();
}

void SimDevice::controlKind(const QJsonObject &) {}

bool SimDevice::tokenValid(const QJsonObject &message, const QString &code) const
{
    // For token T, product P and code R the expected tk is the MD5 of TPR; before registration the
    // token is empty and every command fails.
    return !m_token.isEmpty() && message.value("tk").toString() == md5Hex(m_token + m_productName + code);
}

bool SimDevice::command(const QString &, const QJsonObject &)
{
    return false;
}

void SimDevice::serverMessage(const QJsonObject &) {}

void SimDevice::tick() {}

void SimDevice::onRegistered(const QString &) {}

void SimDevice::onOnline(bool) {}

void SimDevice::onMessage(const QString &topic, const QJsonObject &message)
{
    // Messages on the server topic skip the token check.
    if (topic == serverTopic()) {
        serverMessage(message);
        return;
    }
    if (topic != clientTopic())
        return;
    const QString code = message.value("c").toString();
    if (code.isEmpty())
        return;
    if (!tokenValid(message, code)) {
        qInfo().noquote() << clientId() << "ignored" << code << "with a wrong command token";
        return;
    }
    // The token check comes first, so a wrong token is logged even while asleep.
    if (m_asleep) // a sleeping device hears nothing
        return;
    if (m_ignoreCommands && code != QLatin1String("M")) {
        qInfo().noquote() << clientId() << "ignores" << code << "(told to by the stack)";
        return;
    }
    qInfo().noquote() << clientId() << "command" << code;
    if (command(code, message))
        return;
    generic(code, message);
}

void SimDevice::generic(const QString &code, const QJsonObject &m)
{
    // Pairs of chip id characters form the MAC: AABBCCDDEEFF gives AA:BB:CC:DD:EE:FF.
    const QString mac = QStringLiteral("%1:%2:%3:%4:%5:%6")
                            .arg(m_chipId.mid(0, 2), m_chipId.mid(2, 2), m_chipId.mid(4, 2), m_chipId.mid(6, 2),
                                 m_chipId.mid(8, 2), m_chipId.mid(10, 2));
    if (code == QLatin1String("M")) {
        publishStatus();
    } else if (code == QLatin1String("RT")) {
        // With reset-to-provisioning set, the device stops fully and the signal hands it back to
        // its access point; otherwise it is offline for 3 s and reconnects.
        if (m_resetToProvisioning) {
            stop();
            emit resetToProvisioning();
        } else {
            restart(3000);
        }
    } else if (code == QLatin1String("R")) {
        restart(3000);
    } else if (code == QLatin1String("B")) {
        // A missing s keeps the current level; the result is clamped to 0..2.
        m_led = qBound(0, m.value("s").toInt(m_led), 2);
        publishStatus();
    } else if (code == QLatin1String("HT")) {
        m_hm = 0;
        publishStatus();
    } else if (code == QLatin1String("S")) {
        publish(QJsonObject{
            {"t", "S"}, {"v", m_fw}, {"hv", "1.0"}, {"chip", m_chipId}, {"mac", mac}, {"ut", uptimeSeconds()}});
    } else if (code == QLatin1String("N")) {
        // The last two chip id characters are read as hex: FF gives 255, and 20 + 255 % 200 = 75,
        // so the address ends in .75; non-hex gives .20.
        const int last = m_chipId.right(2).toInt(nullptr, 16);
        publish(QJsonObject{{"t", "N"},
                            {"r", m_rssi},
                            {"i", QStringLiteral("192.168.1.%1").arg(20 + last % 200)},
                            {"s", "VanduHome"},
                            {"m", mac}});
    } else if (code == QLatin1String("ST")) {
        publish(QJsonObject{
            {"t", "ST"}, {"mt", m_statusSeconds}, {"b", m_led}, {"sp", m_sleepMode ? 3 : 0}, {"uid", m_ownerUid}});
    } else if (code == QLatin1String("MT")) {
        const int s = m.value("s").toInt(0);
        // A missing or non-positive s leaves the interval unchanged.
        if (s > 0) {
            m_statusSeconds = qBound(1, s, 5); // never slower than the silence limit allows
            m_statusTimer.setInterval(m_statusSeconds * 1000);
        }
    } else if (code == QLatin1String("UID")) {
        m_ownerUid = m.value("id").toInteger(m_ownerUid);
        publish(QJsonObject{{"t", "UID"}, {"id", m_ownerUid}});
    } else if (code == QLatin1String("SP")) {
        const int mode = m.value("m").toInt(0);
        // st 1200 gives 20 s of sleep; anything under 600 gives the 10 s floor.
        const int st = m.value("st").toInt(3600);
        publish(QJsonObject{{"t", "SP"}, {"m", mode}, {"st", st}});
        // Any mode but 3 clears sleep mode, and sleepCycle then ends at its next pass.
        m_sleepMode = mode == 3;
        // An hour of sleep is a minute here.
        m_sleepSeconds = qBound(10, st / 60, 60);
        if (m_sleepMode)
            QTimer::singleShot(2000, this, [this, gen = m_generation] {
                if (gen == m_generation)
                    sleepCycle();
            });
    } else if (code == QLatin1String("O")) {
        startFirmwareUpdate();
    } else {
        qInfo().noquote() << clientId() << "has no command" << code;
    }
}

void SimDevice::startFirmwareUpdate()
{
    // A second O during an update is ignored.
    if (m_updating)
        return;
    // The application takes 10 s without a status as offline, and a status during the update
    // would end its update state: a fresh status just before the start, and an update that is
    // over well within the limit.
    publishStatus();
    // The flag is set only after that status, because publishStatus stays silent while updating.
    m_updating = true;
    publish(QJsonObject{{"t", "O"}, {"s", "st"}, {"cv", m_fw}}, 1);
    QTimer::singleShot(kFirmwareUpdateMs, this, [this, gen = m_generation] {
        if (gen != m_generation)
            return;
        // The version rises by one in its last part, for example 1.0.0 to 1.0.1.
        m_fw = bumpVersion(m_fw);
        m_updating = false;
        publish(QJsonObject{{"t", "O"}, {"s", "fin"}, {"cv", m_fw}}, 1);
        publishStatus();
    });
}

void SimDevice::sleepCycle()
{
    if (!m_sleepMode || !m_started)
        return;
    m_asleep = true;
    qInfo().noquote() << clientId() << "sleeps for" << m_sleepSeconds << "s";
    // Each cycle is m_sleepSeconds asleep, then 20 s awake; with 60 s of sleep a cycle lasts 80 s.
    QTimer::singleShot(m_sleepSeconds * 1000, this, [this, gen = m_generation] {
        if (gen != m_generation)
            return;
        m_asleep = false;
        publishStatus();
        // Awake for a while, then asleep again while the mode holds.
        QTimer::singleShot(20000, this, [this, gen] {
            // The generation is carried from cycle to cycle, so one restart ends the whole chain.
            if (gen == m_generation)
                sleepCycle();
        });
    });
}

} // namespace devicesim
