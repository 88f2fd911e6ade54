/*
 * Serves the device's setup HTTP interface while it waits for network credentials, reopening
 * whenever the device emits resetToProvisioning. Every request must be a POST whose JSON object
 * body is at most 16 KiB and whose "body" member is an object, null or missing. The paths then
 * list visible networks, report client id, online state and token, accept credentials, or close
 * the access point. An accepted /Config starts the device for the given uid after 3 s unless a
 * join is already pending or the device has started; /StopConfig closes the server only once the
 * device is online.
 */
#include "ProvisioningAp.h"

#include "SimDevice.h"

#include <QDebug>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>

namespace devicesim {

namespace {

// Writes compact JSON with the given HTTP status and a JSON content type.
void answer(QHttpServerResponder &r, int http, const QJsonObject &o)
{
    r.write(QJsonDocument(o).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}},
            QHttpServerResponder::StatusCode(http));
}

// Error envelope: code, message and an empty body.
QJsonObject failure(int code, const QString &msg)
{
    return QJsonObject{{"code", code}, {"msg", msg}, {"body", QJsonObject{}}};
}

// The networks the device "sees", with their signal strength.
const struct
{
    // A name may appear more than once with different strengths, so m_networks can hold
    // duplicates; the contains check below is unaffected.
    const char *ssid;
    int rssi;
} kNetworks[] = {
    {"VanduHome", -42}, {"VanduHome", -67}, {"Neighbour-2.4G", -71}, {"VanduHome-5G", -48}, {"Cafe Guest", -80}};

} // namespace

ProvisioningAp::ProvisioningAp(SimDevice *device, const QHostAddress &address, int port, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_device(device)
    , m_address(address)
    , m_port(port)
{
    for (const auto &n : kNetworks)
        m_networks << QString::fromUtf8(n.ssid);
    // A reset reopens the server, and open clears any pending join.
    connect(device, &SimDevice::resetToProvisioning, this, [this] {
        qInfo().noquote() << m_device->clientId() << "reset: back to provisioning";
        open();
    });
}

bool ProvisioningAp::open()
{
    // Opening twice is harmless: an open server answers true.
    if (m_open)
        return true;
    m_joining = false;
    // listen answers the bound port, and 0 when it fails.
    if (listen(m_address, quint16(m_port)) == 0) {
        qWarning().noquote() << "access point cannot listen on" << m_address.toString() << m_port;
        return false;
    }
    m_open = true;
    qInfo().noquote() << m_device->clientId() << "access point open on" << m_address.toString() << m_port;
    return true;
}

void ProvisioningAp::closeAp()
{
    // Every listening server is closed, so a later open listens afresh.
    for (QTcpServer *s : servers())
        s->close();
    m_open = false;
    qInfo().noquote() << m_device->clientId() << "access point closed";
}

bool ProvisioningAp::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder r = makeResponder(request, socket);
    // A request that still reaches a closed access point is refused with 503.
    if (!m_open) {
        answer(r, 503, failure(503, QStringLiteral("access point closed")));
        return true;
    }
    const QString path = request.url().path();
    if (request.method() != QHttpServerRequest::Method::Post) {
        answer(r, 405, failure(405, QStringLiteral("POST only")));
        return true;
    }
    if (request.body().size() > 16 * 1024) {
        answer(r, 413, failure(413, QStringLiteral("request too large")));
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(request.body());
    const QJsonValue bodyValue = doc.object().value("body");
    // doc.object() is empty for a non-object document, so the document itself must also be
    // checked; a missing or null body becomes an empty object below.
    if (!doc.isObject() || !(bodyValue.isObject() || bodyValue.isUndefined() || bodyValue.isNull())) {
        answer(r, 400, failure(400, QStringLiteral("malformed request")));
        return true;
    }
    const QJsonObject body = bodyValue.toObject();

    if (path == QLatin1String("/getWifiList")) {
        QJsonArray list;
        for (const auto &n : kNetworks)
            list.append(QJsonObject{{"s", QString::fromUtf8(n.ssid)}, {"r", n.rssi}});
        answer(r, 200, QJsonObject{{"code", 200}, {"body", list}});
    } else if (path == QLatin1String("/getInfo")) {
        // The token is only revealed once the device is online.
        QJsonObject info{{"ci", m_device->clientId()}, {"ol", m_device->online()}};
        if (m_device->online())
            info.insert("tk", m_device->token());
        answer(r, 200, QJsonObject{{"code", 200}, {"body", info}});
    } else if (path == QLatin1String("/Config")) {
        const QJsonValue ssid = body.value("ssid");
        const QJsonValue password = body.value("password");
        const QJsonValue uid = body.value("uid");
        // The credentials need an ssid of 1 to 32 characters, a password of 8 to 64 and a numeric
        // uid of at least 1; a 7-character password is refused with HTTP 200 and code 400 in the
        // envelope.
        if (!ssid.isString() || !password.isString() || !uid.isDouble() || ssid.toString().isEmpty()
            || ssid.toString().size() > 32 || password.toString().size() < 8 || password.toString().size() > 64
            || uid.toDouble() < 1) {
            answer(r, 200, failure(400, QStringLiteral("ssid, password or uid not acceptable")));
            return true;
        }
        // Success is answered before joining, so an unknown or 5G network is still acknowledged.
        answer(r, 200, QJsonObject{{"code", 200}, {"body", QJsonObject{}}});
        const QString name = ssid.toString();
        if (!m_networks.contains(name) || name.endsWith(QLatin1String("5G"), Qt::CaseInsensitive)) {
            qInfo().noquote() << m_device->clientId() << "cannot join" << name;
            return true; // the device stays offline; the client's own limit reports the failure
        }
        // Only one join is pending at a time; another /Config within the 3 s is acknowledged and
        // ignored.
        if (m_joining || m_device->started())
            return true;
        m_joining = true;
        // The uid is truncated to a whole number: 42.9 becomes 42.
        const qint64 owner = qint64(uid.toDouble());
        qInfo().noquote() << m_device->clientId() << "joining" << name << "for uid" << owner;
        // The AP is the timer's context, so the delayed start is dropped if the AP is destroyed
        // first.
        QTimer::singleShot(3000, this, [this, owner] {
            m_joining = false;
            m_device->start(owner);
        });
    } else if (path == QLatin1String("/StopConfig")) {
        answer(r, 200, QJsonObject{{"code", 200}, {"body", QJsonObject{}}});
        // Closing is queued so that the reply is written before the servers shut.
        if (m_device->online())
            QTimer::singleShot(0, this, &ProvisioningAp::closeAp);
    } else {
        answer(r, 404, failure(404, QStringLiteral("no such path")));
    }
    return true;
}

// Requests that match no route get the same 404 envelope as an unknown path.
void ProvisioningAp::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder r = makeResponder(request, socket);
    answer(r, 404, failure(404, QStringLiteral("no such path")));
}

} // namespace devicesim
