#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// Turns the PC client's base64 screen thumbnail into a picture away from the interface thread, so
// that a large or broken thumbnail never holds a frame back. A text that is not base64, a picture
// the decoder cannot read, or one larger than the limits gives a null image.
class PcScreenDecoder
{
public:
    // Thumbnails are small; anything beyond these is refused before decoding.
    static constexpr qsizetype kMaxBase64 = 8 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;
    // The picture is kept at most this wide: it is shown at most 272 pixels wide, twice that on
    // dense screens.
    static constexpr int kKeepWidth = 640;

    // The decoding itself (any thread).
    static QImage decodeNow(const QString &base64);
    // Decodes on the thread pool and hands the result to done on the interface thread, unless
    // context is gone by then.
    static void decode(const QString &base64, QObject *context, std::function<void(const QImage &)> done);
};
