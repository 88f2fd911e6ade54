#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

// Turns what came back from the cloud into the pipeline's one answer {"code", "msg", "body"}.
//
// An exchange is the map {"body": response text, "statusCode": HTTP status}; a failed exchange (no
// connection, TLS, the time limit, an answer over the size limit) is {"body": {}, "statusCode": 500}.
// Evaluation has a pure half (judge: any thread, no callbacks) and a half on the caller's thread
// (apply: the error callback and the sign-in hook), so that a worker request decodes its answer away
// from the user-interface thread.
namespace AnswerEvaluation {

using ErrorCallback = std::function<void(int code, const QJsonValue &body)>;

// The service's code for an exact copy of a signed call it has already answered; its body carries
// that first answer as "answer" (the envelope), which becomes the answer of the copy.
constexpr int kReplayCode = 409;

// HTTP status → reason text (41 entries, the service's table with its own spellings).
const QMap<int, QString> &statusTexts();
// The reason text + " (" + status + ")", for example "Not Found (404)".
QString textOfStatus(int status);
// {"body": {}, "code": 500, "msg": "Internal Server Error"}
QJsonObject internalError();

QVariantMap failedExchange();
// The exchange of a received answer. A body that is not valid UTF-8 is not text: it stays bytes
// (and so takes the bad-gateway path on a 2xx status) instead of being patched with replacement
// characters. An empty body is "" or, for the worker, an empty map.
QVariantMap exchangeOf(int status, const QByteArray &body, bool emptyBodyAsMap = false);
bool isUtf8(const QByteArray &bytes);

// The outcome of an exchange before any callback runs.
struct Verdict
{
    QJsonObject answer;
    bool callError = false; // the error callback runs with errorCode and errorBody
    int errorCode = 0;
    QJsonValue errorBody;
    bool unauthorized = false; // HTTP 401: the sign-in hook runs
};
Verdict judge(const QVariantMap &exchange);
QJsonObject apply(const Verdict &verdict, const ErrorCallback &errorCallback,
                  const std::function<void()> &onUnauthorized);
inline QJsonObject evaluate(const QVariantMap &exchange, const ErrorCallback &errorCallback,
                            const std::function<void()> &onUnauthorized)
{
    return apply(judge(exchange), errorCallback, onUnauthorized);
}

} // namespace AnswerEvaluation
