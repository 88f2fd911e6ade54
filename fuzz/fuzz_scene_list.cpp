// The job service's list answer: any bytes give the rows that decode (a malformed row is left out
// and counted, never a crash), every element is either kept or dropped, and the kept rows survive
// the store's round trip unchanged.
#include "automation/PCSWSceneModel.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue body = doc.isObject() ? doc.object().value(QStringLiteral("body"))
                                           : (doc.isArray() ? QJsonValue(doc.array()) : QJsonValue());
    const SceneListParse parsed = parseSceneList(body);
    if (body.isArray()) {
        if (parsed.jobs.size() + parsed.dropped != body.toArray().size())
            std::abort();
    } else if (!parsed.jobs.isEmpty()) {
        std::abort();
    }
    if ((parsed.dropped > 0) == parsed.firstError.isEmpty())
        std::abort();
    // What the store keeps reads back as the same rows.
    for (const bool withToken : {true, false}) {
        const SceneListParse again = parseSceneList(sceneListToJson(parsed.jobs, withToken));
        if (again.dropped != 0 || again.jobs.size() != parsed.jobs.size())
            std::abort();
        for (qsizetype i = 0; i < parsed.jobs.size(); ++i) {
            PCSWSceneModel expected = parsed.jobs.at(i);
            if (!withToken)
                expected.token.clear();
            if (!(again.jobs.at(i) == expected))
                std::abort();
        }
    }
    return 0;
}
