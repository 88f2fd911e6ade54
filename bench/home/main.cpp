// The home screen's benchmark.
//
//   bench_home                 runs everything below and prints the figures
//   bench_home --minimal       a minimal Qt Quick Controls window (the floor)
//   bench_home --prepare DIR   writes the store of a signed-in user with 200 devices
//   bench_home --home DIR      the application started on that store
//   bench_home --redraw DIR    one device's message: which cards redraw
//
// Start-up is the wall time from starting the process to its first frame (for the home: the first
// frame that shows the devices), measured by the driver for both programs in the same run,
// alternating, and compared as medians. Peak memory is the process's peak resident set (VmHWM)
// half a second after that frame. Run offscreen with the software renderer so that both sides draw
// the same way.
//
// VANDU_BENCH_BLOCK=FILE replaces the outlets' card block with that QML file (EmptyBlock.qml, beside
// this file, draws nothing); VANDU_BENCH_BLOCK=none leaves the cards without a block, which tells
// the card frame's own cost from its block's. VANDU_BENCH_TRACE prints where the time of one start
// goes.
#include "app/MyApp.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VanduPlugin)

namespace {

constexpr int kDevices = 200;
constexpr int kRounds = 15;

qint64 peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, static_cast<long long>(value));
    std::fflush(stdout);
}

// After the first frame (or the frame with the devices): the peak memory half a second later.
void reportPeakAndQuit()
{
    const int hold =
        qEnvironmentVariableIsSet("VANDU_BENCH_HOLD_MS") ? qEnvironmentVariableIntValue("VANDU_BENCH_HOLD_MS") : 500;
    QTimer::singleShot(hold, [] {
        report("PEAK", peakResidentKb());
        QCoreApplication::quit();
    });
}

QJsonObject deviceList()
{
    QJsonArray devices;
    for (int i = 1; i <= kDevices; ++i) {
        devices.append(QJsonObject{{"id", i},
                                   {"productName", "outlet1"},
                                   {"myIcon", "logo"},
                                   {"deviceName", QStringLiteral("插座 %1").arg(i)},
                                   {"onStatus", i % 3 ? 1 : 0},
                                   {"type", "POWER_SWITCH"},
                                   {"roomName", QStringLiteral("房间 %1").arg(i % 4 + 1)},
                                   {"roomId", i % 4 + 1},
                                   {"chipId", QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'))},
                                   {"lastMsg", QJsonObject{{"t", "M"}, {"on", i % 2}}},
                                   {"token", QStringLiteral("tok%1").arg(i)},
                                   {"share", i % 10 == 0 ? 1 : 0}});
    }
    QJsonArray rooms;
    for (int r = 1; r <= 4; ++r)
        rooms.append(QJsonObject{{"id", r}, {"roomName", QStringLiteral("房间 %1").arg(r)}});
    return QJsonObject{{"deviceList", devices},
                       {"roomList", rooms},
                       {"homeList", QJsonArray{QJsonObject{{"id", 1}}}},
                       {"noReadMsgCount", 5},
                       {"sharMeDeviceCount", 20}};
}

// Where the time of a start goes, on stderr when VANDU_BENCH_TRACE is set.
QElapsedTimer g_clock;
void trace(const char *what)
{
    if (qEnvironmentVariableIsSet("VANDU_BENCH_TRACE"))
        std::fprintf(stderr, "trace %6lld ms  %s\n", static_cast<long long>(g_clock.elapsed()), what);
}

int runMinimal()
{
    trace("application made");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 480; height: 800; visible: true
            Label { anchors.centerIn: parent; text: "Vandu" }
        })");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    trace("frame loaded");
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            trace("frame swapped");
            report("FRAME", 0);
            reportPeakAndQuit();
        },
        Qt::SingleShotConnection);
    return QApplication::exec();
}

// Counts, per device, how often the probe block was built and how often it redrew.
class RedrawProbe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int hit(const QString &uuid, const QVariant &) { return ++m_hits[uuid]; }
    Q_INVOKABLE void created(const QString &uuid)
    {
        ++m_created[uuid];
        ++m_alive[uuid];
    }
    Q_INVOKABLE void destroyed(const QString &uuid) { --m_alive[uuid]; }

    QHash<QString, int> m_hits;
    QHash<QString, int> m_created;
    QHash<QString, int> m_alive;
};

int sum(const QHash<QString, int> &h)
{
    int n = 0;
    for (int v : h)
        n += v;
    return n;
}

// Writes the store a signed-in user leaves behind: the session and the copy of 200 devices.
int prepareStore(const QString &dir)
{
    CacheUtils *store = CacheUtils::open(QDir(dir).filePath(QStringLiteral("settings.json")));
    store->writeJson(QStringLiteral("user_info"),
                     QJsonObject{{"uid", 7},
                                 {"nickname", "bench"},
                                 {"token", "bench-token"},
                                 {"auth", QJsonObject{{"user", "bench-u"}, {"pass", "bench-p"}}}});
    store->writeJson(QStringLiteral("deviceList"), deviceList());
    store->flush();
    return store->lastSaveOk() ? 0 : 1;
}

int runHome(const QString &dir, bool redraw)
{
    trace("application made");
    CacheUtils::open(QDir(dir).filePath(QStringLiteral("settings.json")));
    trace("store opened");
    // Nothing answers on port 1: no cloud or broker takes part in the measurement.
    Config::set(QStringLiteral("apiUrl"), QStringLiteral("https://127.0.0.1:1/api"));
    Config::set(QStringLiteral("jobUrl"), QStringLiteral("https://127.0.0.1:1/job"));
    Config::set(QStringLiteral("mqtt"), QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"secure", true}});

    RedrawProbe probe;
    if (redraw) {
        qmlRegisterSingletonInstance("Bench", 1, 0, "RedrawProbe", &probe);
        HomeController::registerHomeBlock(QStringLiteral("POWER_SWITCH"),
                                          QUrl::fromLocalFile(QStringLiteral(BENCH_HOME_DIR "/ProbeBlock.qml")));
    }

    if (!redraw && !qEnvironmentVariableIsEmpty("VANDU_BENCH_BLOCK")) {
        const QString block = qEnvironmentVariable("VANDU_BENCH_BLOCK");
        HomeController::registerHomeBlock(QStringLiteral("POWER_SWITCH"),
                                          block == QLatin1String("none") ? QUrl() : QUrl::fromLocalFile(block));
    }
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    MyApp app;
    if (!app.start(engine, true))
        return 1;
    trace("frame loaded");
    QQuickWindow *window = app.window();
    auto *home = ControllerRegistry::instance().find<HomeController>();

    // The first frame drawn once the devices are listed.
    auto loaded = std::make_shared<bool>(false);
    QObject::connect(home, &HomeController::roomTabsChanged, window, [] { trace("room tabs"); });
    QObject::connect(home, &HomeController::deviceListChanged, window, [] { trace("devices listed"); });
    QObject::connect(home, &HomeController::dataListLoaded, window, [] { trace("list loaded and seeded"); });
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [] { trace("render"); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [] { trace("sync"); }, Qt::DirectConnection);
    QObject::connect(home, &CommonController::readyChanged, window, [] { trace("home ready"); });
    QObject::connect(home->mqtt(), &MQTTClass::mqttConnectStateChanged, window, [] { trace("broker state"); });
    QTimer::singleShot(0, window, [] { trace("event loop"); });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [=, &probe]() mutable {
        trace("frame swapped");
        if (*loaded || home->devices().size() != kDevices)
            return;
        *loaded = true;
        if (!redraw) {
            report("FRAME", 0);
            reportPeakAndQuit();
            return;
        }
        report("CARDS_AT_FIRST_FRAME", sum(probe.m_created));
        // Let the view settle (the rooms next to the one shown are built a moment after the
        // start), then one message for a device on screen and one for a device whose card is not
        // built (far down the list).
        QTimer::singleShot(1500, window, [=, &probe] {
            report("CARDS_BUILT", sum(probe.m_created));
            const QHash<QString, int> before = probe.m_hits;
            const int builtBefore = sum(probe.m_created);
            home->mqtt()->receive(QStringLiteral("su/outlet1/tok3/server"), R"({"t":"M","on":1,"v":42})");
            home->mqtt()->receive(QStringLiteral("su/outlet1/tok199/server"), R"({"t":"M","on":1,"v":42})");
            window->update();
            QTimer::singleShot(300, window, [=, &probe] {
                // A device shown on two room pages (all devices and its room) has two cards.
                int redrawn = 0;
                int others = 0;
                for (auto it = probe.m_hits.cbegin(); it != probe.m_hits.cend(); ++it) {
                    if (it.value() == before.value(it.key()))
                        continue;
                    if (it.key() == QLatin1String("outlet1_tok3"))
                        redrawn += it.value() - before.value(it.key());
                    else
                        ++others;
                }
                report("CARDS_ALIVE", sum(probe.m_alive));
                report("TARGET_CARDS_ALIVE", probe.m_alive.value(QStringLiteral("outlet1_tok3")));
                report("TARGET_REDRAWS", redrawn);
                report("OTHER_DEVICES_REDRAWN", others);
                report("CARDS_REBUILT", sum(probe.m_created) - builtBefore);
                QCoreApplication::quit();
            });
        });
    });
    return QApplication::exec();
}

struct Run
{
    qint64 frameMs = -1;
    qint64 peakKb = -1;
};

Run runChild(const QString &mode, const QString &dir = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Run run;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), dir.isEmpty() ? QStringList{mode} : QStringList{mode, dir});
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        if (clock.elapsed() > 60000) {
            child.kill();
            break;
        }
        child.waitForReadyRead(100);
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line.startsWith("FRAME"))
                run.frameMs = clock.elapsed();
            else if (line.startsWith("PEAK"))
                run.peakKb = line.mid(5).toLongLong();
            else if (!line.isEmpty())
                std::printf("  %s\n", line.constData());
        }
    }
    child.waitForFinished(5000);
    return run;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

int runDriver()
{
    QTemporaryDir dir;
    QProcess prepare;
    prepare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--prepare"), dir.path()});
    if (!prepare.waitForFinished(60000) || prepare.exitCode() != 0) {
        std::fprintf(stderr, "the store could not be prepared\n");
        return 1;
    }
    QList<qint64> minFrame, minPeak, homeFrame, homePeak;
    for (int round = 0; round < kRounds; ++round) {
        const Run m = runChild(QStringLiteral("--minimal"));
        const Run h = runChild(QStringLiteral("--home"), dir.path());
        if (m.frameMs < 0 || h.frameMs < 0 || m.peakKb < 0 || h.peakKb < 0) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        minFrame << m.frameMs;
        minPeak << m.peakKb;
        homeFrame << h.frameMs;
        homePeak << h.peakKb;
    }
    const qint64 mf = median(minFrame), hf = median(homeFrame), mp = median(minPeak), hp = median(homePeak);
    std::printf(
        "start-up to first frame (median of %d, ms): minimal window %lld, home with %d devices %lld, ratio %.2f\n",
        kRounds, static_cast<long long>(mf), kDevices, static_cast<long long>(hf), double(hf) / double(mf));
    std::printf("peak resident memory (median, kB): minimal window %lld, home with %d devices %lld, ratio %.2f\n",
                static_cast<long long>(mp), kDevices, static_cast<long long>(hp), double(hp) / double(mp));
    std::printf("one device's message:\n");
    std::fflush(stdout);
    runChild(QStringLiteral("--redraw"), dir.path());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VanduBench"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--minimal"))
        return runMinimal();
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--prepare"))
        return prepareStore(dir);
    if (mode == QLatin1String("--home"))
        return runHome(dir, false);
    if (mode == QLatin1String("--redraw"))
        return runHome(dir, true);
    return runDriver();
}

#include "main.moc"
