// A message on a PC monitor's server topic, folded into the PC switch controller with the monitor's
// fold after a status and a full summary, and read by the monitor's home card rule. Any bytes must
// leave both standing; a message other than a summary never moves the summary's loads; the home
// card's loads are plain numbers in a mode it knows.
#include "devices/pcmonitor/PcMonitorHomeLoad.h"
#include "devices/pcswitch/PCSWController.h"
#include "home/HomeController.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QtMath>

#include <cstdint>
#include <cstdlib>

namespace {

const char kStatus[] = R"({"t":"M","ps":1,"cpu":12.5,"ram":40.1,"hdd":[40.2,476940,0],"put":5400,"ut":86000})";
const char kSummary[] =
    R"({"t":"PC2M","v":"1.0.0.5","pf":"linux","CPU":[12.5,47],"GPU":[-99,-99],"RAM":[40.1,"15.5GB","9.3GB"],)"
    R"("HDD":[40.2,476940,285000,35,0],"Battery":[false,-99],"Network":[2048,51200],"MBD":[33],)"
    R"("Uptime":[5400,0.3,0.2,0.1,"Debian GNU/Linux 12","6.1"]})";

void hear(SubDataModel::Values &values, const QByteArray &payload, qint64 now)
{
    const OfficeMQTTModel m = OfficeMQTTModel::fromPayload(payload);
    if (!m.ignored())
        SubDataModel::apply(values, QStringLiteral("pcHealth1"), m, now);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_pcmonitor_payload";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);

    const qint64 now = 1760000000000LL;
    PCSWController pc;
    pc.setFold(PCSWController::Fold::PcMonitor);
    pc.setClock([now] { return now; });
    SubDataModel::Values values;
    hear(values, QByteArray(kStatus), now);
    pc.pullValues(values);
    hear(values, QByteArray(kSummary), now);
    pc.pullValues(values);
    const double cpuBefore = pc.cpuLoad();
    const double ramBefore = pc.ramLoad();
    if (cpuBefore != 12.5 || !pc.clientOnline() || !pc.showOs())
        std::abort();

    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    const OfficeMQTTModel message = OfficeMQTTModel::fromPayload(payload);
    hear(values, payload, now + 300);
    pc.pullValues(values);
    if ((message.ignored() || message.t != QLatin1String("PC2M")) && message.t != QLatin1String("PCOFF")
        && (pc.cpuLoad() != cpuBefore || pc.ramLoad() != ramBefore))
        std::abort();
    if (pc.online() && pc.stateText().isEmpty())
        std::abort();

    static HomeController *home = new HomeController(nullptr);
    SubDataModel record(QStringLiteral("pcHealth1_fuzz"));
    record.setValues(values);
    const QVariantMap view = PcMonitorHomeLoad::view(home, &record);
    const QString mode = view.value(QStringLiteral("mode")).toString();
    if (mode != QLatin1String("offline") && mode != QLatin1String("load") && mode != QLatin1String("loadHdd"))
        std::abort();
    for (const char *key : {"cpu", "ram", "hddLoad", "hddTotalMb"}) {
        if (!view.value(QLatin1String(key)).canConvert<double>() || qIsNaN(view.value(QLatin1String(key)).toDouble()))
            std::abort();
    }
    return 0;
}
