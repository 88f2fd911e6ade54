#include "cloud/HttpsUtils.h"

#include "cloud/CloudApi.h"
#include "core/Config.h"
#include "core/DeviceInfo.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "core/PlatformUtils.h"
#include "cloud/SessionHooks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

int g_timeLimitMs = 10000;

// One network access for the UI loop; background workers make their own.
QNetworkAccessManager *uiNetwork()
{
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

QNetworkRequest makeRequest(const QString &address, const QList<HttpsUtils::Header> &headers)
{
    QNetworkRequest request{QUrl(address)};
    for (const HttpsUtils::Header &h : headers)
        request.setRawHeader(h.first, h.second);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    // A redirect is an answer like any other status; a POST is not replayed elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Failures below the HTTP level (connection, TLS, time limit, proxy) carry no usable status.
bool failedBelowHttp(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError e = reply->error();
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || (e != QNetworkReply::NoError && int(e) < 200);
}

QVariantMap failedExchange()
{
    return {{QStringLiteral("body"), QVariantMap{}}, {QStringLiteral("statusCode"), 500}};
}

// The background workers still running, so that quitting the application can stop them.
struct RunningWorker {
    QThread *thread;
    QNetworkReply *reply;
};
QMutex g_workersLock;
QList<RunningWorker> g_workers;

void stopWorkersAtQuit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        QList<QThread *> threads;
        {
            QMutexLocker lock(&g_workersLock);
            for (const RunningWorker &w : std::as_const(g_workers)) {
                if (w.reply)
                    QMetaObject::invokeMethod(w.reply, &QNetworkReply::abort, Qt::QueuedConnection);
                threads << w.thread;
            }
        }
        for (QThread *t : threads)
            t->wait(3000);
    });
}

// Runs one POST on a fresh thread with its own network access; the reply comes back as a message
// {"body", "statusCode"} delivered on the receiver's thread. No time limit.
void startWorker(const QString &address, const QByteArray &body, const QList<HttpsUtils::Header> &headers,
                 QObject *receiver, std::function<void(const QVariantMap &)> deliver)
{
    stopWorkersAtQuit();
    QThread *thread = QThread::create([address, body, headers, receiver, deliver] {
        QVariantMap result;
        {
            QNetworkAccessManager nam;
            QNetworkReply *reply = nam.post(makeRequest(address, headers), body);
            {
                QMutexLocker lock(&g_workersLock);
                for (RunningWorker &w : g_workers) {
                    if (w.thread == QThread::currentThread())
                        w.reply = reply;
                }
            }
            if (!reply->isFinished()) {
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            {
                QMutexLocker lock(&g_workersLock);
                for (RunningWorker &w : g_workers) {
                    if (w.thread == QThread::currentThread())
                        w.reply = nullptr;
                }
            }
            if (failedBelowHttp(reply)) {
                result = failedExchange();
            } else {
                const QByteArray text = reply->readAll();
                result.insert(QStringLiteral("body"), text.isEmpty() ? QVariant(QVariantMap{}) : QVariant(QString::fromUtf8(text)));
                result.insert(QStringLiteral("statusCode"), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            }
            delete reply;
        }
        QMetaObject::invokeMethod(receiver, [deliver, result] { deliver(result); }, Qt::QueuedConnection);
    });
    {
        QMutexLocker lock(&g_workersLock);
        g_workers.append({thread, nullptr});
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            QMutexLocker lock(&g_workersLock);
            g_workers.erase(std::remove_if(g_workers.begin(), g_workers.end(),
                                           [thread](const RunningWorker &w) { return w.thread == thread; }),
                            g_workers.end());
        }
        thread->deleteLater();
    });
    thread->start();
}

QString textOfStatus(int status)
{
    const QString text = HttpsUtils::statusTexts().value(status);
    return (text.isEmpty() ? QStringLiteral("HTTP status") : text) + QStringLiteral(" (") + QString::number(status)
        + QLatin1Char(')');
}

bool lessByCodeUnit(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

HttpsUtils::HttpsUtils()
    : HttpsUtils(PlatformUtils::platformName())
{
}

HttpsUtils::HttpsUtils(const QString &platform)
    : m_timestamp(QString::number(QDateTime::currentMSecsSinceEpoch()))
    , m_web(platform == QLatin1String("web"))
{
    if (!m_web)
        m_headers.append(Header("User-Agent", userAgent()));
    m_headers.append(Header("isRelease", "true"));
    m_headers.append(Header("platform", platform.toUtf8()));
    m_headers.append(Header("locale", LocaleState::instance()->currentLocaleString().toUtf8()));
    if (!m_web)
        m_headers.append(Header("deviceId", QByteArray("")));
    m_headers.append(Header("timestamp", m_timestamp.toUtf8()));
    m_headers.append(Header("token", QByteArray("")));
    m_headers.append(Header("sign", QByteArray("")));
}

QByteArray HttpsUtils::userAgent()
{
    return QByteArrayLiteral("Vandu/" VANDU_VERSION " (Qt ") + QByteArray(qVersion()) + ')';
}

int HttpsUtils::timeLimit()
{
    return g_timeLimitMs;
}

void HttpsUtils::setTimeLimit(int ms)
{
    g_timeLimitMs = ms;
}

QByteArray HttpsUtils::header(const QByteArray &name) const
{
    for (const Header &h : m_headers) {
        if (h.first == name)
            return h.second;
    }
    return {};
}

void HttpsUtils::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Header values never carry control characters (no header can be smuggled in through a value).
    QByteArray clean = value;
    clean.removeIf([](char c) { return uchar(c) < 0x20 || c == 0x7f; });
    for (Header &h : m_headers) {
        if (h.first == name) {
            h.second = clean;
            return;
        }
    }
}

QString HttpsUtils::apiUrl()
{
    return Config::apiUrl();
}

QString HttpsUtils::jobUrl()
{
    return Config::jobUrl();
}

QString HttpsUtils::address(const QString &path, bool job)
{
    if (path.startsWith(QLatin1String("http")))
        return path;
    return (job ? jobUrl() : apiUrl()) + QLatin1Char('/') + path;
}

void HttpsUtils::_buildData(const RequestBodyModel &model)
{
    if (!m_web)
        setHeader("deviceId", DeviceInfo::getDeviceInfo().value(QStringLiteral("deviceId")).toString().toUtf8());
    if (model.tokenRequired) {
        SessionHooks *session = SessionHooks::current();
        if (session->signedIn()) {
            const QString token = session->token();
            if (!token.isEmpty()) {
                setHeader("token", token.toUtf8());
                if (model.signRequired)
                    setHeader("sign", _sign(token, m_timestamp, model).toUtf8());
            }
        } else {
            session->removeSignInInfo();
        }
    }
}

void HttpsUtils::post(const RequestBodyModel &model, AnswerCallback onAnswer, const PostOptions &options)
{
    if (options.sendCallback)
        options.sendCallback();

    _buildData(model);

    // The answer is always delivered from the event loop through this guard, which lives until then.
    auto *guard = new QObject;
    const QPointer<QObject> context(options.context);
    const bool hasContext = options.context != nullptr;
    auto alive = [context, hasContext] { return !hasContext || context; };
    ErrorCallback onError = [alive, cb = options.errorCallback](int code, const QJsonValue &body) {
        if (cb && alive())
            cb(code, body);
    };
    auto finish = [guard, alive, onAnswer](const QJsonObject &answer) {
        if (onAnswer && alive())
            onAnswer(answer);
        guard->deleteLater();
    };

    if ((model.tokenRequired && header("token").isEmpty()) || (model.signRequired && header("sign").isEmpty())) {
        const QJsonObject answer{{"body", QJsonObject{}}, {"code", 203}, {"msg", QStringLiteral("Please signin!")}};
        QMetaObject::invokeMethod(guard, [finish, answer] { finish(answer); }, Qt::QueuedConnection);
        return;
    }

    const CloudApi::Endpoint *endpoint = CloudApi::find(model.path);
    const bool job = options.job || (endpoint && endpoint->service == CloudApi::Service::Job);
    const bool thread = options.thread || (endpoint && endpoint->worker == CloudApi::Worker::Always);
    const QString target = address(model.path, job);
    const QByteArray body = model.toText();

    auto deliver = [finish, onError](const QVariantMap &exchange) {
        const QJsonObject answer = evaluate(exchange, onError, [] {
            // Several requests refused at once open one sign-in screen, not a pile of them.
            const QString signIn = QStringLiteral("/user/signin");
            if (Navigator::instance()->currentRoute() != signIn)
                Navigator::instance()->open(signIn, QVariant(), Navigator::ResultCallback());
        });
        finish(answer);
    };

    if (thread) {
        startWorker(target, body, m_headers, guard, deliver);
        return;
    }

    QNetworkReply *reply = uiNetwork()->post(makeRequest(target, m_headers), body);
    reply->setParent(guard);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The limit covers the whole exchange: a server that trickles bytes does not extend it.
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(g_timeLimitMs);
    QObject::connect(reply, &QNetworkReply::finished, guard, [reply, deliver] {
        QVariantMap exchange;
        if (failedBelowHttp(reply)) {
            exchange = failedExchange();
        } else {
            exchange.insert(QStringLiteral("body"), QString::fromUtf8(reply->readAll()));
            exchange.insert(QStringLiteral("statusCode"), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        }
        reply->deleteLater();
        deliver(exchange);
    });
}

QJsonObject HttpsUtils::internalError()
{
    return QJsonObject{{"body", QJsonObject{}}, {"code", 500}, {"msg", QStringLiteral("Internal Server Error")}};
}

QJsonObject HttpsUtils::evaluate(const QVariantMap &exchange, const ErrorCallback &errorCallback,
                                 const std::function<void()> &onUnauthorized)
{
    auto callError = [&errorCallback](int code, const QJsonValue &body) {
        if (errorCallback)
            errorCallback(code, body);
    };
    const QVariant bodyValue = exchange.value(QStringLiteral("body"));
    const QVariant statusValue = exchange.value(QStringLiteral("statusCode"));
    const QJsonValue body = QJsonValue::fromVariant(bodyValue);
    if (!bodyValue.isValid() || !statusValue.isValid()) {
        callError(statusValue.toInt(), body);
        return internalError();
    }
    const int type = statusValue.typeId();
    const bool numeric = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
    const int status = statusValue.toInt();
    if (!numeric) {
        callError(502, QStringLiteral("Bad Gateway"));
        return internalError();
    }
    if (status >= 200 && status <= 299) {
        // The service's answer is the envelope itself; anything but a JSON object is a bad gateway.
        if (bodyValue.typeId() == QMetaType::QString) {
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(bodyValue.toString().toUtf8(), &err);
            if (err.error == QJsonParseError::NoError && doc.isObject())
                return doc.object();
        }
        callError(502, QStringLiteral("Bad Gateway"));
        return internalError();
    }
    if (status == 401) {
        if (onUnauthorized)
            onUnauthorized();
        return internalError();
    }
    callError(status, body);
    const auto &texts = statusTexts();
    if (texts.contains(status))
        return QJsonObject{{"body", QJsonObject{}}, {"code", status}, {"msg", textOfStatus(status)}};
    return internalError();
}

const QMap<int, QString> &HttpsUtils::statusTexts()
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

// ---- signature ----

QString HttpsUtils::realText(double value)
{
    // The shortest text that reads back as the same number; fixed notation from 1e-6 up to 1e21,
    // exponent notation outside ("1e-7", "1.5e+21"); an integral value gets ".0".
    const double a = std::abs(value);
    QString s;
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
        s = QString::number(value, 'e', QLocale::FloatingPointShortest);
        // Qt writes at least two exponent digits ("1e-07").
        static const QRegularExpression exp(QStringLiteral("e([+-])0*(\\d)"));
        s.replace(exp, QStringLiteral("e\\1\\2"));
        return s;
    }
    s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString HttpsUtils::valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Qt keeps integral numbers as 64-bit integers; only true reals arrive as double.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        return realText(value.toDouble());
    }
    case QJsonValue::Array: {
        QStringList parts;
        const QJsonArray list = value.toArray();
        for (const QJsonValue &e : list)
            parts << valueText(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString HttpsUtils::paramText(const QJsonObject &body)
{
    if (body.isEmpty())
        return {};
    QStringList keys = body.keys();
    std::sort(keys.begin(), keys.end(), lessByCodeUnit);
    QStringList pairs;
    for (const QString &key : std::as_const(keys)) {
        if (key.startsWith(QLatin1Char('_')))
            continue;
        const QString text = valueText(body.value(key));
        if (text.isEmpty())
            continue;
        pairs << key + QLatin1Char('=') + text;
    }
    return pairs.join(QLatin1Char('&'));
}

QString HttpsUtils::signText(const QString &token, const QString &timestamp, const QJsonObject &body)
{
    static const QString yen2 = QString(2, QChar(0xFFE5));
    return paramText(body) + yen2 + QStringLiteral("token=") + token + yen2 + QStringLiteral("timestamp=") + timestamp;
}

QString HttpsUtils::_sign(const QString &token, const QString &timestamp, const RequestBodyModel &model)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(signText(token, timestamp, model.body).toUtf8(),
                                                            Config::appSecret().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64());
}

// ---- download ----

double HttpsUtils::_processFormat(double x)
{
    QString s = realText(x);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0 && !s.contains(QLatin1Char('e')) && s.size() - dot - 1 > 3)
        s.truncate(dot + 3);
    return s.toDouble();
}

bool HttpsUtils::isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool HttpsUtils::isSafeExtension(const QString &extension)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return plain.match(extension).hasMatch();
}

void HttpsUtils::download(DoneCallback onDone, const QString &url, ErrorTextCallback onError, const QString &fileName,
                          ProgressCallback onProgress, BeginCallback onBegin, QObject *context)
{
    const QPointer<QObject> ctx(context);
    const bool hasContext = context != nullptr;
    auto alive = [ctx, hasContext] { return !hasContext || ctx; };
    auto fail = [alive, onError](const QString &text) {
        if (onError && alive())
            onError(text);
    };

    // The extension is taken from the file name of the address (never from its host or query), and
    // both parts must stay one plain name inside the temporary directory.
    const QUrl address(url);
    // Encoded separators stay encoded here, and so make the extension invalid.
    const QString lastSegment = address.path(QUrl::PrettyDecoded).section(QLatin1Char('/'), -1);
    const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? lastSegment.mid(dot + 1) : QString();
    const QString name = fileName.isEmpty() ? QString::number(QDateTime::currentMSecsSinceEpoch()) : fileName;
    // Only web addresses: the address comes from an answer of the cloud, and a "file:" or other
    // scheme would copy something local into the temporary directory.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || address.host().isEmpty()) {
        fail(QStringLiteral("Invalid address: %1").arg(url));
        return;
    }
    if (!isSafeFileName(name) || (!extension.isEmpty() && !isSafeExtension(extension))) {
        fail(QStringLiteral("Invalid file name: %1").arg(extension.isEmpty() ? name : name + QLatin1Char('.') + extension));
        return;
    }
    const QDir temp(QDir::tempPath());
    const QString target = temp.filePath(extension.isEmpty() ? name : name + QLatin1Char('.') + extension);
    if (QFileInfo(target).absolutePath() != QFileInfo(temp.absolutePath() + QStringLiteral("/x")).absolutePath()) {
        fail(QStringLiteral("Invalid file name: %1").arg(name));
        return;
    }

    if (QFileInfo::exists(target)) {
        if (onBegin && alive())
            onBegin(target);
        return;
    }
    if (onBegin && alive())
        onBegin(QString());

    QNetworkRequest request(address);
    QNetworkReply *reply = uiNetwork()->get(request);
    auto file = std::make_shared<QFile>(target + QStringLiteral(".temp"));
    auto received = std::make_shared<qint64>(0);
    auto failed = std::make_shared<bool>(false);

    auto stop = [reply, failed, fail](const QString &text) {
        if (*failed)
            return;
        *failed = true;
        fail(text);
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
        if (*failed) {
            reply->skip(reply->bytesAvailable());
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) {
            // The reply reports the HTTP error status itself when it ends; aborting it now would
            // report a second error. Its body (the server's error page) is skipped.
            *failed = true;
            fail(textOfStatus(status));
            reply->skip(reply->bytesAvailable());
            return;
        }
        if (!file->isOpen() && !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            stop(file->errorString());
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (file->write(chunk) != chunk.size()) {
            stop(file->errorString());
            return;
        }
        *received += chunk.size();
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && onProgress && alive())
            onProgress(std::min(1.0, _processFormat(double(*received) / double(total))));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        reply->deleteLater();
        if (*failed)
            return;
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.toInt();
        if (statusValue.isValid() && (status < 200 || status > 299)) {
            fail(textOfStatus(status));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(reply->errorString());
            return;
        }
        if (!file->isOpen() && !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(file->errorString());
            return;
        }
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && file->write(rest) != rest.size()) {
            fail(file->errorString());
            return;
        }
        file->close();
        QFile::remove(target);
        if (!QFile::rename(file->fileName(), target)) {
            fail(QStringLiteral("Cannot rename %1").arg(file->fileName()));
            return;
        }
        if (onDone && alive())
            onDone(target);
    });
}
