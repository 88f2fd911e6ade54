#pragma once

#include "cloud/RequestBodyModel.h"
#include "core/TestAccess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

// The request pipeline. Every call to the cloud goes through post(): it adds the client headers,
// the session token and, where asked, the HMAC signature, sends an HTTP POST and hands back one
// answer map {"code", "msg", "body"} whatever happened (200 is success).
//
// The pipeline itself is this file; the signature (RequestSigning), the evaluation of what came
// back (AnswerEvaluation), the bounded exchange (RequestExchange) and downloads (FileDownload) have
// their own files, and the static members below keep their names for callers. The pipeline reaches
// the session only through SessionHooks (the token, the sign-in hook on HTTP 401).
//
// One object per request: the constructor takes the timestamp and builds the headers, so each
// request has its own timestamp and no token or signature from an earlier one. The object may be
// a temporary: post() keeps what it needs until the answer arrives.
//
//     HttpsUtils().post(RequestBodyModel::of("device/device_list_v2"),
//                       [this](const QJsonObject &answer) { ... answer["code"] ... },
//                       {.errorCallback = [](int, const QJsonValue &) { Utils::closeAllLoading(); },
//                        .sendCallback = [] { Utils::showLoading(); },
//                        .context = this});
// The optional arguments of HttpsUtils::post.
struct HttpsPostOptions
{
    // Called with the HTTP status (or 502) and the received body on the failures the answer
    // reports as 500 or as an HTTP status; not for 203 and not for 401.
    std::function<void(int code, const QJsonValue &body)> errorCallback = {};
    // Send to the job service's base address (the register's Job entries do so by themselves).
    bool job = false;
    // Called first, before anything else, synchronously inside post().
    std::function<void()> sendCallback = {};
    // Run the exchange as a background worker (the register's "Always" entries do so by
    // themselves): the answer is decoded and judged by a pool task. The worker exchange has its own,
    // longer time limit (workerTimeLimit()).
    bool thread = false;
    // When given and destroyed before the answer, neither the answer nor errorCallback runs.
    QObject *context = nullptr;
};

class HttpsUtils
{
public:
    using Header = QPair<QByteArray, QByteArray>;
    using AnswerCallback = std::function<void(const QJsonObject &answer)>;
    using ErrorCallback = std::function<void(int code, const QJsonValue &body)>;
    using SendCallback = std::function<void()>;

    using PostOptions = HttpsPostOptions;

    // Download callbacks: begin (the existing target file, or empty when downloading starts),
    // progress (0..1, two decimals), done (the target file), error (a text).
    using BeginCallback = std::function<void(const QString &file)>;
    using ProgressCallback = std::function<void(double progress)>;
    using DoneCallback = std::function<void(const QString &file)>;
    using ErrorTextCallback = std::function<void(const QString &error)>;

    HttpsUtils();
    // The same for a given platform name (the "web" platform sends no "User-Agent" and no
    // "deviceId"); the default takes PlatformUtils::platformName().
    explicit HttpsUtils(const QString &platform);

    // The answer callback always runs after post() has returned (on the UI loop), also for the
    // 203 answer that is given without sending anything.
    void post(const RequestBodyModel &model, AnswerCallback onAnswer, const PostOptions &options = {});

    // Fetches url into the temporary directory as fileName (or the current milliseconds) + "." +
    // the extension of url's file name; through "<target>.temp", renamed when complete. A file name
    // or extension that could leave the temporary directory, and an address that is not http(s),
    // are refused through onError.
    void download(DoneCallback onDone, const QString &url, ErrorTextCallback onError, const QString &fileName = {},
                  ProgressCallback onProgress = {}, BeginCallback onBegin = {}, QObject *context = nullptr);

    // The headers as they stand, in sending order.
    QList<Header> headers() const { return m_headers; }
    QByteArray header(const QByteArray &name) const;
    QString timestamp() const { return m_timestamp; }

    // Base addresses from the configuration, without a trailing "/".
    static QString apiUrl();
    static QString jobUrl();
    // The address a request goes to.
    static QString address(const QString &path, bool job);

    // parameter text + "￥￥token=" + token + "￥￥timestamp=" + timestamp
    static QString signText(const QString &token, const QString &timestamp, const QJsonObject &body);
    // Entries whose text is not empty and whose key does not begin with "_", keys in UTF-16
    // code-unit order, "key=value" joined with "&".
    static QString paramText(const QJsonObject &body);
    // Texts unchanged, integers in decimal, booleans, reals with at least one decimal digit, lists
    // "[a, b]", maps "{k: v}" in the map's (sorted) order, null "null".
    static QString valueText(const QJsonValue &value);
    static QString realText(double value);

    // HTTP status → reason text (41 entries).
    static const QMap<int, QString> &statusTexts();
    // {"body": {}, "code": 500, "msg": "Internal Server Error"}
    static QJsonObject internalError();
    // Turns an exchange {"body": response text (or an empty map), "statusCode": status} into the
    // answer. onUnauthorized runs on HTTP 401.
    static QJsonObject evaluate(const QVariantMap &exchange, const ErrorCallback &errorCallback,
                                const std::function<void()> &onUnauthorized);

    // Whether a download name/extension stays a plain file name in the temporary directory.
    static bool isSafeFileName(const QString &name);
    static bool isSafeExtension(const QString &extension);

    // The limit of a direct exchange, 10 seconds; settable (tests).
    static int timeLimit();
    static void setTimeLimit(int ms);
    // The limit of a worker exchange, 60 seconds (uploads); it ends in the same 500 answer.
    static int workerTimeLimit();
    static void setWorkerTimeLimit(int ms);
    // Answers larger than this (4 MB) end as a failed exchange (the 500 answer) as soon as they are
    // announced or have grown past it.
    static qint64 answerSizeLimit();
    static void setAnswerSizeLimit(qint64 bytes);
    static QByteArray userAgent();

private:
    template<typename>
    friend struct TestAccess;

    // The signature: standard Base64 of HMAC-SHA256 (key: the app secret) over the string to sign.
    static QString _sign(const QString &token, const QString &timestamp, const RequestBodyModel &model);
    // Truncates to two decimals when the decimal text has more than three.
    static double _processFormat(double x);
    void _buildData(const RequestBodyModel &model);
    void setHeader(const QByteArray &name, const QByteArray &value);

    QString m_timestamp;
    bool m_web = false;
    QList<Header> m_headers;
};
