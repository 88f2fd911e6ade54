#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslServer>
#include <QString>
#include <functional>

class QSslSocket;

// A small HTTPS/1.1 server on 127.0.0.1 for tests of the request pipeline. It keeps every request
// exactly as received (header order and spelling included) and answers through a handler, which
// can also choose never to answer. The certificate is tests/data/tls/server.pem, issued by the test
// CA tests/data/tls/ca.pem (trust it with trustTestCa()).
class TlsTestServer : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target;
        Headers headers;
        QByteArray body;
        // The first header of that name (case-insensitive), null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        Headers headers = {};
        // Keep the connection open and never answer.
        bool silent = false;
        // Write the body in pieces of this size with short pauses (0: at once).
        int chunkSize = 0;
        // Announce no Content-Length (the end of the body is the end of the connection).
        bool noLength = false;
        // Announce the whole body but close the connection after this many of its bytes (-1: all).
        int cutAfter = -1;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit TlsTestServer(QObject *parent = nullptr);
    ~TlsTestServer() override;

    // Listens on 127.0.0.1 on a free port with the given certificate and key (fixture paths
    // relative to tests/data); answers an error text, empty on success.
    QString listen(const QString &certFixture = QStringLiteral("tls/server.pem"),
                   const QString &keyFixture = QStringLiteral("tls/server.key"));
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString baseUrl() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Closes every open connection, also those kept open by a silent answer.
    void dropConnections();

    // Sets the configuration's extra CA to the test CA and installs it; answers an error text.
    static QString trustTestCa();

Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();
    void onData(QSslSocket *socket);
    void respond(QSslSocket *socket, const Response &response);

    QSslServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QPointer<QSslSocket>> m_sockets;
};
