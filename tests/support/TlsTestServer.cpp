/*
 * Implements an HTTPS/1.1 test server that can handle several requests in a row on one connection.
 * onConnection() adopts each socket and routes readyRead to onData(). onData() keeps unparsed
 * bytes in a dynamic property on the socket, splits complete requests out of them, records each
 * one, asks the handler for a Response, emits requestReceived and passes the result to respond().
 * respond() can write the reply at once, in timed pieces, or cut short, or it can stay silent.
 * Sockets are tracked with QPointer, so dropConnections() and the destructor only abort the ones
 * still alive.
 */
#include "TlsTestServer.h"

#include "TestSupport.h"
#include "core/Config.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {
// This names the per-socket dynamic property that carries incomplete request bytes from one
// readyRead to the next.
const char *kBufferProperty = "tlsTestBuffer";

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status gets this fixed reason phrase; only the number in the status line
        // varies.
        return "Status";
    }
}
} // namespace

QByteArray TlsTestServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second.isNull() ? QByteArray("") : h.second;
    }
    return {};
}

bool TlsTestServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Names keep their received spelling and order, and duplicates appear once per occurrence.
QList<QByteArray> TlsTestServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first;
    return names;
}

TlsTestServer::TlsTestServer(QObject *parent)
    : QObject(parent)
{
    // The default handler answers every request with HTTP 200 and a success envelope, so tests
    // that only inspect requests need no handler.
    m_handler = [](const Request &) {
        return Response{200, QByteArrayLiteral("{\"code\":200,\"msg\":\"ok\",\"body\":{}}")};
    };
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TlsTestServer::onConnection);
}

TlsTestServer::~TlsTestServer()
{
    for (const QPointer<QSslSocket> &s : std::as_const(m_sockets)) {
        if (s)
            s->abort();
    }
}

QString TlsTestServer::listen(const QString &certFixture, const QString &keyFixture)
{
    QFile certFile(TestSupport::fixture(certFixture));
    QFile keyFile(TestSupport::fixture(keyFixture));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the test certificate or key");
    const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (cert.isNull() || key.isNull())
        return QStringLiteral("bad test certificate or key");
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(cert);
    conf.setPrivateKey(key);
    // VerifyNone means the server does not ask the client for a certificate; only the client
    // checks the server.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(conf);
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return m_server.errorString();
    return {};
}

quint16 TlsTestServer::port() const
{
    return m_server.serverPort();
}

QString TlsTestServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

QString TlsTestServer::trustTestCa()
{
    // The CA file is set first, because installTrust() is what loads it.
    Config::set(QStringLiteral("caFile"), TestSupport::fixture(QStringLiteral("tls/ca.pem")));
    return Config::installTrust();
}

void TlsTestServer::dropConnections()
{
    for (const QPointer<QSslSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    // Aborting a socket can lead to its deletion, so the null QPointers are pruned afterwards
    // rather than during the loop.
    m_sockets.removeIf([](const QPointer<QSslSocket> &s) { return !s; });
}

void TlsTestServer::onConnection()
{
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        // Parenting to the server deletes any socket still open when the server is destroyed.
        socket->setParent(this);
        m_sockets << socket;
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected are handled here, since no later
        // readyRead would report them.
        if (socket->bytesAvailable() > 0)
            onData(socket);
    }
}

void TlsTestServer::onData(QSslSocket *socket)
{
    // The bytes left over from the previous call are put in front of the new ones before parsing.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // Requests on one connection are handled one after the other.
    for (int guard = 0; guard < 64; ++guard) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        // A request line such as "GET /api/x HTTP/1.1" gives method "GET" and target "/api/x". A
        // missing part becomes an empty array.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Only a trailing CR is removed, so the name keeps its exact spelling. Lines without a
            // colon, or starting with one, are skipped.
            const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // For example, with the blank line at index 40 and Content-Length 10, the body is complete
        // only once the buffer has 54 bytes. Otherwise the bytes are kept for the next call.
        if (buffer.size() < end + 4 + length)
            break;
        request.body = buffer.mid(end + 4, length);
        // Only this request's bytes are removed, so a following pipelined request stays at the
        // front of the buffer.
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);
        const Response response = m_handler(request);
        // The signal fires after the request is appended and after the handler has run, but before
        // any bytes are written back.
        Q_EMIT requestReceived();
        respond(socket, response);
        if (response.silent)
            break;
    }
    socket->setProperty(kBufferProperty, buffer);
}

void TlsTestServer::respond(QSslSocket *socket, const Response &response)
{
    if (response.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    bool hasType = false;
    for (const auto &h : response.headers) {
        // Handler headers are written first, in their own order, and a default Content-Type is
        // added only when none of them sets one, compared case-insensitively.
        head += h.first + ": " + h.second + "\r\n";
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType)
        head += "Content-Type: application/json; charset=utf-8\r\n";
    if (!response.noLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Every reply closes the connection, even though onData() can parse further requests on it.
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // The Content-Length header above still announces the whole body, so the client sees a body
    // that ends too early.
    if (response.cutAfter >= 0) {
        socket->write(response.body.left(response.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    if (response.chunkSize <= 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // Pieces with pauses, so that the client sees several reads.
    QPointer<QSslSocket> target(socket);
    const QByteArray body = response.body;
    const int size = response.chunkSize;
    int delay = 0;
    // For example, a 10-byte body with chunkSize 4 writes pieces of 4, 4 and 2 bytes at 20, 40 and
    // 60 ms and disconnects at 80 ms. An empty body disconnects after 20 ms.
    for (qsizetype at = 0; at < body.size(); at += size) {
        delay += 20;
        // Each piece is copied into its lambda. The QPointer skips the write if the socket was
        // deleted in the meantime, and using this as the context drops pending timers when the
        // server is destroyed.
        QTimer::singleShot(delay, this, [target, piece = body.mid(at, size)] {
            if (target)
                target->write(piece);
        });
    }
    QTimer::singleShot(delay + 20, this, [target] {
        if (target)
            target->disconnectFromHost();
    });
}
