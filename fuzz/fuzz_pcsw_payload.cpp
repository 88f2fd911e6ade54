// A message on a PC switch card's server topic ("M" card status, "PC2M" summary or detail, "PCSCR"
// thumbnail, anything else), folded into the PC switch controller after a full summary. Any bytes
// must leave the controller standing, and figures the message cannot change keep their values: a
// message other than a summary never moves the summary's loads, and a summary whose "CPU" is not
// [number, number] never moves the processor load.
#include "devices/pcswitch/PCSWController.h"
#include "devices/pcswitch/PcScreenDecoder.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char kStatus[] = R"({"t":"M","r":-52,"tp":34.5,"ps":1,"au":0,"lc":0,"cl":0,"put":100,"ut":900,"cpu":5,"ram":6})";
const char kSummary[] =
    R"({"t":"PC2M","v":"1.0.0.5","pf":"windows","CPU":[23.5,52],"GPU":[8.1,41],"RAM":[44.2,"31.8GB","17.7GB"],)"
    R"("HDD":[56.8,953869,412330,38,0],"Battery":[false,-99],"Network":[1536,482000],"MBD":[36],)"
    R"("Uptime":[3725,0.6,0.5,0.4,"Windows 11 Pro","23H2"]})";

void hear(SubDataModel::Values &values, const QByteArray &payload, qint64 now)
{
    const OfficeMQTTModel m = OfficeMQTTModel::fromPayload(payload);
    if (!m.ignored())
        SubDataModel::apply(values, QStringLiteral("pcSw3"), m, now);
}

bool summaryCpu(const QJsonObject &m)
{
    const QJsonValue cpu = m.value(QLatin1String("CPU"));
    if (!cpu.isArray())
        return false;
    const QJsonArray list = cpu.toArray();
    return list.size() == 2 && list.at(0).isDouble();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_pcsw_payload";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);

    static qint64 now = 1760000000000LL;
    now += 700;
    PCSWController pc;
    pc.setClock([] { return now; });
    SubDataModel::Values values;
    hear(values, QByteArray(kStatus), now);
    pc.pullValues(values);
    hear(values, QByteArray(kSummary), now);
    pc.pullValues(values);
    const double cpuBefore = pc.cpuLoad();
    const double ramBefore = pc.ramLoad();
    if (cpuBefore != 23.5 || !pc.clientOnline())
        std::abort();

    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    const OfficeMQTTModel message = OfficeMQTTModel::fromPayload(payload);
    hear(values, payload, now + 300);
    pc.pullValues(values);

    if (message.ignored() || message.t != QLatin1String("PC2M")) {
        if (message.t != QLatin1String("PCOFF") && (pc.cpuLoad() != cpuBefore || pc.ramLoad() != ramBefore))
            std::abort();
    } else if (message.payload.contains(QLatin1String("v")) || message.payload.contains(QLatin1String("Uptime"))) {
        if (!summaryCpu(message.payload) && pc.cpuLoad() != cpuBefore && !pc.clientOutdated())
            std::abort();
    }
    // The state line is always one of its forms, never empty while the card is online.
    if (pc.online() && pc.stateText().isEmpty())
        std::abort();

    // A thumbnail decodes or is refused, never more.
    if (message.t == QLatin1String("PCSCR")) {
        const QJsonValue img = message.payload.value(QLatin1String("img"));
        if (img.isString()) {
            const QImage picture = PcScreenDecoder::decodeNow(img.toString());
            if (!picture.isNull() && picture.width() > PcScreenDecoder::kKeepWidth)
                std::abort();
        }
    }
    // Every detail area the message may have built stays readable.
    for (const char *kind : {"os", "cpu", "gpu", "hdd", "net", "batt", "mbd"}) {
        PcswDetailModel *rows = pc.detailModel(QLatin1String(kind));
        for (int i = 0; i < rows->rowCount(); ++i)
            rows->data(rows->index(i), PcswDetailModel::SubtitleRole);
    }
    // Thumbnails decoding in the background end here, so a long run stays small.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return 0;
}
