// A status of an outlet, a wall switch or a plant sensor: any bytes, decoded as the device message
// state decodes them, must give a relay state and plant readings that keep their meaning, and a
// member of the wrong type must change nothing of what was shown before. Never a crash.
#include "devices/outlet/RelayController.h"
#include "devices/plant/PlantModel.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool wholeNumber(const QJsonValue &v)
{
    return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::floor(v.toDouble())
        && std::fabs(v.toDouble()) <= 9.0e15;
}

void checkRelay(const QJsonObject &payload)
{
    static const QSet<QString> keys{QString(),
                                    QStringLiteral("开机时长"),
                                    QStringLiteral("设备在线"),
                                    QStringLiteral("固件更新"),
                                    QStringLiteral("设备休眠"),
                                    QStringLiteral("设备已离线")};
    for (int online = 0; online < 2; ++online) {
        for (bool wasOn : {false, true}) {
            RelayController::State previous;
            previous.powerOn = wasOn;
            previous.online = true;
            previous.stateKey = QStringLiteral("设备在线");
            previous.upSeconds = 42;
            SubDataModel::Values record;
            record.onStatus = online;
            record.lastMsg = payload;
            record.latestMsg = payload;
            const RelayController::State s = RelayController::derive(previous, record);
            if (s.upSeconds < 0 || s.wifiLevel < 0 || s.wifiLevel > 4 || !keys.contains(s.stateKey))
                std::abort();
            const QJsonValue ps = payload.value(QLatin1String("ps"));
            if (!wholeNumber(ps) && s.powerOn != wasOn)
                std::abort(); // a "ps" of the wrong type changed the relay
            if (wholeNumber(ps) && !payload.isEmpty() && s.powerOn != (ps.toDouble() == 1))
                std::abort();
            if (!online && s.upSeconds != 0)
                std::abort();
        }
    }
}

void checkPlant(const QJsonObject &payload)
{
    static const char *const members[] = {"sl", "sm", "f", "st", "at", "p"};
    const PlantModel previous = PlantModel::fromPayload(
        QJsonObject{{"sl", 46}, {"sm", 34}, {"f", 22}, {"st", "21.5"}, {"at", "23.0"}, {"p", 78}});
    const PlantModel m = PlantModel::fromPayload(payload, previous);
    const PlantModel fresh = PlantModel::fromPayload(payload);
    for (int r = 0; r < PlantModel::ReadingCount; ++r) {
        if (m.valueText(r).isEmpty() || m.word(r).isEmpty())
            std::abort();
        if (m.tone(r) < PlantModel::Good || m.tone(r) > PlantModel::Unknown)
            std::abort();
        if (m.available(r) != (m.tone(r) != PlantModel::Unknown))
            std::abort();
        const QJsonValue v = payload.value(QLatin1String(members[r]));
        // Missing or -99: not available whatever came before.
        if ((v.isUndefined() || v.isNull() || (v.isDouble() && v.toDouble() == -99)) && m.available(r))
            std::abort();
        // Read from this payload alone, a reading is either available or keeps the previous one.
        if (!fresh.available(r) && m.available(r)
            && (m.valueText(r) != previous.valueText(r) || m.word(r) != previous.word(r)))
            std::abort();
    }
    if (m.filled
        != (m.available(0) || m.available(1) || m.available(2) || m.available(3) || m.available(4) || m.available(5)))
        std::abort();
    if (m.cards().size() != PlantModel::ReadingCount)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Anything but a JSON object never reaches a record; an object is read as a status.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject payload = doc.isObject() ? doc.object() : QJsonObject();
    checkRelay(payload);
    checkPlant(payload);
    return 0;
}
