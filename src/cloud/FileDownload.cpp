/*
 * Fetches an http(s) address into the temporary directory under a checked name and reports each
 * stage through optional callbacks. download() checks the scheme, the name and the extension, and
 * stops early when the target already exists. Otherwise it streams the reply into "<target>.temp",
 * which replaces the target only once the reply has finished cleanly. The readyRead and finished
 * handlers share the temporary file, the byte count and a failed flag, so the first failure is
 * reported once and later chunks are dropped.
 */
#include "cloud/FileDownload.h"

#include "cloud/AnswerEvaluation.h"
#include "cloud/RequestExchange.h"
#include "cloud/RequestSigning.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace FileDownload {

// Works on the decimal text of x, not on its value: a text "0.12345" has five digits after the dot
// and is cut to "0.12", while "0.125" (three digits) and exponent forms come back unchanged.
double processFormat(double x)
{
    QString s = RequestSigning::realText(x);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0 && !s.contains(QLatin1Char('e')) && s.size() - dot - 1 > 3)
        s.truncate(dot + 3);
    return s.toDouble();
}

// Refuses anything that could name another directory or a device path: empty or over 128
// characters, ".", any "..", even inside "a..b", control characters, DEL, both slash kinds and the
// colon.
bool isSafeFileName(const QString &name)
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

bool isSafeExtension(const QString &extension)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return plain.match(extension).hasMatch();
}

void download(DoneCallback onDone, const QString &url, ErrorTextCallback onError, const QString &fileName,
              ProgressCallback onProgress, BeginCallback onBegin, QObject *context)
{
    const QPointer<QObject> ctx(context);
    const bool hasContext = context != nullptr;
    // Without a context every callback may run; with one, callbacks run only while that object
    // still exists, checked at each call.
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
        fail(QStringLiteral("Invalid file name: %1")
                 .arg(extension.isEmpty() ? name : name + QLatin1Char('.') + extension));
        return;
    }
    const QDir temp(QDir::tempPath());
    const QString target = temp.filePath(extension.isEmpty() ? name : name + QLatin1Char('.') + extension);
    // The "/x" child makes absolutePath() return the temporary directory itself in the same
    // normalized form, so a target whose directory differs is refused.
    if (QFileInfo(target).absolutePath() != QFileInfo(temp.absolutePath() + QStringLiteral("/x")).absolutePath()) {
        fail(QStringLiteral("Invalid file name: %1").arg(name));
        return;
    }

    // An existing target counts as already downloaded: only onBegin hears of it, with its path,
    // and neither onProgress nor onDone runs.
    if (QFileInfo::exists(target)) {
        if (onBegin && alive())
            onBegin(target);
        return;
    }
    if (onBegin && alive())
        onBegin(QString());

    QNetworkRequest request(address);
    QNetworkReply *reply = RequestExchange::network()->get(request);
    // Shared by both reply handlers; it is opened on the first chunk, or at the end for an empty
    // body, truncating any leftover from an earlier attempt.
    auto file = std::make_shared<QFile>(target + QStringLiteral(".temp"));
    auto received = std::make_shared<qint64>(0);
    auto failed = std::make_shared<bool>(false);

    // Reports only the first failure and aborts a reply that has no error of its own yet; later
    // readyRead calls then drain and drop their data.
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
            fail(AnswerEvaluation::textOfStatus(status));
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
        // Progress needs a positive Content-Length, so none is reported without one; 2500 of 10000
        // bytes gives 0.25, and min() holds a body longer than announced at 1.
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && onProgress && alive())
            onProgress(std::min(1.0, processFormat(double(*received) / double(total))));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        reply->deleteLater();
        if (*failed)
            return;
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.toInt();
        // Checked again because a reply with an error status and no body never reaches readyRead;
        // without an HTTP status attribute this check is skipped.
        if (statusValue.isValid() && (status < 200 || status > 299)) {
            fail(AnswerEvaluation::textOfStatus(status));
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
        // The old target is removed first because QFile::rename does not replace an existing file.
        QFile::remove(target);
        if (!QFile::rename(file->fileName(), target)) {
            fail(QStringLiteral("Cannot rename %1").arg(file->fileName()));
            return;
        }
        if (onDone && alive())
            onDone(target);
    });
}

} // namespace FileDownload
