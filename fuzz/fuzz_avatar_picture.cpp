// Reading a picture the user picks as an avatar, from any bytes: either no picture, or one no
// larger than the kept size that the cropper can render to PNG; nothing crashes.
#include "account/user/AvatarPicture.h"
#include "account/user/Cropper.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_avatar_picture";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QImage image = AvatarPicture::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (image.isNull())
        return 0;
    if (image.width() > AvatarPicture::maxSide || image.height() > AvatarPicture::maxSide)
        std::abort();
    Cropper cropper;
    cropper.setImage(image);
    cropper.setSize(QSizeF(120, 120));
    cropper.zoomBy(1.7, 30, 90);
    cropper.moveBy(-40, 25);
    const QImage out = QImage::fromData(cropper.crop(), "PNG");
    if (out.isNull() || out.width() != out.height() || out.width() > AvatarPicture::avatarSide)
        std::abort();
    return 0;
}
