// The PC switch screen's benchmark.
//
//   bench_pcswitch      prints the figures below
//
// Rebuild: for one message of the PC client (the summary; the disk detail with two disks; the
// network detail with two adapters), the work from the payload's bytes to the redrawn panel: the
// message protocol's parse and record update, the controller's fold, and the telemetry panel's
// bindings with the window's polish (the detail rows for the detail messages). The floor is
// QJsonDocument parsing the same bytes, measured in the same run; the ratio is the median of
// rounds of many messages each. Run offscreen with the software renderer.
//
// Memory: the telemetry history filled for 50 PCs with 30 minutes of summaries at one a second;
// the rings' own bytes and the process's resident growth.
#include "devices/pcswitch/PCSWController.h"
#include "devices/pcswitch/PcTelemetryHistory.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VanduPlugin)

namespace {

constexpr int kRounds = 9;
constexpr int kPerRound = 400;

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(BENCH_PCSW_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Variants of a message whose figures move, as a running PC's do.
std::vector<QByteArray> variants(const QByteArray &base)
{
    std::vector<QByteArray> out;
    QJsonObject m = QJsonDocument::fromJson(base).object();
    for (int i = 0; i < 16; ++i) {
        if (m.contains("Uptime")) {
            m.insert("CPU", QJsonArray{10.0 + i * 3.3, 40 + i});
            m.insert("RAM", QJsonArray{40.0 + i, "31.8GB", QStringLiteral("%1GB").arg(17.0 - i * 0.1)});
            m.insert("Network", QJsonArray{1536 * (i + 1), 482000 + i * 1000});
            m.insert("Uptime", QJsonArray{3725 + i, 0.6, 0.5, 0.4, "Windows 11 Pro", "23H2"});
        } else if (m.contains("HDD")) {
            QJsonArray disks = m.value("HDD").toArray();
            QJsonObject d = disks.at(0).toObject();
            d.insert("Temp", 36 + i % 4);
            disks[0] = d;
            m.insert("HDD", disks);
        } else if (m.contains("Network")) {
            QJsonArray nets = m.value("Network").toArray();
            QJsonObject n = nets.at(0).toObject();
            n.insert("Upload", 1536 * (i + 1));
            nets[0] = n;
            m.insert("Network", nets);
        }
        out.push_back(QJsonDocument(m).toJson(QJsonDocument::Compact));
    }
    return out;
}

struct Figures
{
    double floorUs = 0;
    double workUs = 0;
};

Figures measure(const std::vector<QByteArray> &messages, PCSWController &pc, SubDataModel::Values &values, qint64 &now)
{
    std::vector<double> floors, works;
    volatile qsizetype sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPerRound; ++i) {
            const QJsonDocument doc = QJsonDocument::fromJson(messages[size_t(i) % messages.size()]);
            sink = sink + doc.object().size();
        }
        floors.push_back(double(t.nsecsElapsed()) / kPerRound / 1000.0);

        t.restart();
        for (int i = 0; i < kPerRound; ++i) {
            now += 1000;
            const OfficeMQTTModel m = OfficeMQTTModel::fromPayload(messages[size_t(i) % messages.size()]);
            SubDataModel::apply(values, QStringLiteral("pcSw3"), m, now);
            pc.pullValues(values);
            // The panel's bindings and layout follow the controller's signals.
            QCoreApplication::processEvents();
        }
        works.push_back(double(t.nsecsElapsed()) / kPerRound / 1000.0);
    }
    return {median(floors), median(works)};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    PCSWController pc;
    qint64 now = 1760000000000LL;
    pc.setClock([&now] { return now; });
    SubDataModel::Values values;
    SubDataModel::apply(values, QStringLiteral("pcSw3"), OfficeMQTTModel::fromPayload(fixture("card_status.json")),
                        now);
    pc.pullValues(values);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent panel(&engine);
    panel.setData(R"(
        import QtQuick
        import Vandu
        Item {
            width: 414; height: 1400
            property PCSWController pc
            PcSensorView { width: 380; pc: parent.pc }
            ListView { y: 900; width: 380; height: 400; model: pc ? pc.detailModel("hdd") : null
                delegate: PcswDetailBlock { required property var model; width: 380
                    title: model.title; subtitle: model.subtitle; value: model.value } }
        })",
                  QUrl());
    QObject *root = panel.isReady() ? panel.createWithInitialProperties({{"pc", QVariant::fromValue(&pc)}}) : nullptr;
    if (!root) {
        std::fprintf(stderr, "bench_pcswitch: %s\n", qPrintable(panel.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(414, 1400);
    qobject_cast<QQuickItem *>(root)->setParentItem(window.contentItem());
    window.show();
    QCoreApplication::processEvents();

    std::printf("message                 floor_us  fold_us  ratio  fold_rebuild_us  ratio\n");
    for (const char *name : {"summary.json", "detail_hdd.json", "detail_net.json"}) {
        const std::vector<QByteArray> messages = variants(fixture(name));
        // Back on the summary before each series, so the panel shows.
        SubDataModel::apply(values, QStringLiteral("pcSw3"), OfficeMQTTModel::fromPayload(fixture("summary.json")),
                            now);
        pc.pullValues(values);
        measure(messages, pc, values, now); // warm-up
        const Figures f = measure(messages, pc, values, now);
        // The fold alone: a controller that no screen follows.
        PCSWController bare;
        bare.setClock([&now] { return now; });
        SubDataModel::Values bareValues = values;
        measure(messages, bare, bareValues, now);
        const Figures fold = measure(messages, bare, bareValues, now);
        std::printf("%-22s  %8.1f  %7.1f  %5.2f  %15.1f  %5.2f\n", name, f.floorUs, fold.workUs,
                    fold.workUs / fold.floorUs, f.workUs, f.workUs / f.floorUs);
    }

    // The history: 50 PCs, 30 minutes, one summary a second.
    const qint64 before = residentKb();
    PcTelemetryHistory *history = PcTelemetryHistory::instance();
    const QJsonObject summary = QJsonDocument::fromJson(fixture("summary.json")).object();
    for (int second = 0; second < 30 * 60; ++second) {
        for (int pcIndex = 0; pcIndex < 50; ++pcIndex)
            history->add(QStringLiteral("pcSw3_pc%1").arg(pcIndex), summary, now + qint64(second) * 1000);
    }
    const qint64 after = residentKb();
    std::printf("history 50 PCs x 30 min at 1 Hz: rings %.2f MB, resident growth %.2f MB (limit 20 MB)\n",
                double(history->memoryBytes()) / (1024.0 * 1024.0), double(after - before) / 1024.0);
    delete root;
    return 0;
}
