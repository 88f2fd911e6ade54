/*
 * A QML painted item that shows a picture through a CropGeometry and cuts out the visible square.
 * setImage, moveBy, zoomBy and item resizes each update the geometry, emit viewChanged and
 * schedule a repaint. paint draws the picture at imageRect. crop renders sourceRect into a square
 * image and encodes it as PNG.
 */
#include "account/user/Cropper.h"

#include "account/user/AvatarPicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

Cropper::Cropper(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void Cropper::setImage(const QImage &image)
{
    // Same picture data: nothing to do (comparing the pixels themselves would be slow).
    if (m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    m_geometry.setImageSize(m_image.size());
    Q_EMIT imageChanged();
    Q_EMIT viewChanged();
    update();
}

void Cropper::moveBy(double dx, double dy)
{
    m_geometry.moveBy(dx, dy);
    Q_EMIT viewChanged();
    update();
}

void Cropper::zoomBy(double factor, double x, double y)
{
    m_geometry.zoomBy(factor, QPointF(x, y));
    Q_EMIT viewChanged();
    update();
}

QImage Cropper::cropImage() const
{
    if (m_image.isNull() || !m_geometry.valid())
        return {};
    // The aligned, intersected rectangle only decides the output size. Drawing below still uses
    // the exact fractional sourceRect.
    const QRect source = m_geometry.sourceRect().toAlignedRect().intersected(m_image.rect());
    if (source.isEmpty())
        return {};
    // The output side is the smaller of the crop's pixel size and avatarSide: a 300-pixel crop
    // stays 300, while a 1200-pixel crop becomes 512.
    const int side = std::min({source.width(), source.height(), AvatarPicture::avatarSide});
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, side, side), m_image, m_geometry.sourceRect());
    p.end();
    return out;
}

QByteArray Cropper::crop() const
{
    return AvatarPicture::toPng(cropImage());
}

void Cropper::paint(QPainter *painter)
{
    if (m_image.isNull() || !m_geometry.valid())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_geometry.imageRect(), m_image);
}

void Cropper::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The square's side follows the item's shorter side, so a 400x300 item crops a 300 square.
    m_geometry.setViewSide(std::min(newGeometry.width(), newGeometry.height()));
    Q_EMIT viewChanged();
    update();
}
