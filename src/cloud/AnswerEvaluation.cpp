#include "cloud/AnswerEvaluation.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace AnswerEvaluation {

namespace {

// The network stack sends a request again by itself when its connection closes before any answer
// (a kept-alive connection the server had just closed, or an answer lost on the way). The cloud
// refuses such an exact copy of a signed call (the replay code) and hands back the first copy's
// answer: that answer is the one to this request, so a single action neither changes anything twice
// nor reports a failure it did not have.
QJsonObject firstAnswerOfReplay(const QJsonObject &envelope)
{
    if (envelope.value(QLatin1String("code")).toInt() != kReplayCode)
        return envelope;
    const QJsonObject first =
        envelope.value(QLatin1String("body")).toObject().value(QLatin1String("answer")).toObject();
    if (!first.value(QLatin1String("code")).isDouble() || !first.contains(QLatin1String("msg"))
        || !first.contains(QLatin1String("body")))
        return envelope;
    return first;
}

} // namespace

QJsonObject internalError()
{
    return QJsonObject{{"body", QJsonObject{}}, {"code", 500}, {"msg", QStringLiteral("Internal Server Error")}};
}

QString textOfStatus(int status)
{
    const QString text = statusTexts().value(status);
    return (text.isEmpty() ? QStringLiteral("HTTP status") : text) + QStringLiteral(" (") + QString::number(status)
        + QLatin1Char(')');
}

QVariantMap failedExchange()
{
    return {{QStringLiteral("body"), QVariantMap{}}, {QStringLiteral("statusCode"), 500}};
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QVariantMap exchangeOf(int status, const QByteArray &body, bool emptyBodyAsMap)
{
    QVariant value;
    if (body.isEmpty())
        value = emptyBodyAsMap ? QVariant(QVariantMap{}) : QVariant(QString());
    else if (isUtf8(body))
        value = QString::fromUtf8(body);
    else
        value = body;
    return {{QStringLiteral("body"), value}, {QStringLiteral("statusCode"), status}};
}

Verdict judge(const QVariantMap &exchange)
{
    Verdict v;
    auto error = [&v](int code, const QJsonValue &body) {
        v.callError = true;
        v.errorCode = code;
        v.errorBody = body;
    };
    const QVariant bodyValue = exchange.value(QStringLiteral("body"));
    const QVariant statusValue = exchange.value(QStringLiteral("statusCode"));
    // Bytes that are not text reach the error callback as the text they can be read as.
    const QJsonValue body = bodyValue.typeId() == QMetaType::QByteArray
        ? QJsonValue(QString::fromUtf8(bodyValue.toByteArray()))
        : QJsonValue::fromVariant(bodyValue);
    if (!bodyValue.isValid() || !statusValue.isValid()) {
        error(statusValue.toInt(), body);
        v.answer = internalError();
        return v;
    }
    const int type = statusValue.typeId();
    const bool numeric = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
    const int status = statusValue.toInt();
    if (!numeric) {
        error(502, QStringLiteral("Bad Gateway"));
        v.answer = internalError();
        return v;
    }
    if (status >= 200 && status <= 299) {
        // The service's answer is the envelope itself; anything but a JSON object in valid text is a
        // bad gateway.
        if (bodyValue.typeId() == QMetaType::QString) {
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(bodyValue.toString().toUtf8(), &err);
            if (err.error == QJsonParseError::NoError && doc.isObject()) {
                v.answer = firstAnswerOfReplay(doc.object());
                return v;
            }
        }
        error(502, QStringLiteral("Bad Gateway"));
        v.answer = internalError();
        return v;
    }
    if (status == 401) {
        v.unauthorized = true;
        v.answer = internalError();
        return v;
    }
    error(status, body);
    if (statusTexts().contains(status))
        v.answer = QJsonObject{{"body", QJsonObject{}}, {"code", status}, {"msg", textOfStatus(status)}};
    else
        v.answer = internalError();
    return v;
}

QJsonObject apply(const Verdict &verdict, const ErrorCallback &errorCallback,
                  const std::function<void()> &onUnauthorized)
{
    if (verdict.callError && errorCallback)
        errorCallback(verdict.errorCode, verdict.errorBody);
    if (verdict.unauthorized && onUnauthorized)
        onUnauthorized();
    return verdict.answer;
}

const QMap<int, QString> &statusTexts()
{
    static const QMap<int, QString> texts = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {306, "unkown"},
        {307, "Temporary Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Request Entity Too Large"},
        {414, "Request URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Requested Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    return texts;
}

} // namespace AnswerEvaluation
