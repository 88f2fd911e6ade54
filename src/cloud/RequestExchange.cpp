/*
 * Sends a POST through one shared network access manager and turns the reply into a Result. post()
 * hangs a single-shot timer and three handlers off the reply: the timer and the size checks abort
 * it, and the finished handler reads what is left, builds the Result and calls done. The received
 * bytes and the too-large mark are shared pointers captured by those handlers, so they live as
 * long as the connections.
 */
#include "cloud/RequestExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace RequestExchange {

namespace {

QNetworkRequest makeRequest(const QString &address, const QList<Header> &headers)
{
    QNetworkRequest request{QUrl(address)};
    for (const Header &h : headers)
        request.setRawHeader(h.first, h.second);
    // Set after the caller's headers, so it replaces any content type they gave.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    // A redirect is an answer like any other status; a POST is not replayed elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Failures below the HTTP level (connection, TLS, time limit, proxy) carry no usable status.
bool failedBelowHttp(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError e = reply->error();
    // Qt error codes below 200 are transport failures. Higher codes come with an HTTP status, so a
    // 404 still gives a usable answer.
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || (e != QNetworkReply::NoError && int(e) < 200);
}

} // namespace

QNetworkAccessManager *network()
{
    // The QPointer clears itself if the manager is deleted with the application object, and the
    // next call then makes a new one.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

void post(const QString &address, const QByteArray &body, const QList<Header> &headers, int timeLimitMs,
          qint64 sizeLimit, QObject *owner, std::function<void(const Result &)> done)
{
    QNetworkReply *reply = network()->post(makeRequest(address, headers), body);
    // Parenting to owner makes owner's destruction delete the reply and its handlers, so done
    // never runs afterwards.
    reply->setParent(owner);
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);

    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // The timer is the reply's child and dies with it. An abort makes the reply finish with an
    // error, which becomes a failed Result.
    deadline->start(timeLimitMs);

    auto refuse = [reply, received, tooLarge] {
        *tooLarge = true;
        received->clear();
        // squeeze releases the buffer's memory as well as its contents.
        received->squeeze();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sizeLimit, refuse] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // An answer announced over the limit is refused before any byte is read; an unknown length
        // is left to the readyRead check.
        if (known && announced > sizeLimit)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received, tooLarge, sizeLimit, refuse] {
        if (*tooLarge)
            return;
        // Read as it arrives, so that the network stack holds no more than one chunk besides.
        if (received->size() + reply->bytesAvailable() > sizeLimit) {
            refuse();
            return;
        }
        received->append(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, received, tooLarge, sizeLimit, done] {
        Result r;
        if (!*tooLarge && !failedBelowHttp(reply)) {
            const QByteArray rest = reply->readAll();
            // The remainder read at the end is checked too; if it would pass the limit, r stays
            // failed.
            if (received->size() + rest.size() <= sizeLimit) {
                received->append(rest);
                r.failed = false;
                r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                r.body = std::move(*received);
            }
        }
        reply->deleteLater();
        done(r);
    });
}

} // namespace RequestExchange
