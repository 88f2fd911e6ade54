#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures the user picks for an avatar: read from a file or from bytes, turned upright, scaled
// down when large, and written as PNG for the upload.
namespace AvatarPicture {

// The longest side kept from a picked picture: a 50-megapixel photo is cut to this before it
// reaches the cropper (the avatar itself is far smaller).
inline constexpr int maxSide = 2048;
// A file above this is not read at all.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// The side of the uploaded avatar square (a smaller crop keeps its own size).
inline constexpr int avatarSide = 512;

// The picture in bytes, upright and at most maxSide on its longest side; null when the bytes are
// no picture this system can read.
QImage fromBytes(const QByteArray &bytes);
// The same for a local file; null for a missing, unreadable, too large or non-picture file.
QImage fromFile(const QString &path);
// PNG bytes of the picture.
QByteArray toPng(const QImage &image);

} // namespace AvatarPicture
