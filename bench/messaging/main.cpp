// Message intake of the messaging layer against the physical floor measured in the same run.
//
// A mosquitto of its own (TLS, password file, ACL; unlimited outgoing queue so that nothing is dropped)
// carries bursts of device status messages, published by one mosquitto_pub per device topic from
// prepared files. Two subscribers take in every burst at the same time: the application's device
// message state (broker client, hop to the UI thread, payload parse, live-state update, signals) and
// mosquitto_sub (writing to a file). Each one's rate is its own messages over the time from its first
// to its last message; the figure is the ratio of the two (target: at least 0.9).
// Then resident memory is sampled while a million more messages go through (target: flat).
//
//   bench_messaging [--messages 100000] [--devices 20] [--rounds 3] [--memory-messages 1000000]
#include "LocalBroker.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const QString kAppUser = QStringLiteral("bench-app");
const QString kAppPass = QStringLiteral("bench-app-secret");
const QString kDevUser = QStringLiteral("bench-device");
const QString kDevPass = QStringLiteral("bench-device-secret");
const QString kProbeTopic = QStringLiteral("su/outlet1/probe/server");

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// Runs the event loop until done() holds or the time is up. The loop sleeps between events (a
// 20 ms tick wakes it to look again), so waiting costs the measured process nothing.
template<typename F>
bool spin(F done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU seconds (user + system) a process has used so far; 0 for self means this process.
double cpuSeconds(qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/stat").arg(pid) : QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks : 0;
}

int countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

struct Intake
{
    int messages = 0;
    double first = 0;
    double last = 0;
    double rate() const { return messages > 1 && last > first ? (messages - 1) / (last - first) : 0; }
};

// mosquitto_sub's output: "<unix time with ns> <topic>" per message.
Intake readSubscriberFile(const QString &path)
{
    Intake in;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return in;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.mid(space + 1) == kProbeTopic.toUtf8())
            continue;
        const double t = line.left(space).toDouble();
        if (in.messages == 0)
            in.first = t;
        in.last = t;
        ++in.messages;
    }
    return in;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int messages = argValue(args, "--messages", 100000);
    const int devices = std::max(1, argValue(args, "--devices", 20));
    const int rounds = std::max(1, argValue(args, "--rounds", 3));
    const int memoryMessages = argValue(args, "--memory-messages", 1000000);
    const int perDevice = messages / devices;
    const int burst = perDevice * devices;

    QTemporaryDir work;
    CacheUtils::open(QDir(work.path()).filePath("settings.json"));

    LocalBroker broker;
    // QoS 0 messages beyond the outgoing queue limit are dropped by mosquitto; lift it so both
    // subscribers see the whole burst however fast they read.
    broker.setExtraConfig({"max_queued_messages 0", "max_queued_bytes 0"});
    QString err = broker.prepare({{kAppUser, kAppPass, {"topic read su/#", "topic write su/#"}},
                                  {kDevUser, kDevPass, {"topic readwrite su/#"}}});
    if (err.isEmpty())
        err = broker.start();
    if (!err.isEmpty()) {
        std::fprintf(stderr, "broker: %s\n", qPrintable(err));
        return 1;
    }
    Config::set("caFile", broker.caFile());

    QStringList topics;
    for (int d = 0; d < devices; ++d)
        topics << QStringLiteral("su/outlet1/bench%1/server").arg(d);

    // One file of status lines per device topic.
    QStringList files;
    for (int d = 0; d < devices; ++d) {
        const QString path = QDir(work.path()).filePath(QStringLiteral("device%1.txt").arg(d));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray all;
        for (int i = 0; i < perDevice; ++i) {
            all += QStringLiteral(R"({"t":"M","on":1,"v":230.%1,"a":0.52,"p":119.8,"e":1234.5,"seq":%2})")
                       .arg(i % 10)
                       .arg(i)
                       .toUtf8();
            all += '\n';
        }
        f.write(all);
        files << path;
    }

    MQTTState state;
    state.setHost("127.0.0.1");
    state.setPort(broker.port());
    state.setTopics(QStringList(topics) << kProbeTopic);
    Intake ours;
    QObject::connect(&state, &MQTTClass::liveStateChanged, &state, [&](const QString &uuid) {
        if (uuid == QLatin1String("outlet1_probe"))
            return;
        const double t = wallSeconds();
        if (ours.messages == 0)
            ours.first = t;
        ours.last = t;
        ++ours.messages;
    });
    state.connectOfficeServer(kAppUser, kAppPass);
    if (!spin([&] { return state.mqttConnectState() == 1; }, 15000)) {
        std::fprintf(stderr, "the messaging layer did not connect: %s\n",
                     state.officeClient() ? qPrintable(state.officeClient()->lastError()) : "");
        return 1;
    }

    MqttClient::Options probeOptions;
    probeOptions.host = "127.0.0.1";
    probeOptions.port = broker.port();
    probeOptions.caFile = broker.caFile();
    probeOptions.userName = kDevUser;
    probeOptions.password = kDevPass;
    probeOptions.clientId = "bench-probe";
    MqttClient probe(probeOptions);
    probe.open();
    if (!spin([&] { return probe.isConnected(); }, 15000))
        return 1;

    // One mosquitto_pub per device topic, all started by one shell, so that starting them costs the
    // measured process a single fork.
    QStringList pubCommands;
    for (int d = 0; d < devices; ++d) {
        QStringList cmd{"mosquitto_pub"};
        cmd << broker.tlsArguments(kDevUser, kDevPass)
            << QStringList{"-i", QStringLiteral("bench-pub-%1").arg(d), "-t", topics.at(d), "-q", "0", "-l"};
        QStringList quoted;
        for (const QString &a : std::as_const(cmd))
            quoted << QLatin1Char('\'') + QString(a).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
                    + QLatin1Char('\'');
        pubCommands << quoted.join(QLatin1Char(' ')) + QStringLiteral(" < '%1' &").arg(files.at(d));
    }
    const QString pubScript = pubCommands.join(QLatin1Char('\n')) + QStringLiteral("\nwait\n");
    auto publishBurst = [&]() -> QList<QProcess *> {
        auto *p = new QProcess;
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start("sh", {"-c", pubScript});
        return {p};
    };
    auto finish = [](QList<QProcess *> &pubs) {
        for (QProcess *p : pubs) {
            p->waitForFinished(300000);
            delete p;
        }
        pubs.clear();
    };

    std::printf("burst: %d messages over %d device topics, %d rounds\n", burst, devices, rounds);
    std::printf("%-6s %12s %12s %7s %9s %9s %12s %12s %7s\n", "round", "layer msg/s", "sub msg/s", "ratio", "layer got",
                "sub got", "layer us/msg", "sub us/msg", "cpu x");
    QList<double> ratios;
    QList<double> cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        const QString subOut = QDir(work.path()).filePath(QStringLiteral("sub%1.txt").arg(r));
        QProcess sub;
        sub.setStandardOutputFile(subOut);
        sub.start(
            "mosquitto_sub",
            broker.tlsArguments(kDevUser, kDevPass)
                + QStringList{"-i", QStringLiteral("bench-sub-%1").arg(r), "-q", "0", "-F", "%U %t", "-t", kProbeTopic}
                + [&] {
                      QStringList t;
                      for (const QString &topic : topics)
                          t << "-t" << topic;
                      return t;
                  }());
        // Both subscribers must be listening before the burst: probe until each has heard one.
        const bool ready = spin(
            [&] {
                probe.publish(kProbeTopic, R"({"t":"P"})");
                spin([] { return false; }, 50);
                return countLines(subOut) > 0 && state.liveState("outlet1_probe");
            },
            15000);
        if (!ready) {
            std::fprintf(stderr, "subscribers not ready\n");
            return 1;
        }
        spin([] { return false; }, 300); // let the last probes drain
        ours = Intake{};
        const double ourCpu0 = cpuSeconds();
        const double subCpu0 = cpuSeconds(sub.processId());

        QList<QProcess *> pubs = publishBurst();
        bool all = spin([&] { return ours.messages >= burst; }, 120000);
        const double ourCpu = cpuSeconds() - ourCpu0;
        // Looking at the subscriber's file only now, so the looking costs the layer nothing.
        all = spin(
                  [&] {
                      QThread::msleep(100);
                      return countLines(subOut) >= burst;
                  },
                  60000)
            && all;
        const double subCpu = cpuSeconds(sub.processId()) - subCpu0;
        finish(pubs);
        sub.terminate();
        sub.waitForFinished(5000);
        const Intake theirs = readSubscriberFile(subOut);
        const double ratio = theirs.rate() > 0 ? ours.rate() / theirs.rate() : 0;
        ratios << ratio;
        const double ourUs = ours.messages ? 1e6 * ourCpu / ours.messages : 0;
        const double subUs = theirs.messages ? 1e6 * subCpu / theirs.messages : 0;
        cpuRatios << (subUs > 0 ? ourUs / subUs : 0);
        std::printf("%-6d %12.0f %12.0f %7.3f %9d %9d %12.1f %12.1f %7.2f%s\n", r + 1, ours.rate(), theirs.rate(),
                    ratio, ours.messages, theirs.messages, ourUs, subUs, cpuRatios.last(), all ? "" : "  (incomplete)");
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    std::printf("median rate ratio layer/mosquitto_sub: %.3f (target >= 0.9)\n", ratios.at(ratios.size() / 2));
    std::printf("median CPU per message layer/mosquitto_sub: %.2f (the layer's process includes its Paho threads)\n",
                cpuRatios.at(cpuRatios.size() / 2));

    // Resident memory across a long run: the same bursts again and again.
    const int chunks = std::max(1, memoryMessages / std::max(1, burst));
    const long before = residentKb();
    std::printf("memory: %d messages in %d bursts; VmRSS before %ld kB\n", chunks * burst, chunks, before);
    int total = 0;
    for (int c = 0; c < chunks; ++c) {
        ours = Intake{};
        QList<QProcess *> pubs = publishBurst();
        spin([&] { return ours.messages >= burst; }, 120000);
        finish(pubs);
        total += ours.messages;
        if ((c + 1) % std::max(1, chunks / 5) == 0 || c + 1 == chunks)
            std::printf("  after %8d messages: VmRSS %ld kB\n", total, residentKb());
        std::fflush(stdout);
    }
    const long after = residentKb();
    std::printf("VmRSS after %d messages: %ld kB (change %+ld kB, %.1f%%)\n", total, after, after - before,
                before > 0 ? 100.0 * double(after - before) / double(before) : 0.0);
    std::printf("live-state records: %lld\n", qlonglong(state.records().size()));
    state.stopOfficeServer();
    return 0;
}
