// The PC screen thumbnail painter: the picture drawn at the top-left corner exactly as wide as the
// target width (height scaled alike), nothing outside that area, and a change signalled only for a
// different picture.
#include "devices/pcswitch/LoadPcScreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class TestLoadPcScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scale_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("targetWidth");
        QTest::addColumn<double>("height");
        QTest::newRow("header, wide picture") << QSize(160, 90) << 39.0 << 21.9375;
        QTest::newRow("dialog") << QSize(160, 90) << 272.0 << 153.0;
        QTest::newRow("smaller than the target") << QSize(20, 40) << 39.0 << 78.0;
        QTest::newRow("one pixel wide") << QSize(1, 3) << 39.0 << 117.0;
    }

    void scale()
    {
        QFETCH(QSize, picture);
        QFETCH(double, targetWidth);
        QFETCH(double, height);
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::red);
        LoadPcScreen painter;
        painter.setTargetWidth(targetWidth);
        painter.setImage(image);
        QCOMPARE(painter.paintedHeightFor(), height);

        QImage canvas(int(targetWidth) + 20, int(height) + 20, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            painter.paint(&p);
        }
        // Inside: the picture (the thin outline aside); right of and under the area: nothing.
        const QColor inside = canvas.pixelColor(int(targetWidth / 2), int(height / 2));
        QVERIFY2(inside.red() > 200 && inside.green() < 60, qPrintable(inside.name()));
        QCOMPARE(canvas.pixelColor(int(targetWidth) + 5, int(height / 2)).alpha(), 0);
        QCOMPARE(canvas.pixelColor(int(targetWidth / 2), int(height) + 5).alpha(), 0);
        // The outline is blue.
        const QColor edge = canvas.pixelColor(0, int(height / 2));
        QVERIFY2(edge.blue() > edge.green(), qPrintable(edge.name()));
    }

    void repaintsOnlyForAnotherPicture()
    {
        QImage first(40, 30, QImage::Format_ARGB32);
        first.fill(Qt::red);
        LoadPcScreen painter;
        QSignalSpy changed(&painter, &LoadPcScreen::imageChanged);
        painter.setImage(first);
        QCOMPARE(changed.count(), 1);
        painter.setImage(first);   // the same picture handed again
        const QImage copy = first; // shares the data: the same picture
        painter.setImage(copy);
        QCOMPARE(changed.count(), 1);
        QImage second(40, 30, QImage::Format_ARGB32);
        second.fill(Qt::blue);
        painter.setImage(second);
        QCOMPARE(changed.count(), 2);
        painter.setImage(QImage());
        QCOMPARE(changed.count(), 3);
        painter.setImage(QImage()); // still none
        QCOMPARE(changed.count(), 3);
        QCOMPARE(painter.paintedHeightFor(), 0.0);
    }
};

QTEST_MAIN(TestLoadPcScreen)
#include "tst_loadpcscreen.moc"
