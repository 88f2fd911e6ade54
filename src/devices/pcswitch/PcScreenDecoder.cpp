/*
 * Decodes a base64 picture into a QImage within fixed limits, either at once through decodeNow or
 * on the global thread pool through decode. decodeNow refuses oversized text, any base64 error and
 * any picture whose header size passes kMaxSide, then lets the reader scale wide pictures down
 * while it decodes. decode hands the result back with a queued call on the application object, and
 * only while the context object still exists.
 */
#include "devices/pcswitch/PcScreenDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

QImage PcScreenDecoder::decodeNow(const QString &base64)
{
    if (base64.isEmpty() || base64.size() > kMaxBase64)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    // QBuffer needs a non-const byte array, so the decoded bytes are copied out of the const
    // result.
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The reader takes the size from the picture's header, so an oversized picture is refused
    // before any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    if (size.width() > kKeepWidth)
        reader.setScaledSize(QSize(kKeepWidth, qMax(1, size.height() * kKeepWidth / size.width())));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image;
}

void PcScreenDecoder::decode(const QString &base64, QObject *context, std::function<void(const QImage &)> done)
{
    // Without an application object there is nothing to queue the answer on, so the decoding runs
    // on the caller's thread.
    if (!QCoreApplication::instance()) {
        done(decodeNow(base64));
        return;
    }
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([base64, guard, done = std::move(done)] {
        const QImage image = decodeNow(base64);
        // Answered through the application object, which outlives every context; the context is
        // checked on the interface thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, image] {
                if (guard)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}
