/*
 * Keeps the cropper's pan and zoom as a centre in picture pixels plus a zoom factor. From these it
 * derives the view scale, where the picture is drawn, and which picture square is cut. Every
 * mutator ends in clamp. Clamp holds the zoom within 1..maxZoom and keeps the centre at least half
 * the visible span from each picture edge.
 */
#include "account/user/CropGeometry.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

void CropGeometry::setImageSize(const QSizeF &size)
{
    m_image = size;
    reset();
}

void CropGeometry::setViewSide(double side)
{
    m_side = std::max(0.0, side);
    clamp();
}

double CropGeometry::scale() const
{
    if (!valid())
        return 1;
    // For a 4000x3000 picture in a 300 view at zoom 2, the scale is 300/3000*2 = 0.2 view pixels
    // per picture pixel.
    return m_side / std::min(m_image.width(), m_image.height()) * m_zoom;
}

QRectF CropGeometry::imageRect() const
{
    const double s = scale();
    return QRectF(m_side / 2 - m_center.x() * s, m_side / 2 - m_center.y() * s, m_image.width() * s,
                  m_image.height() * s);
}

QRectF CropGeometry::sourceRect() const
{
    if (!valid())
        return {};
    const double half = m_side / scale() / 2;
    return QRectF(m_center.x() - half, m_center.y() - half, 2 * half, 2 * half);
}

void CropGeometry::moveBy(double dx, double dy)
{
    if (!valid() || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    const double s = scale();
    // The view distance divided by the scale gives picture pixels. Subtracting it moves the centre
    // left on a rightward drag, so the picture follows the drag.
    m_center -= QPointF(dx / s, dy / s);
    clamp();
}

void CropGeometry::zoomBy(double factor, const QPointF &at)
{
    if (!valid() || !std::isfinite(factor) || factor <= 0 || !std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    const double before = scale();
    // The picture point under `at` before the zoom.
    const QPointF fixed = m_center + (at - QPointF(m_side / 2, m_side / 2)) / before;
    m_zoom = std::clamp(m_zoom * factor, 1.0, maxZoom);
    const double after = scale();
    m_center = fixed - (at - QPointF(m_side / 2, m_side / 2)) / after;
    clamp();
}

void CropGeometry::reset()
{
    m_zoom = 1;
    m_center = QPointF(m_image.width() / 2, m_image.height() / 2);
    clamp();
}

void CropGeometry::clamp()
{
    if (!valid())
        return;
    m_zoom = std::clamp(m_zoom, 1.0, maxZoom);
    const double half = m_side / scale() / 2;
    // half is the square's half side in picture pixels. std::max keeps the range non-empty when
    // the picture is narrower than the square; the centre is then pinned to half.
    m_center.setX(std::clamp(m_center.x(), half, std::max(half, m_image.width() - half)));
    m_center.setY(std::clamp(m_center.y(), half, std::max(half, m_image.height() - half)));
}
