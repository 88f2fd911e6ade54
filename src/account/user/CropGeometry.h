#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a picture lies in the cropper's square: the square always lies wholly on the picture.
// At zoom 1 the picture's shorter side fills the square; the zoom goes up to maxZoom. The centre
// is the picture point (in picture pixels) under the square's centre, so the view keeps it when
// the square changes size.
class CropGeometry
{
public:
    static constexpr double maxZoom = 2.5;

    void setImageSize(const QSizeF &size);
    void setViewSide(double side);
    QSizeF imageSize() const { return m_image; }
    double viewSide() const { return m_side; }
    double zoom() const { return m_zoom; }
    QPointF center() const { return m_center; }
    bool valid() const { return m_side > 0 && !m_image.isEmpty(); }

    // View pixels per picture pixel.
    double scale() const;
    // The picture's rectangle in view coordinates.
    QRectF imageRect() const;
    // The part of the picture inside the square, in picture pixels.
    QRectF sourceRect() const;

    // Moves the picture by a view distance (a drag to the right moves it right).
    void moveBy(double dx, double dy);
    // Multiplies the zoom by factor, within 1 .. maxZoom, keeping the picture point under the
    // view point `at` where it is.
    void zoomBy(double factor, const QPointF &at);
    // Whole picture centred at zoom 1.
    void reset();

private:
    void clamp();

    QSizeF m_image;
    double m_side = 0;
    double m_zoom = 1;
    QPointF m_center;
};
