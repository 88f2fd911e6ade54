#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The PC screen thumbnail: draws a decoded picture at the top-left corner, scaled uniformly so
// that it is exactly targetWidth wide, with a thin blue outline. It repaints only when it is given
// a different picture or width; decoding happens once per thumbnail elsewhere (PcScreenDecoder).
class LoadPcScreen : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double targetWidth READ targetWidth WRITE setTargetWidth NOTIFY targetWidthChanged)
    // The drawn height for targetWidth (0 without a picture), for layouts.
    Q_PROPERTY(double paintedHeightFor READ paintedHeightFor NOTIFY imageChanged)
public:
    explicit LoadPcScreen(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    double targetWidth() const { return m_targetWidth; }
    void setTargetWidth(double width);
    double paintedHeightFor() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void targetWidthChanged();

private:
    QImage m_image;
    qint64 m_imageKey = 0;
    double m_targetWidth = 39;
};
