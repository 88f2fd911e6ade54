/*
 * Turns a broker payload into a code and its object, leaving the code "none" for anything that is
 * not a JSON object with a text "t".
 */
#include "messaging/OfficeMQTTModel.h"

#include <QJsonDocument>
#include <QJsonParseError>

OfficeMQTTModel OfficeMQTTModel::fromPayload(const QByteArray &bytes)
{
    OfficeMQTTModel out;
    // The first byte is checked so plain text never reaches the parser; an array still parses and
    // is refused below.
    if (bytes.isEmpty() || (bytes.front() != '{' && bytes.front() != '['))
        return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out;
    const QJsonObject object = doc.object();
    const QJsonValue code = object.value(QLatin1String("t"));
    if (!code.isString())
        return out;
    out.t = code.toString();
    out.payload = object;
    return out;
}

bool OfficeMQTTModel::ignored() const
{
    return t == kNone || t == QLatin1String("M2PC");
}
