// The simulated devices of the local stack: every device of the fleet file with an owner gets its
// own broker session; the device without one waits for provisioning behind its access point. The
// stack controls single devices through files in the configuration's "controlDir".
//   devicesim --config FILE
#include "Kinds.h"
#include "ProvisioningAp.h"
#include "QuitOnSignal.h"
#include "Registrar.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <sys/stat.h>

using namespace devicesim;

namespace {

// Maps the entry's kind to a device class and returns nullptr for an unknown kind. For pcswitch,
// missing PC fields keep the Pc struct's defaults, and the PC starts switched on unless pcOn is
// false.
SimDevice *makeDevice(const QJsonObject &d, const DeviceContext &ctx, QObject *parent)
{
    const QString kind = d.value("kind").toString();
    const QString pn = d.value("productName").toString();
    const QString chip = d.value("chipId").toString();
    const QString fw = d.value("fw").toString();
    if (kind == QLatin1String("pcswitch")) {
        PcSwitchCard::Pc pc;
        pc.clientVersion = d.value("pcClientVersion").toString(pc.clientVersion);
        pc.platform = d.value("pcPlatform").toString(pc.platform);
        pc.laptop = d.value("laptop").toBool(false);
        pc.on = d.value("pcOn").toBool(true);
        return new PcSwitchCard(ctx, pn, chip, fw, pc, parent);
    }
    if (kind == QLatin1String("pcmonitor"))
        return new PcMonitorDevice(ctx, pn, chip, fw, parent);
    if (kind == QLatin1String("outlet"))
        return new RelayDevice(RelayDevice::Kind::Outlet, ctx, pn, chip, fw, parent);
    if (kind == QLatin1String("switch"))
        return new RelayDevice(RelayDevice::Kind::WallSwitch, ctx, pn, chip, fw, parent);
    if (kind == QLatin1String("plant"))
        return new PlantDevice(ctx, pn, chip, fw, parent);
    return nullptr;
}

// An unreadable file or JSON that is not an object gives an empty object, which the callers treat
// as failure.
QJsonObject readObject(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

int main(int argc, char *argv[])
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devicesim"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("config"), QStringLiteral("Configuration file."), QStringLiteral("file")});
    parser.process(app);

    // Without --config the path is empty, the read fails, and the run ends with code 2.
    const QJsonObject cfg = readObject(parser.value(QStringLiteral("config")));
    const QJsonObject fleet = readObject(cfg.value("fleetFile").toString());
    QFile keyFile(cfg.value("factoryKeyFile").toString());
    // Code 2 marks configuration errors; code 1 means the access point could not open.
    if (cfg.isEmpty() || fleet.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "devicesim: the configuration, the fleet file or the factory key cannot be read\n");
        return 2;
    }
    const QHostAddress apAddress(cfg.value("apHost").toString(QStringLiteral("127.0.0.1")));
    // An apHost that is not a loopback address ends the run.
    if (!apAddress.isLoopback()) {
        std::fprintf(stderr, "devicesim: the access point listens on loopback addresses only\n");
        return 2;
    }

    // Trimming keeps a trailing newline of the key file out of the HMAC key.
    Registrar registrar(cfg.value("cloudUrl").toString(), cfg.value("caFile").toString(), keyFile.readAll().trimmed());
    DeviceContext ctx;
    ctx.mqttHost = cfg.value("mqttHost").toString(ctx.mqttHost);
    ctx.mqttPort = cfg.value("mqttPort").toInt(ctx.mqttPort);
    ctx.caFile = cfg.value("caFile").toString();
    ctx.registrar = &registrar;
    // SimDevice still clamps this value to 1..5 seconds.
    ctx.statusSeconds = cfg.value("statusSeconds").toInt(ctx.statusSeconds);

    // running holds the devices started here and later spawned ones, and these are stopped at
    // exit; fleetDevices holds every fleet entry, including the provisioning device, and is what
    // control files address.
    QList<SimDevice *> running;
    QList<SimDevice *> fleetDevices;
    ProvisioningAp *ap = nullptr;
    for (const QJsonValue &v : fleet.value("devices").toArray()) {
        const QJsonObject d = v.toObject();
        SimDevice *dev = makeDevice(d, ctx, &app);
        if (!dev) {
            std::fprintf(stderr, "devicesim: unknown kind %s\n", qPrintable(d.value("kind").toString()));
            return 2;
        }
        fleetDevices << dev;
        // Only one entry may wait for provisioning; it is not started here, and
        // reset-to-provisioning makes RT return it to its access point.
        if (d.value("provisioning").toBool()) {
            if (ap) {
                std::fprintf(stderr, "devicesim: one device at a time waits for provisioning\n");
                return 2;
            }
            dev->setResetToProvisioning(true);
            ap = new ProvisioningAp(dev, apAddress, cfg.value("apPort").toInt(18080), &app);
            if (!ap->open())
                return 1;
        } else {
            running << dev;
        }
    }

    // Ready once every device of the fleet has been online.
    const QString readyFile = cfg.value("readyFile").toString();
    // The shared set counts each device once, however often it reconnects.
    auto seen = std::make_shared<QSet<SimDevice *>>();
    for (SimDevice *dev : std::as_const(running)) {
        // total is the number of devices started at launch; provisioning and spawned devices never
        // count. The ready file holds the process id and is written through QSaveFile, so a reader
        // sees either no file or the whole content.
        QObject::connect(dev, &SimDevice::onlineChanged, &app, [seen, dev, total = running.size(), readyFile](bool up) {
            if (!up || seen->contains(dev))
                return;
            seen->insert(dev);
            if (seen->size() == total && !readyFile.isEmpty()) {
                QSaveFile f(readyFile);
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
                    f.commit();
                }
                qInfo() << "devicesim: all" << total << "devices online";
            }
        });
        dev->start();
    }
    // The stack's control: one file per device, <chipId>.json, replaced as a whole (written beside
    // and renamed into the folder); its object is the device's control settings (SimDevice::control).
    const QString controlDir = cfg.value("controlDir").toString();
    // Control is skipped when controlDir is unset or cannot be created.
    if (!controlDir.isEmpty() && QDir().mkpath(controlDir)) {
        auto *watcher = new QFileSystemWatcher(QStringList{controlDir}, &app);
        // applied maps a chip id to the bytes last handled; directoryChanged reports any change in
        // the folder, so unchanged files are skipped, and a rewrite with identical content does
        // not call control again.
        auto applied = std::make_shared<QHash<QString, QByteArray>>();
        auto apply = [controlDir, fleetDevices, applied] {
            const QDir dir(controlDir);
            for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
                QFile f(info.filePath());
                // Unreadable files and files over 64 KiB are not recorded, so they are read again
                // at the next change.
                if (!f.open(QIODevice::ReadOnly) || f.size() > 65536)
                    continue;
                const QByteArray bytes = f.readAll();
                if (applied->value(info.baseName()) == bytes)
                    continue;
                // The bytes are recorded before parsing, so an invalid file warns once until its
                // content changes.
                applied->insert(info.baseName(), bytes);
                const QJsonDocument doc = QJsonDocument::fromJson(bytes);
                if (!doc.isObject()) {
                    qWarning().noquote() << "devicesim: control file" << info.fileName() << "is not a JSON object";
                    continue;
                }
                // baseName stops at the first dot: AABB.json gives AABB. A file whose name matches
                // no chip id does nothing.
                for (SimDevice *dev : fleetDevices) {
                    if (dev->chipId() == info.baseName())
                        dev->control(doc.object());
                }
            }
        };
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &app, apply);
        // The first pass picks up files that already exist at start.
        apply();
    }

    // Devices the cloud makes (a PC monitor bound by name): one file per device, <chipId>.json,
    // replaced as a whole, holding the device's fleet entry. Each starts once and stays.
    const QString spawnDir = cfg.value("spawnDir").toString();
    if (!spawnDir.isEmpty() && QDir().mkpath(spawnDir)) {
        auto *watcher = new QFileSystemWatcher(QStringList{spawnDir}, &app);
        // Seeding with the fleet's chip ids keeps a spawn file from duplicating a fleet device.
        auto spawned = std::make_shared<QSet<QString>>();
        for (SimDevice *dev : std::as_const(fleetDevices))
            spawned->insert(dev->chipId());
        // running and app are captured by reference; both live until main returns, after the event
        // loop ends.
        auto pickUp = [spawnDir, spawned, ctx, &app, &running] {
            const QDir dir(spawnDir);
            // At most this many new devices at a time: a runaway writer cannot flood the broker.
            constexpr int kMaxPerPass = 16;
            int started = 0;
            // Files are taken in name order, so with more than 16 new files the first 16 by name
            // start now and the rest wait for a later change in the folder.
            for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
                if (started >= kMaxPerPass)
                    break;
                if (spawned->contains(info.baseName()))
                    continue;
                QFile f(info.filePath());
                if (!f.open(QIODevice::ReadOnly) || f.size() > 65536)
                    continue;
                const QJsonObject d = QJsonDocument::fromJson(f.readAll()).object();
                // The name is recorded before the checks, so a rejected file is never read again,
                // even if it is rewritten.
                spawned->insert(info.baseName());
                // The file name must equal the entry's chipId, and only pcmonitor entries are
                // accepted.
                if (d.value("chipId").toString() != info.baseName() || d.value("kind").toString() != "pcmonitor") {
                    qWarning().noquote() << "devicesim: spawn file" << info.fileName() << "is not a PC monitor";
                    continue;
                }
                SimDevice *dev = makeDevice(d, ctx, &app);
                if (!dev)
                    continue;
                qInfo().noquote() << "devicesim: new device" << d.value("productName").toString() << info.baseName();
                running << dev;
                dev->start();
                ++started;
            }
        };
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &app, pickUp);
        // The first pass starts devices whose files already exist.
        pickUp();
    }

    vandutools::quitOnSignals();
    const int rc = QCoreApplication::exec();
    // Once the event loop has ended, every running device gets stop.
    for (SimDevice *dev : std::as_const(running))
        dev->stop();
    // Removing the ready file stops a reader from taking an ended run as ready.
    if (!readyFile.isEmpty())
        QFile::remove(readyFile);
    qInfo() << "devicesim stopped";
    return rc;
}
