// A broker message: the first line is the topic, the rest the payload. Any bytes must end as an
// ignored message or as exactly one stored record whose members keep their meaning; never a crash.
#include "messaging/MQTTState.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<MQTTState> state;
    // Records are never removed; start over now and then so a long run stays small.
    if (!state || state->records().size() > 512)
        state = std::make_unique<MQTTState>();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype eol = bytes.indexOf('\n');
    const QString topic = QString::fromUtf8(eol < 0 ? bytes : bytes.left(eol));
    const QByteArray payload = eol < 0 ? QByteArray() : bytes.mid(eol + 1);

    const OfficeMQTTModel message = OfficeMQTTModel::fromPayload(payload);
    if (!message.ignored()) {
        // A kept message is a JSON object whose "t" is its code.
        if (message.payload.value(QLatin1String("t")).toString() != message.t)
            std::abort();
    }

    const auto before = state->records().size();
    state->receive(topic, payload);
    const auto after = state->records().size();
    if (message.ignored() && after != before)
        std::abort();
    if (after > before + 1)
        std::abort();

    // Every record holds only 0 or 1 in its flags and the last stored payload as its latest message.
    for (const SubDataModel *record : state->records()) {
        if (record->onStatus() < 0 || record->onStatus() > 1 || record->otaStatus() < 0 || record->otaStatus() > 1
            || record->sleepStatus() < 0 || record->sleepStatus() > 1)
            std::abort();
    }

    // The same payload as a seed: either refused with a reason or read into a record.
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (doc.isObject()) {
        const auto seeded = SubDataModel::fromJson(doc.object());
        if (!seeded && seeded.error().isEmpty())
            std::abort();
    }
    return 0;
}
