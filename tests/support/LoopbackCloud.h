#pragma once

// A scripted cloud of the test's own: an HTTPS server on 127.0.0.1 with a certificate made by
// openssl for this run (trusted through the configuration's extra CA, checks stay on). Each request
// document {"path", "body"} is recorded and answered by the test's handler.

#include "core/Config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class LoopbackCloud
{
public:
    struct Request
    {
        QString path;                          // from the request document
        QJsonObject body;                      // from the request document
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };
    struct Reply
    {
        // This is the HTTP status of the response line; answer() always leaves it at 200 and
        // carries the application result code inside the JSON envelope instead.
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request &)>;

    // An answer envelope {"code", "msg", "body"}.
    static Reply answer(int code, const QString &msg, const QJsonObject &body = {})
    {
        // The transport status is always 200, and the code argument only appears as the envelope's
        // "code" field, so answer(404, ...) is still an HTTP 200.
        return {
            200,
            QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"body", body}}).toJson(QJsonDocument::Compact)};
    }

    LoopbackCloud() = default;
    // Copying is deleted because the connection slot in start() and the socket slots in serve()
    // capture this, so the object has to stay where it was created while it listens.
    LoopbackCloud(const LoopbackCloud &) = delete;
    LoopbackCloud &operator=(const LoopbackCloud &) = delete;

    // Makes the certificate, listens, and points the configuration's API address at this server.
    // Answers an error text, empty on success.
    QString start()
    {
        // QTemporaryDir creates its folder on construction, and the certificate and key are
        // written there; they are removed when the object is destroyed.
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        // The wait allows up to 60 seconds for key generation. A timeout or a non-zero exit both
        // return openssl's stderr as the error text.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        QFile cf(cert), kf(key);
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read the certificate");
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(cf.readAll(), QSsl::Pem));
        conf.setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa, QSsl::Pem));
        m_server = std::make_unique<QSslServer>();
        m_server->setSslConfiguration(conf);
        // The server is the slot's context object, so the slot goes away with it. The loop drains
        // every queued connection and stops once nextPendingConnection() returns null.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpServer *s = m_server.get()) {
                auto *socket = qobject_cast<QSslSocket *>(s->nextPendingConnection());
                if (!socket)
                    break;
                serve(socket);
            }
        });
        // Port 0 lets the system choose a free port, and url() later reads that port back through
        // serverPort().
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("cannot listen");
        // The order matters: caFile must hold this run's certificate before installTrust() reads
        // it. apiUrl is written only after trust succeeded, so a failed start never points the
        // client at an untrusted server.
        Config::set(QStringLiteral("caFile"), cert);
        const QString trust = Config::installTrust();
        if (!trust.isEmpty())
            return trust;
        Config::set(QStringLiteral("apiUrl"), url());
        return {};
    }

    // Before start() has created the server, this yields port 0.
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server ? m_server->serverPort() : 0); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    // This does an exact, case-sensitive comparison against the path taken from the request
    // document, and keeps the order in which requests arrived.
    QList<Request> requestsTo(const QString &path) const
    {
        QList<Request> out;
        for (const Request &r : m_requests)
            if (r.path == path)
                out << r;
        return out;
    }
    void clearRequests() { m_requests.clear(); }

private:
    void serve(QSslSocket *socket)
    {
        // One buffer is shared by all readyRead calls for this socket, because the header and body
        // can arrive over several reads.
        auto buffer = std::make_shared<QByteArray>();
        // Deleting the socket on disconnect also frees the lambda below together with its captured
        // buffer.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The code waits for the blank line that ends the header; until it arrives, nothing is
            // parsed.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            QHash<QByteArray, QByteArray> headers;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            // A missing or non-numeric Content-Length counts as 0, which gives an empty body and
            // so a Request with an empty path.
            const qsizetype length = headers.value("content-length").toLongLong();
            // For example, with the blank line found at index 100 and Content-Length 30, the code
            // waits until the buffer holds 134 bytes and then takes bytes 104 to 133.
            if (buffer->size() < end + 4 + length)
                return;
            const QByteArray content = buffer->mid(end + 4, length);
            buffer->clear();
            // Content that is not a JSON object yields an empty object, and the request is still
            // recorded with an empty path and body.
            const QJsonObject document = QJsonDocument::fromJson(content).object();
            Request request{document.value(QStringLiteral("path")).toString(),
                            document.value(QStringLiteral("body")).toObject(), headers};
            m_requests << request;
            // Without a handler, the request is still recorded and gets the envelope code 404, but
            // the HTTP status is still 200.
            const Reply reply = m_handler ? m_handler(request) : answer(404, QStringLiteral("no handler"));
            // Connection: close together with disconnectFromHost() after the write limits each
            // connection to one request and one reply.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status)
                + " X\r\n"
                  "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
            socket->write(out);
            socket->disconnectFromHost();
        });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QSslServer> m_server;
    Handler m_handler;
    QList<Request> m_requests;
};
