/*
 * Turns picked bytes or a local file into a bounded ARGB32 premultiplied picture, and encodes
 * pictures back to PNG. fromBytes and fromFile only check the size limits and open a device. Both
 * then pass the device to readFrom, which applies the stored orientation, decodes at a reduced
 * size where the reader allows it, and scales down anything still too large.
 */
#include "account/user/AvatarPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace AvatarPicture {

namespace {

QImage readFrom(QIODevice *device)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // canRead fails for data that no installed image plugin recognises, so unknown formats stop
    // before any decoding.
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    // Asking the decoder for the smaller size spares decoding a huge photo in full where the
    // format allows it (JPEG); the others are scaled after decoding.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    // This second check covers readers that ignore the scaled size: a 4000x3000 result becomes
    // 2048x1536, keeping its aspect ratio.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage fromBytes(const QByteArray &bytes)
{
    // Empty data, and anything above maxFileBytes, is refused before a buffer is made.
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readFrom(&buffer);
}

QImage fromFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > maxFileBytes)
        return {};
    return readFrom(&file);
}

QByteArray toPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace AvatarPicture
