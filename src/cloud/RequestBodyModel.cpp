/*
 * Builds a request by looking its path up in CloudApi's register, which gives the signing and
 * token flags and, for access-point calls, the full address. toJson and toText give the posted
 * body.
 */
#include "cloud/RequestBodyModel.h"

#include "cloud/CloudApi.h"

#include <QJsonDocument>

RequestBodyModel RequestBodyModel::of(const QString &path, const QJsonObject &body)
{
    const CloudApi::Endpoint *e = CloudApi::find(path);
    if (!e) {
        // A full address that is not registered gets neither flag.
        const bool full = path.startsWith(QLatin1String("http"));
        return RequestBodyModel(path, !full, !full, body);
    }
    const QString address = e->service == CloudApi::Service::AccessPoint && path.startsWith(QLatin1Char('/'))
        ? CloudApi::accessPointAddress(path)
        : path;
    return RequestBodyModel(address, e->signRequired, e->tokenRequired, body);
}

QJsonObject RequestBodyModel::toJson() const
{
    return QJsonObject{{"path", path}, {"body", body}};
}

QByteArray RequestBodyModel::toText() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}
