// Evaluation of an HTTP exchange into the pipeline's answer: whatever the status and the response
// text, the answer is one map with "code", and the error callback and the sign-in route are used
// only where the rules say.
// Input: 2 bytes status (big-endian, taken modulo 1000), 1 byte shape, then the response text.
#include "cloud/AnswerEvaluation.h"
#include "cloud/HttpsUtils.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QVariantMap>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int status = ((int(data[0]) << 8) | int(data[1])) % 1000;
    const int shape = data[2] % 5;
    const QByteArray text(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    QVariantMap exchange;
    switch (shape) {
    case 0: // the direct exchange, built from the received bytes as the pipeline builds it
        exchange = AnswerEvaluation::exchangeOf(status, text);
        break;
    case 1: // the worker's empty body
        exchange = {{"body", QVariantMap{}}, {"statusCode", status}};
        break;
    case 2: // no body
        exchange = {{"statusCode", status}};
        break;
    case 3: // no status
        exchange = {{"body", QString::fromUtf8(text)}};
        break;
    default: // a status that is not a number
        exchange = {{"body", QString::fromUtf8(text)}, {"statusCode", QString::fromUtf8(text)}};
        break;
    }

    int errors = 0;
    int unauthorized = 0;
    const QJsonObject answer = HttpsUtils::evaluate(
        exchange, [&errors](int, const QJsonValue &) { ++errors; }, [&unauthorized] { ++unauthorized; });

    if (errors > 1 || unauthorized > 1 || (unauthorized && errors))
        std::abort();
    if (unauthorized && !(shape <= 1 && status == 401))
        std::abort();
    // Only valid UTF-8 is text: bytes that are not are never patched into an accepted answer.
    const bool success = shape == 0 && status >= 200 && status <= 299 && AnswerEvaluation::isUtf8(text);
    if (success) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        if (doc.isObject()) {
            QJsonObject expected = doc.object();
            // An exact copy the service refused answers with the first copy's answer.
            const QJsonObject first =
                expected.value(QLatin1String("body")).toObject().value(QLatin1String("answer")).toObject();
            if (expected.value(QLatin1String("code")).toInt() == AnswerEvaluation::kReplayCode
                && first.value(QLatin1String("code")).isDouble() && first.contains(QLatin1String("msg"))
                && first.contains(QLatin1String("body")))
                expected = first;
            if (answer != expected || errors)
                std::abort();
            return 0;
        }
    }
    // Every other outcome is a pipeline answer with an integer code, a text and an empty body.
    if (!answer.value(QLatin1String("code")).isDouble() || !answer.value(QLatin1String("msg")).isString()
        || answer.value(QLatin1String("body")) != QJsonValue(QJsonObject()))
        std::abort();
    const int code = answer.value(QLatin1String("code")).toInt();
    if (code != 500 && !(shape <= 1 && code == status && HttpsUtils::statusTexts().contains(status)))
        std::abort();
    if (status != 401 && shape <= 1 && errors != 1)
        std::abort();
    return 0;
}
