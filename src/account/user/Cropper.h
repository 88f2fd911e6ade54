#pragma once

#include "account/user/CropGeometry.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The cropper's square: draws the picked picture moved and zoomed (CropGeometry) and renders the
// part inside the square to PNG. Its size is a square (the smaller side is used).
class Cropper : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY viewChanged)
    Q_PROPERTY(double maxZoom READ maxZoom CONSTANT)
public:
    explicit Cropper(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    double zoom() const { return m_geometry.zoom(); }
    static double maxZoom() { return CropGeometry::maxZoom; }
    const CropGeometry &geometry() const { return m_geometry; }

    Q_INVOKABLE void moveBy(double dx, double dy);
    Q_INVOKABLE void zoomBy(double factor, double x, double y);
    // The square as PNG bytes, at most AvatarPicture::avatarSide on a side; empty without picture.
    Q_INVOKABLE QByteArray crop() const;
    QImage cropImage() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void viewChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QImage m_image;
    CropGeometry m_geometry;
};
