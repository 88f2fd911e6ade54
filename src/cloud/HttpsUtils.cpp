/*
 * Prepares and sends one cloud request per object. The constructor fixes the timestamp and the
 * header list, and _buildData fills the device id, token and signature into those placeholders.
 * post() then sends the body and turns whatever comes back into one answer map. The answer and
 * error callbacks are dropped once a given context object is gone, and a heap guard object carries
 * delivery back to the event loop and is freed after the answer. The static members forward to the
 * signing, evaluation and download code and hold the process-wide limits.
 */
#include "cloud/HttpsUtils.h"

#include "cloud/AnswerEvaluation.h"
#include "cloud/CloudApi.h"
#include "cloud/FileDownload.h"
#include "cloud/RequestExchange.h"
#include "cloud/RequestSigning.h"
#include "cloud/SessionHooks.h"
#include "core/Config.h"
#include "core/DeviceInfo.h"
#include "core/LocaleState.h"
#include "core/PlatformUtils.h"

#include <QDateTime>
#include <QPointer>
#include <QThreadPool>

namespace {

// Process-wide and unsynchronized; each post() reads them when it sends, so a change applies to
// requests started after it.
int g_timeLimitMs = 10000;
// Worker requests carry uploads (an avatar, feedback with pictures): a longer limit, still a limit.
int g_workerTimeLimitMs = 60000;
// Every answer of the service is a small JSON document (the longest, a device list of a few
// hundred devices, is well under 1 MB); anything far larger is refused before it fills memory.
qint64 g_answerSizeLimit = 4 * 1024 * 1024;

} // namespace

HttpsUtils::HttpsUtils()
    : HttpsUtils(PlatformUtils::platformName())
{}

// The order of appends is the sending order. "deviceId", "token" and "sign" start empty because
// setHeader only replaces existing entries; a name left out here, as "deviceId" on the web
// platform, can never be set later.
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

int HttpsUtils::workerTimeLimit()
{
    return g_workerTimeLimitMs;
}

void HttpsUtils::setWorkerTimeLimit(int ms)
{
    g_workerTimeLimitMs = ms;
}

qint64 HttpsUtils::answerSizeLimit()
{
    return g_answerSizeLimit;
}

void HttpsUtils::setAnswerSizeLimit(qint64 bytes)
{
    g_answerSizeLimit = bytes;
}

// Returns the first entry with exactly that name, or an empty array when there is none.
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
    // A value such as "ab", CR, LF, "X: y" becomes "abX: y"; a name not already in the list is
    // ignored without adding a header.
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
    // Any path beginning with "http" is taken as a full address; otherwise "device/list" becomes
    // the chosen base plus "/device/list".
    if (path.startsWith(QLatin1String("http")))
        return path;
    return (job ? jobUrl() : apiUrl()) + QLatin1Char('/') + path;
}

void HttpsUtils::_buildData(const RequestBodyModel &model)
{
    if (!m_web)
        setHeader("deviceId", DeviceInfo::getDeviceInfo().value(QStringLiteral("deviceId")).toString().toUtf8());
    // The sign is only computed inside this branch and only with a non-empty token, so a request
    // asking for a signature but no token keeps an empty "sign" and post() answers 203.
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
    // alive() is true when no context was given, and otherwise only while that object exists.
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
        // The guard is freed once per request, after the answer, whether or not the callback ran.
        guard->deleteLater();
    };

    // Checked before any network use: a missing token or signature yields the 203 sign-in answer,
    // queued on the guard so it still arrives after post() returns.
    if ((model.tokenRequired && header("token").isEmpty()) || (model.signRequired && header("sign").isEmpty())) {
        const QJsonObject answer{{"body", QJsonObject{}}, {"code", 203}, {"msg", QStringLiteral("Please signin!")}};
        QMetaObject::invokeMethod(
            guard, [finish, answer] { finish(answer); }, Qt::QueuedConnection);
        return;
    }

    const CloudApi::Endpoint *endpoint = CloudApi::find(model.path);
    // Either the caller or the endpoint's register entry can send a request to the job service or
    // to a worker; neither can switch it back off.
    const bool job = options.job || (endpoint && endpoint->service == CloudApi::Service::Job);
    const bool thread = options.thread || (endpoint && endpoint->worker == CloudApi::Worker::Always);

    auto deliver = [finish, onError](const AnswerEvaluation::Verdict &verdict) {
        finish(AnswerEvaluation::apply(verdict, onError, [] { SessionHooks::signInRequired(); }));
    };
    // The time limit follows the same choice: 60 seconds by default for worker requests and 10 for
    // the rest.
    RequestExchange::post(
        address(model.path, job), model.toText(), m_headers, thread ? g_workerTimeLimitMs : g_timeLimitMs,
        g_answerSizeLimit, guard, [guard, thread, deliver](const RequestExchange::Result &r) {
            if (!thread) {
                deliver(AnswerEvaluation::judge(r.failed ? AnswerEvaluation::failedExchange()
                                                         : AnswerEvaluation::exchangeOf(r.status, r.body)));
                return;
            }
            // The worker: decoding and judging the answer is a pool task that shares nothing with the
            // caller and answers by message; no thread waits on the network.
            // The callbacks are only moved on the pool thread, never copied or run there.
            QThreadPool::globalInstance()->start([r, guard, deliver]() mutable {
                const AnswerEvaluation::Verdict verdict =
                    AnswerEvaluation::judge(r.failed ? AnswerEvaluation::failedExchange()
                                                     : AnswerEvaluation::exchangeOf(r.status, r.body, true));
                QMetaObject::invokeMethod(
                    guard, [verdict, deliver = std::move(deliver)] { deliver(verdict); }, Qt::QueuedConnection);
            });
        });
}

QJsonObject HttpsUtils::internalError()
{
    return AnswerEvaluation::internalError();
}

QJsonObject HttpsUtils::evaluate(const QVariantMap &exchange, const ErrorCallback &errorCallback,
                                 const std::function<void()> &onUnauthorized)
{
    return AnswerEvaluation::evaluate(exchange, errorCallback, onUnauthorized);
}

const QMap<int, QString> &HttpsUtils::statusTexts()
{
    return AnswerEvaluation::statusTexts();
}

QString HttpsUtils::realText(double value)
{
    return RequestSigning::realText(value);
}

QString HttpsUtils::valueText(const QJsonValue &value)
{
    return RequestSigning::valueText(value);
}

QString HttpsUtils::paramText(const QJsonObject &body)
{
    return RequestSigning::paramText(body);
}

QString HttpsUtils::signText(const QString &token, const QString &timestamp, const QJsonObject &body)
{
    return RequestSigning::signText(token, timestamp, body);
}

QString HttpsUtils::_sign(const QString &token, const QString &timestamp, const RequestBodyModel &model)
{
    // The key is the configured app secret as UTF-8, and only the request body is signed together
    // with the token and the timestamp.
    return RequestSigning::sign(Config::appSecret().toUtf8(), token, timestamp, model.body);
}

double HttpsUtils::_processFormat(double x)
{
    return FileDownload::processFormat(x);
}

bool HttpsUtils::isSafeFileName(const QString &name)
{
    return FileDownload::isSafeFileName(name);
}

bool HttpsUtils::isSafeExtension(const QString &extension)
{
    return FileDownload::isSafeExtension(extension);
}

void HttpsUtils::download(DoneCallback onDone, const QString &url, ErrorTextCallback onError, const QString &fileName,
                          ProgressCallback onProgress, BeginCallback onBegin, QObject *context)
{
    FileDownload::download(std::move(onDone), url, std::move(onError), fileName, std::move(onProgress),
                           std::move(onBegin), context);
}
