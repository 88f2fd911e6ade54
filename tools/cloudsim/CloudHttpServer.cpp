/*
 * Acts as the local cloud's HTTP front: it routes each request by path and answers most of them
 * with a JSON envelope of code, msg and body, sent under the Answer's HTTP status. POSTs under
 * /api/ and /job/ go to CloudService::handleCall, and /device/register goes to the device
 * registration handler. GET serves the loopback-only SMS code lookup, PNG files from the service's
 * files folder and simple placeholder pages under /site. Anything else gets a 404 envelope.
 * handleRequest returns true on every path, so each request is answered here.
 */
#include "CloudHttpServer.h"

#include "CloudService.h"

#include <QDebug>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace cloudsim {

namespace {

void writeAnswer(QHttpServerResponder &r, const Answer &a)
{
    const QJsonObject env{{"code", a.code}, {"msg", a.msg}, {"body", a.body}};
    r.write(QJsonDocument(env).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json; charset=utf-8"}},
            QHttpServerResponder::StatusCode(a.http));
}

// The envelope code equals the HTTP status, and the message is always English because these
// answers come before any caller language is known.
Answer simple(int http, const char *msgId)
{
    Answer a;
    a.http = http;
    a.code = http;
    a.msg = text(Lang::En, msgId);
    return a;
}

QString pageHtml(const QString &name)
{
    // The page name is HTML-escaped so that a crafted path cannot add markup to the page. An empty
    // name shows "home".
    QString safe = name.toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Vandu</title></head>"
                          "<body><h1>Vandu</h1><p>Local stand-in page: %1</p></body></html>")
        .arg(safe.isEmpty() ? QStringLiteral("home") : safe);
}

} // namespace

CloudHttpServer::CloudHttpServer(CloudService *service, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_service(service)
{}

bool CloudHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path();
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const bool get = request.method() == QHttpServerRequest::Method::Get;

    Answer answer;
    if (path.startsWith(QLatin1String("/api/")) || path.startsWith(QLatin1String("/job/"))) {
        if (!post) {
            answer = simple(405, "methodBad");
        } else {
            QHash<QByteArray, QByteArray> headers;
            // Header names are lowercased so the service can look them up in one case. A header
            // sent twice keeps only its last value, because insert replaces.
            for (const auto &h : request.headers())
                headers.insert(h.first.toLower(), h.second);
            // Example: "/api/user/login" gives base "api" and the call path "user/login". Both
            // prefixes are three letters, so the same cut works for "/job/".
            const QString base = path.mid(1, 3);
            answer = m_service->handleCall(base, path.mid(5), request.body(), headers);
        }
        qInfo().noquote() << request.remoteAddress().toString() << "POST" << path << "->" << answer.http << answer.code;
        writeAnswer(responder, answer);
        return true;
    }
    if (path == QLatin1String("/device/register")) {
        answer = post ? m_service->handleDeviceRegister(request.body()) : simple(405, "methodBad");
        qInfo().noquote() << request.remoteAddress().toString() << "device register ->" << answer.http << answer.code;
        writeAnswer(responder, answer);
        return true;
    }
    // Other methods on /dev/sms are not matched here and fall through to the final 404.
    if (path == QLatin1String("/dev/sms") && get) {
        // Development only: codes leave the machine through no path.
        if (!request.remoteAddress().isLoopback()) {
            writeAnswer(responder, simple(403, "notAvailable"));
            return true;
        }
        const QUrlQuery q = request.query();
        QString type = q.queryItemValue(QStringLiteral("type"));
        if (type.isEmpty())
            type = QStringLiteral("signup");
        writeAnswer(responder, m_service->handleDevSms(q.queryItemValue(QStringLiteral("phone")), type));
        return true;
    }
    if (path.startsWith(QLatin1String("/files/")) && get) {
        // The pattern allows only letters, digits and underscores before ".png", so a name with
        // "/" or ".." is refused. The file is opened only after the name matches.
        static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_]+\\.png$"));
        const QString name = path.mid(7);
        QFile f(m_service->filesDir() + QLatin1Char('/') + name);
        if (!safeName.match(name).hasMatch() || !f.open(QIODevice::ReadOnly)) {
            writeAnswer(responder, simple(404, "notFound"));
            return true;
        }
        responder.write(f.readAll(), {{"Content-Type", "image/png"}});
        return true;
    }
    // "/site" gives an empty name, shown as "home". "/site/download" gives "download".
    if ((path == QLatin1String("/site") || path.startsWith(QLatin1String("/site/"))) && get) {
        responder.write(pageHtml(path.mid(6)).toUtf8(), {{"Content-Type", "text/html; charset=utf-8"}});
        return true;
    }
    writeAnswer(responder, simple(404, "notFound"));
    return true;
}

// Requests handed here also get the same 404 envelope.
void CloudHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    writeAnswer(responder, simple(404, "notFound"));
}

} // namespace cloudsim
