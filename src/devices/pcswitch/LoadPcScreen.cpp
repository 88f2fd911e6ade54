/*
 * Paints the decoded PC screen thumbnail: setImage and setTargetWidth skip repeats and schedule a
 * repaint only on a real change. paint scales the picture to the target width and outlines it.
 */
#include "devices/pcswitch/LoadPcScreen.h"

#include <QPainter>

LoadPcScreen::LoadPcScreen(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Smooths the thin outline and the scaled picture's edges.
    setAntialiasing(true);
}

void LoadPcScreen::setImage(const QImage &image)
{
    // The same picture handed again (a redraw of the screen) paints nothing.
    if (image.cacheKey() == m_imageKey && !image.isNull())
        return;
    // Clearing an already empty picture changes nothing and emits nothing.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    // The cache key is stored so the next call can tell whether it received the same picture
    // again.
    m_imageKey = image.cacheKey();
    Q_EMIT imageChanged();
    update();
}

void LoadPcScreen::setTargetWidth(double width)
{
    if (qFuzzyCompare(m_targetWidth, width))
        return;
    m_targetWidth = width;
    Q_EMIT targetWidthChanged();
    // paintedHeightFor notifies through imageChanged, so a new width has to raise that signal too
    // for layouts to pick up the new height.
    Q_EMIT imageChanged();
    update();
}

double LoadPcScreen::paintedHeightFor() const
{
    if (m_image.isNull() || m_image.width() <= 0)
        return 0;
    // Example: a 1920×1080 picture at the default width 39 is 39 × 1080 / 1920 = 21.9375 high.
    return m_image.height() * m_targetWidth / m_image.width();
}

void LoadPcScreen::paint(QPainter *painter)
{
    if (m_image.isNull() || m_image.width() <= 0)
        return;
    // A uniform scale keeps the aspect ratio, so the drawn height matches paintedHeightFor.
    const double scale = m_targetWidth / m_image.width();
    const QRectF target(0, 0, m_targetWidth, m_image.height() * scale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_image);
    QPen pen(QColor(0x21, 0x96, 0xf3));
    pen.setWidthF(0.5);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The rectangle is moved in by half the 0.5 pen width so the whole outline falls inside the
    // picture's area.
    painter->drawRect(target.adjusted(0.25, 0.25, -0.25, -0.25));
}
