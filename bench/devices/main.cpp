// The command round trip of a relay's home card against the physical floor measured in the same run.
//
// A mosquitto of its own (TLS, password file, ACL) and a device stand-in in its own process (this
// program with --device), which answers every command on the outlet's client topic at once with a
// status on its server topic, as the simulated devices do. Two ways through them, taken in turns:
//   card:  the tap on the outlet's home card block (its power button's click, the controller call),
//          the command through the application's device message state, the device's status back
//          through it, until the card shows the confirmed state (the wait ends, the button shows it);
//   floor: a line written to a running mosquitto_pub -l (the same command text), the device's
//          status read from a running mosquitto_sub.
// Each figure is the median over the rounds (default 50); the target is card ≤ 1.2 × floor.
//
//   bench_devices [--rounds 50]
#include "LocalBroker.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/RouteTable.h"
#include "devices/outlet/OutletController.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString kAppUser = QStringLiteral("bench-app");
const QString kAppPass = QStringLiteral("bench-app-secret");
const QString kDevUser = QStringLiteral("bench-device");
const QString kDevPass = QStringLiteral("bench-device-secret");
const QString kToken = QStringLiteral("benchtok");
const QString kClientTopic = QStringLiteral("su/outlet1/benchtok/client");
const QString kServerTopic = QStringLiteral("su/outlet1/benchtok/server");

template<typename F>
bool spin(F done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// The device stand-in: answers each command with the outlet's status at once.
int runDevice(const QStringList &args)
{
    MqttClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = argValue(args, "--port", 0);
    o.caFile = args.value(args.indexOf("--ca") + 1);
    o.userName = kDevUser;
    o.password = kDevPass;
    o.clientId = QStringLiteral("bench-device");
    MqttClient link(o);
    bool on = false;
    QObject::connect(&link, &MqttClient::messageReceived, &link,
                     [&](const QString &, const QByteArray &payload, int, bool) {
                         const QJsonObject m = QJsonDocument::fromJson(payload).object();
                         const QString code = m.value("c").toString();
                         if (code == QLatin1String("SW"))
                             on = m.value("on").toInt() == 1;
                         else if (code != QLatin1String("M"))
                             return;
                         const QJsonObject status{{"t", "M"}, {"ps", on ? 1 : 0}, {"put", 0}, {"ut", 100}, {"r", -50}};
                         link.publish(kServerTopic, QJsonDocument(status).toJson(QJsonDocument::Compact));
                     });
    QObject::connect(&link, &MqttClient::connected, &link, [&] {
        link.subscribe({kClientTopic});
        std::printf("ready\n");
        std::fflush(stdout);
    });
    link.open();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--device"))
        return runDevice(args);
    const int rounds = std::max(5, argValue(args, "--rounds", 50));

    QTemporaryDir work;
    CacheUtils::open(work.filePath("settings.json"));
    LocalBroker broker;
    QString err = broker.prepare(
        {{kAppUser, kAppPass, {"topic readwrite su/#"}}, {kDevUser, kDevPass, {"topic readwrite su/#"}}});
    if (err.isEmpty())
        err = broker.start();
    if (!err.isEmpty()) {
        std::fprintf(stderr, "broker: %s\n", qPrintable(err));
        return 1;
    }
    Config::set("caFile", broker.caFile());

    QProcess device;
    device.start(QCoreApplication::applicationFilePath(),
                 {"--device", "--port", QString::number(broker.port()), "--ca", broker.caFile()});
    if (!spin(
            [&] { return device.readAllStandardOutput().contains("ready") || device.state() == QProcess::NotRunning; },
            15000)
        || device.state() != QProcess::Running) {
        std::fprintf(stderr, "the device stand-in did not start\n");
        return 1;
    }

    // The application: its home controller's device message state, and the outlet's home card block.
    auto &registry = ControllerRegistry::instance();
    registry.setFrameScheduler([](std::function<void()>) {});
    auto *home = registry.put<HomeController>(new HomeController(nullptr), true);
    MQTTState *state = home->mqtt();
    state->setHost("127.0.0.1");
    state->setPort(broker.port());
    state->setTopics({kServerTopic});
    state->connectOfficeServer(kAppUser, kAppPass);
    if (!spin([&] { return state->mqttConnectState() == 1; }, 15000)) {
        std::fprintf(stderr, "the application did not connect\n");
        return 1;
    }
    state->officeSubscribeTopic();

    const DeviceModel outlet = DeviceModel::fromJson(QJsonObject{{"id", 1},
                                                                 {"productName", "outlet1"},
                                                                 {"token", kToken},
                                                                 {"type", "POWER_SWITCH"},
                                                                 {"deviceName", "bench"}})
                                   .value();
    // The first status makes the record the card follows.
    MqttClient::Options probe;
    probe.host = "127.0.0.1";
    probe.port = broker.port();
    probe.caFile = broker.caFile();
    probe.userName = kAppUser;
    probe.password = kAppPass;
    probe.clientId = "bench-ask";
    MqttClient ask(probe);
    ask.open();
    if (!spin([&] { return ask.isConnected(); }, 15000))
        return 1;
    auto answered = [&] { return state->liveState(outlet.uuid) && state->liveState(outlet.uuid)->onStatus() == 1; };
    for (int i = 0; i < 30 && !answered(); ++i) { // until the stand-in has subscribed
        ask.publish(kClientTopic, R"({"c":"M"})");
        spin(answered, 500);
    }
    if (!answered()) {
        std::fprintf(stderr, "the device did not answer\n");
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, modulePage(QStringLiteral("devices/outlet/OutletHomeBlock.qml")));
    std::unique_ptr<QObject> block(component.createWithInitialProperties(
        {{"device", QVariant::fromValue(outlet)}, {"liveState", QVariant::fromValue(home->liveStateOf(outlet.uuid))}}));
    if (!block) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *switcher = qvariant_cast<RelayController *>(block->property("switcher"));
    QObject *power = block->findChild<QObject *>(QStringLiteral("blockPower"));
    if (!switcher || !power)
        return 1;

    // The floor: the same broker and device, with mosquitto's own clients kept running.
    QProcess sub;
    sub.start("mosquitto_sub",
              broker.tlsArguments(kAppUser, kAppPass) + QStringList{"-i", "bench-sub", "-t", kServerTopic});
    QProcess pub;
    pub.start("mosquitto_pub",
              broker.tlsArguments(kAppUser, kAppPass) + QStringList{"-i", "bench-pub", "-t", kClientTopic, "-l"});
    if (!sub.waitForStarted(5000) || !pub.waitForStarted(5000))
        return 1;
    spin([] { return false; }, 1500); // both connected and subscribed
    sub.readAllStandardOutput();

    bool floorOn = false;
    auto floorRound = [&]() -> double {
        floorOn = !floorOn;
        const QByteArray line = QStringLiteral(R"({"c":"SW","on":%1,"tk":"x"})").arg(floorOn ? 1 : 0).toUtf8() + '\n';
        // What the subscriber printed for the card's rounds (the device's statuses, which carry
        // "ps" as well) is read away first, or it would end this round before it started.
        spin([] { return false; }, 5);
        sub.readAllStandardOutput();
        QByteArray got;
        QElapsedTimer t;
        t.start();
        pub.write(line);
        const QByteArray want = QStringLiteral(R"("ps":%1)").arg(floorOn ? 1 : 0).toUtf8();
        if (!spin(
                [&] {
                    got += sub.readAllStandardOutput();
                    return got.contains(want);
                },
                10000))
            return -1;
        return t.nsecsElapsed() / 1e6;
    };
    auto cardRound = [&]() -> double {
        const bool target = !switcher->shownOn();
        bool seen = false;
        QElapsedTimer t;
        const auto c = QObject::connect(switcher, &RelayController::stateChanged, switcher, [&] {
            if (!seen && !switcher->pending() && switcher->powerOn() == target
                && power->property("on").toBool() == target)
                seen = true;
        });
        t.start();
        QMetaObject::invokeMethod(power, "clicked");
        const bool ok = spin([&] { return seen; }, 10000);
        const double ms = t.nsecsElapsed() / 1e6;
        QObject::disconnect(c);
        // The device's second answer (to the state request) comes before the next round.
        spin([] { return false; }, 30);
        return ok ? ms : -1;
    };

    for (int i = 0; i < 5; ++i) { // warm-up
        floorRound();
        cardRound();
    }
    QList<double> card;
    QList<double> floor;
    for (int i = 0; i < rounds; ++i) {
        const double f = floorRound();
        const double c = cardRound();
        if (f < 0 || c < 0) {
            std::fprintf(stderr, "round %d: no answer\n", i);
            return 1;
        }
        floor << f;
        card << c;
        spin([] { return false; }, 20);
    }
    const double cardMedian = median(card);
    const double floorMedian = median(floor);
    std::printf("command round trip over %d rounds (median, ms)\n", rounds);
    std::printf("  home card tap → confirmed state shown   %8.3f\n", cardMedian);
    std::printf("  mosquitto_pub → device → mosquitto_sub  %8.3f\n", floorMedian);
    std::printf("  ratio card / floor                       %8.2f  (target ≤ 1.20)\n",
                floorMedian > 0 ? cardMedian / floorMedian : 0.0);

    pub.closeWriteChannel();
    pub.waitForFinished(3000);
    sub.terminate();
    sub.waitForFinished(3000);
    device.terminate();
    device.waitForFinished(3000);
    block.reset();
    state->stopOfficeServer();
    registry.reset();
    return 0;
}
