#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// One POST to the cloud on the application's one network access (on the UI thread; Qt runs the HTTP
// exchange itself on its own network thread, so nothing here blocks). The exchange is bounded:
// - in time: the whole exchange, so a server that trickles bytes does not extend it;
// - in size: an answer announced or growing over the limit is dropped at once, never buffered whole.
// Either bound ends the exchange as a failure, like a broken connection.
namespace RequestExchange {

using Header = QPair<QByteArray, QByteArray>;

struct Result
{
    bool failed = true; // no usable HTTP answer: connection, TLS, time limit, size limit
    int status = 0;
    QByteArray body;
};

QNetworkAccessManager *network();

// done runs once, on the UI loop, unless owner is destroyed first (the reply is owner's child).
void post(const QString &address, const QByteArray &body, const QList<Header> &headers, int timeLimitMs,
          qint64 sizeLimit, QObject *owner, std::function<void(const Result &)> done);

} // namespace RequestExchange
