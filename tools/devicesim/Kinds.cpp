#include "Kinds.h"

#include "Registrar.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QRandomGenerator>
#include <cmath>

namespace devicesim {

namespace {
double drift(double v, double step, double lo, double hi)
{
    const double d = (QRandomGenerator::global()->generateDouble() * 2 - 1) * step;
    return qBound(lo, v + d, hi);
}
} // namespace

// ---- outlet and wall switch ------------------------------------------------------------------

RelayDevice::RelayDevice(Kind kind, const DeviceContext &ctx, const QString &productName, const QString &chipId,
                         const QString &fw, QObject *parent)
    : SimDevice(ctx, productName, chipId, fw, parent)
    , m_kind(kind)
{}

QJsonObject RelayDevice::status()
{
    return QJsonObject{{"r", rssi()},
                       {"ps", m_on ? 1 : 0},
                       {"put", m_on ? m_onSince.elapsed() / 1000 : 0},
                       {"ut", uptimeSeconds()},
                       {"b", m_led}};
}

bool RelayDevice::command(const QString &code, const QJsonObject &m)
{
    if (code != QLatin1String("SW"))
        return false;
    if (m_kind == Kind::Outlet) {
        const QJsonValue on = m.value("on");
        if (on.isDouble() && (on.toInt() == 0 || on.toInt() == 1))
            setOn(on.toInt() == 1);
    } else {
        const QJsonValue s = m.value("s");
        if (s.isDouble() && (s.toInt() == 1 || s.toInt() == 2))
            setOn(s.toInt() == 2);
    }
    publishStatus();
    return true;
}

void RelayDevice::setOn(bool on)
{
    if (on && !m_on)
        m_onSince.start();
    m_on = on;
}

// ---- plant sensor ----------------------------------------------------------------------------

PlantDevice::PlantDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
                         QObject *parent)
    : SimDevice(ctx, productName, chipId, fw, parent)
{
    m_clock.start();
}

double PlantDevice::Swing::at(double seconds) const
{
    // A triangle wave: 0 → 1 → 0 over one period, started where it gives `start` on its way up.
    const double startPhase = qBound(0.0, (start - lo) / (hi - lo), 1.0) / 2;
    const double phase = std::fmod(seconds / period + startPhase, 1.0);
    const double up = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
    return lo + (hi - lo) * up;
}

void PlantDevice::tick()
{
    // Light below 20 to above 95, moisture from dry (<10) to wet (80+), fertility from poor (<10) to
    // rich (60+), temperatures from low (<10) to high (25+).
    static const Swing light{0, 120, 180, 46};
    static const Swing moisture{2, 95, 240, 34};
    static const Swing fertility{2, 75, 300, 22};
    static const Swing soilTemp{5, 30, 210, 21.5};
    static const Swing airTemp{6, 32, 270, 23};
    const double t = m_clock.elapsed() / 1000.0;
    m_light = light.at(t);
    m_moisture = moisture.at(t);
    m_fertility = fertility.at(t);
    m_soilTemp = soilTemp.at(t);
    m_airTemp = airTemp.at(t);
    m_battery = qBound(1.0, m_battery - 0.002, 100.0);
}

void PlantDevice::controlKind(const QJsonObject &settings)
{
    const QJsonValue battery = settings.value("battery");
    if (battery.isDouble())
        m_battery = qBound(0.0, battery.toDouble(), 100.0);
}

QJsonObject PlantDevice::status()
{
    return QJsonObject{{"r", rssi()},
                       {"sl", qRound(m_light)},
                       {"sm", qRound(m_moisture)},
                       {"f", qRound(m_fertility)},
                       {"st", QString::number(m_soilTemp, 'f', 1)},
                       {"at", QString::number(m_airTemp, 'f', 1)},
                       {"p", qRound(m_battery)},
                       {"ut", uptimeSeconds()}};
}

// ---- PC monitor ------------------------------------------------------------------------------

PcMonitorDevice::PcMonitorDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId,
                                 const QString &fw, QObject *parent)
    : SimDevice(ctx, productName, chipId, fw, parent)
    , m_agent(
          &m_telemetry, QStringLiteral("1.0.0.5"), QStringLiteral("linux"),
          [this](const QJsonObject &m) { return publish(m); }, [this] { return m_pcBoot.elapsed() / 1000 + 3600; })
{
    m_pcBoot.start();
}

QStringList PcMonitorDevice::topics() const
{
    return {clientTopic(), serverTopic()};
}

QJsonObject PcMonitorDevice::status()
{
    return QJsonObject{{"ps", 1},
                       {"cpu", qRound(m_telemetry.cpuLoad() * 10) / 10.0},
                       {"ram", qRound(m_telemetry.ramLoad() * 10) / 10.0},
                       {"hdd", m_telemetry.homeDisk()},
                       {"put", m_pcBoot.elapsed() / 1000 + 3600},
                       {"ut", uptimeSeconds()}};
}

void PcMonitorDevice::onOnline(bool online)
{
    if (online)
        m_goingDown = false;
}

bool PcMonitorDevice::command(const QString &code, const QJsonObject &m)
{
    if (m_goingDown)
        return true;
    if (code != QLatin1String("SW"))
        return false;
    const int s = m.value("s").toInt(0);
    if (s == 1)
        powerCycle(30000); // shut down; someone switches it on again half a minute later
    else if (s == 3)
        powerCycle(8000); // restart
    return true;
}

void PcMonitorDevice::serverMessage(const QJsonObject &m)
{
    if (m_goingDown || m.value("t").toString() != QLatin1String("M2PC"))
        return;
    if (!tokenValid(m, QStringLiteral("M2PC"))) {
        qInfo().noquote() << clientId() << "ignored M2PC with a wrong command token";
        return;
    }
    m_agent.handle(m);
}

void PcMonitorDevice::powerCycle(int offMs)
{
    m_goingDown = true;
    m_agent.signOff();
    // The computer is gone until it boots again; its client starts with it.
    QTimer::singleShot(500, this, [this, offMs] {
        restart(offMs);
        m_pcBoot.restart();
    });
}

// ---- PC power-switch card --------------------------------------------------------------------

PcSwitchCard::PcSwitchCard(const DeviceContext &ctx, const QString &productName, const QString &chipId,
                           const QString &fw, const Pc &pc, QObject *parent)
    : SimDevice(ctx, productName, chipId, fw, parent)
    , m_telemetry(pc.laptop)
    , m_agent(
          &m_telemetry, pc.clientVersion, pc.platform,
          [this](const QJsonObject &m) { return m_clientLink.publish(serverTopic(), m); },
          [this] { return m_pcBoot.elapsed() / 1000; })
    , m_pcOn(pc.on)
    , m_fleetClientVersion(pc.clientVersion)
{
    m_pcBoot.start();
    m_agent.setOnUnbind([this] {
        qInfo().noquote() << clientId() << "PC client unbound itself";
        m_clientUnbound = true;
        m_clientLink.close();
    });
    connect(&m_clientLink, &MqttLink::messageArrived, this, [this](const QString &, const QJsonObject &m) {
        if (m.value("t").toString() != QLatin1String("M2PC"))
            return; // the card's own status and the client's own pushes come back here too
        if (!tokenValid(m, QStringLiteral("M2PC"))) {
            qInfo().noquote() << clientId() << "PC client ignored M2PC with a wrong command token";
            return;
        }
        m_agent.handle(m);
    });
}

void PcSwitchCard::controlKind(const QJsonObject &settings)
{
    m_agent.setVersion(settings.value("clientVersion").toString(m_fleetClientVersion));
    if (settings.value("homekit").isBool())
        m_hm = settings.value("homekit").toBool() ? 1 : 0;
    // The one-off actions act on a card that is up (a control file read at start presses nothing);
    // the same action again needs a changed text, e.g. a "press" counter beside it.
    if (settings.value("button").isDouble() && online()) {
        qInfo().noquote() << clientId() << "case button" << settings.value("button").toInt();
        power(settings.value("button").toInt(), QStringLiteral("button"));
    }
    if (settings.value("bindClient").toBool() && online() && m_clientUnbound) {
        // The PC client is bound again (installed anew on the PC): it registers and starts.
        qInfo().noquote() << clientId() << "PC client bound again";
        m_clientUnbound = false;
        onRegistered(m_token);
    }
    if (settings.value("mainsReturn").toBool() && online()) {
        // The PC loses power with the card; the card starts again once the mains is back.
        qInfo().noquote() << clientId() << "mains cut and back";
        ++m_pcGeneration;
        clientDown(true);
        m_closing = false;
        m_stuck = false;
        m_pcOn = false;
        m_mainsCut = true;
        restart(3000);
        return;
    }
    const QJsonValue stuck = settings.value("stuckShutdown");
    if (!stuck.isDouble() && m_closing && m_stuck) {
        // Taken back: the PC recovers from its hang and its client starts again.
        ++m_pcGeneration;
        m_closing = false;
        m_stuck = false;
        later(kBootMs, [this] { clientUp(); });
        return;
    }
    if (!stuck.isDouble() || !m_pcOn)
        return;
    const int from = qBound(0, stuck.toInt(), kShutdownResetSeconds - 1);
    if (m_closing && m_stuck) {
        // Already hanging: the count moves to the given seconds.
        m_shutdownOffset = from;
        m_shutdownSince.start();
        return;
    }
    ++m_pcGeneration;
    beginShutdown(true, from);
}

qint64 PcSwitchCard::shutdownSeconds() const
{
    return m_shutdownSince.elapsed() / 1000 + m_shutdownOffset;
}

void PcSwitchCard::beginShutdown(bool stuck, int fromSeconds)
{
    m_closing = true;
    m_stuck = stuck;
    m_shutdownOffset = fromSeconds;
    m_shutdownSince.start();
    clientDown(true);
    if (!stuck) {
        later(kShutdownMs, [this] {
            m_closing = false;
            m_pcOn = false;
            publishStatus();
        });
    }
}

void PcSwitchCard::onRegistered(const QString &)
{
    m_ctx.registrar->registerDevice(m_productName, m_chipId, QStringLiteral("pcclient"), m_agent.version(), 0,
                                    [this](const Registration &r) {
                                        m_clientUser = r.user;
                                        m_clientPass = r.password;
                                        if (m_pcOn && !m_closing)
                                            later(1500, [this] { clientUp(); });
                                    });
}

void PcSwitchCard::tick()
{
    m_caseTemp = drift(m_caseTemp, 0.2, m_pcOn ? 32 : 26, m_pcOn ? 41 : 31);
    // A shutdown that hangs: the card resets its shutdown state and the PC stays on (its client
    // is gone until the PC is forced off and started again).
    if (m_closing && m_stuck && shutdownSeconds() >= kShutdownResetSeconds) {
        m_closing = false;
        m_stuck = false;
        publishStatus();
    }
    // While a shutdown runs the count is shown every couple of seconds.
    if (m_closing && shutdownSeconds() % 2 == 0)
        publishStatus();
}

QJsonObject PcSwitchCard::status()
{
    qint64 put = 0;
    if (m_closing)
        put = shutdownSeconds();
    else if (m_pcOn)
        put = m_pcBoot.elapsed() / 1000;
    QJsonObject s{{"r", rssi()},
                  {"tp", qRound(m_caseTemp * 10) / 10.0},
                  {"ps", m_pcOn ? 1 : 0},
                  {"au", m_autoPower},
                  {"lc", m_lock},
                  {"hm", m_hm},
                  {"cl", m_closing ? 1 : 0},
                  {"put", put},
                  {"ut", uptimeSeconds()}};
    if (!m_operations.isEmpty()) {
        QJsonArray ops;
        for (const Operation &op : m_operations)
            ops.append(QJsonObject{{"s", op.s}, {"at", op.at}, {"src", op.src}});
        s.insert("ops", ops);
    }
    if (m_pcOn && !m_closing && m_clientLink.connected()) {
        s.insert("cpu", qRound(m_telemetry.cpuLoad() * 10) / 10.0);
        s.insert("ram", qRound(m_telemetry.ramLoad() * 10) / 10.0);
        s.insert("hdd", m_telemetry.homeDisk());
    }
    return s;
}

void PcSwitchCard::later(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, this, [this, gen = m_pcGeneration, step = std::move(step)] {
        if (gen == m_pcGeneration)
            step();
    });
}

bool PcSwitchCard::command(const QString &code, const QJsonObject &m)
{
    if (code != QLatin1String("SW"))
        return false;
    // A timed job's command says so ("job": 1); every other one comes from the application.
    power(m.value("s").toInt(0), m.value("job").toInt(0) == 1 ? QStringLiteral("job") : QStringLiteral("app"));
    return true;
}

void PcSwitchCard::noteOperation(int s, const QString &source)
{
    // Each operation its own moment, so that two within one millisecond stay two.
    qint64 at = QDateTime::currentMSecsSinceEpoch();
    if (!m_operations.isEmpty())
        at = qMax(at, m_operations.constLast().at + 1);
    m_operations.append(Operation{s, at, source});
    while (m_operations.size() > kOperationsKept)
        m_operations.removeFirst();
}

bool PcSwitchCard::power(int s, const QString &source)
{
    const bool locked = m_lock == 1 && source != QLatin1String("button"); // the lock guards remote commands
    bool done = false;
    switch (s) {
    case 1: // shut down: the card presses the button briefly; the PC closes its programs
        if (locked || !m_pcOn || m_closing)
            break;
        ++m_pcGeneration;
        beginShutdown(false, 0);
        done = true;
        break;
    case 2: // power on
        if (locked || m_pcOn)
            break;
        ++m_pcGeneration;
        powerOn(1000);
        done = true;
        break;
    case 3: // restart
        if (locked || !m_pcOn || m_closing)
            break;
        ++m_pcGeneration;
        clientDown(true);
        later(3000, [this] {
            m_pcBoot.start();
            publishStatus();
        });
        later(kBootMs, [this] { clientUp(); });
        done = true;
        break;
    case 4: // force off: the card holds the button for four seconds
        if (locked || !m_pcOn)
            break;
        ++m_pcGeneration;
        later(4000, [this] { powerOff(false); });
        done = true;
        break;
    case 5:
        if (source != QLatin1String("button"))
            m_autoPower = m_autoPower ? 0 : 1;
        break;
    case 6:
        if (source != QLatin1String("button"))
            m_lock = m_lock ? 0 : 1;
        break;
    default:
        break;
    }
    if (done)
        noteOperation(s, source);
    publishStatus();
    return done;
}

void PcSwitchCard::onOnline(bool online)
{
    if (!online || !m_mainsCut)
        return;
    m_mainsCut = false;
    if (m_autoPower == 1 && !m_pcOn) {
        ++m_pcGeneration;
        powerOn(1000);
        noteOperation(5, QStringLiteral("mains"));
        publishStatus();
    }
}

void PcSwitchCard::powerOn(int delayMs)
{
    later(delayMs, [this] {
        m_pcOn = true;
        m_closing = false;
        m_pcBoot.start();
        publishStatus();
        later(kBootMs, [this] { clientUp(); }); // the PC client starts with the system
    });
}

void PcSwitchCard::powerOff(bool graceful)
{
    // A PC that loses power takes its client with it; the broker would send its last will, the
    // client's "PCOFF", once the connection times out: it is sent at once here.
    clientDown(true);
    Q_UNUSED(graceful);
    m_closing = false;
    m_stuck = false;
    m_pcOn = false;
    publishStatus();
}

void PcSwitchCard::clientUp()
{
    if (m_clientUser.isEmpty() || !m_pcOn || m_closing || m_clientUnbound || m_clientLink.isOpen())
        return;
    MqttLink::Settings s;
    s.host = m_ctx.mqttHost;
    s.port = m_ctx.mqttPort;
    s.caFile = m_ctx.caFile;
    s.user = m_clientUser;
    s.password = m_clientPass;
    s.clientId = (QStringLiteral("pc_") + m_chipId).left(23);
    s.topics = {serverTopic()};
    s.willTopic = serverTopic();
    s.willPayload = QByteArrayLiteral("{\"t\":\"PCOFF\"}");
    m_clientLink.open(s);
}

void PcSwitchCard::clientDown(bool signOff)
{
    if (signOff && m_clientLink.connected())
        m_agent.signOff();
    else
        m_agent.stopPushing();
    m_clientLink.close();
}

} // namespace devicesim
