// Picking and cropping an avatar: pictures read from files (scaled down when large, refused when
// they are no picture), the crop square's geometry under moves and zooms, and the cropped PNG.
#include "TestSupport.h"
#include "account/user/AvatarPicture.h"
#include "account/user/CropGeometry.h"
#include "account/user/Cropper.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

class TestAvatarCrop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The format argument, not the file extension, decides the encoding, so the "jpeg named png"
    // row really writes JPEG bytes under a .png name. A failed save returns an empty path.
    QString writePicture(const QString &name, const QSize &size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = m_dir.filePath(name);
        return image.save(path, format) ? path : QString();
    }

    // The epsilon absorbs floating-point error. The source rectangle has to lie within the image
    // on every side and must stay square.
    static bool insideImage(const CropGeometry &g)
    {
        const QRectF src = g.sourceRect();
        const double eps = 1e-6;
        return src.left() >= -eps && src.top() >= -eps && src.right() <= g.imageSize().width() + eps
            && src.bottom() <= g.imageSize().height() + eps && std::abs(src.width() - src.height()) < eps;
    }

private Q_SLOTS:
    void readsPictureFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("expected");
        // The expected column gives the size after loading. Rows up to maxSide keep their size,
        // and larger ones are scaled so the longer side becomes maxSide at the same aspect ratio.
        QTest::newRow("png") << "a.png" << QSize(240, 160) << QByteArray("PNG") << QSize(240, 160);
        QTest::newRow("jpeg") << "b.jpg" << QSize(300, 400) << QByteArray("JPG") << QSize(300, 400);
        QTest::newRow("jpeg named png") << "c.png" << QSize(64, 64) << QByteArray("JPG") << QSize(64, 64);
        // A 6000x4000 photo has the ratio 3:2, so the shorter side is expected at two thirds of
        // maxSide.
        QTest::newRow("huge photo") << "d.jpg" << QSize(6000, 4000) << QByteArray("JPG")
                                    << QSize(AvatarPicture::maxSide, AvatarPicture::maxSide * 2 / 3);
        QTest::newRow("tall png") << "e.png" << QSize(1000, 3000) << QByteArray("PNG")
                                  << QSize(AvatarPicture::maxSide / 3, AvatarPicture::maxSide);
    }
    void readsPictureFiles()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(QSize, expected);
        const QString path = writePicture(name, size, format.constData());
        QVERIFY(!path.isEmpty());
        const QImage image = AvatarPicture::fromFile(path);
        QVERIFY(!image.isNull());
        // One pixel of slack allows for rounding when the image is scaled down.
        QVERIFY(qAbs(image.width() - expected.width()) <= 1);
        QVERIFY(qAbs(image.height() - expected.height()) <= 1);
    }

    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello, this is not a picture\n");
        // These are just the eight bytes of the PNG signature, with no image data after them.
        QTest::newRow("png signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QFile fixture(QStringLiteral(VANDU_TEST_DATA "/account/landscape.png"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray png = fixture.readAll();
        // The first 60 bytes of a real PNG keep a valid signature and header but cut the image
        // data.
        QTest::newRow("truncated png") << png.left(60);
        QTest::newRow("zeros") << QByteArray(4096, '\0');
    }
    void refusesWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        // Each row is checked both through the in-memory path and through a file written with a
        // .png name.
        QVERIFY(AvatarPicture::fromBytes(bytes).isNull());
        const QString path = m_dir.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QVERIFY(AvatarPicture::fromFile(path).isNull());
    }

    void missingFileIsNoPicture()
    {
        QVERIFY(AvatarPicture::fromFile(m_dir.filePath(QStringLiteral("nothing.png"))).isNull());
        QVERIFY(AvatarPicture::fromFile(QString()).isNull());
        // The file has a picture extension but its contents are not an image.
        QVERIFY(AvatarPicture::fromFile(QStringLiteral(VANDU_TEST_DATA "/account/not-a-picture.png")).isNull());
    }

    // Whatever is done to it, the square lies on the picture and the zoom stays within 1 .. 2.5.
    void squareStaysOnThePicture_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("move");
        QTest::newRow("landscape, far right") << QSizeF(400, 200) << 300.0 << 1.0 << QPointF(-5000, 0);
        QTest::newRow("landscape, far left") << QSizeF(400, 200) << 300.0 << 1.0 << QPointF(5000, 0);
        QTest::newRow("portrait, far down") << QSizeF(200, 500) << 414.0 << 1.0 << QPointF(0, -9000);
        QTest::newRow("zoomed past the limit") << QSizeF(800, 600) << 414.0 << 10.0 << QPointF(30, 30);
        QTest::newRow("zoomed below 1") << QSizeF(800, 600) << 414.0 << 0.1 << QPointF(-30, 30);
        QTest::newRow("square, zoomed, moved") << QSizeF(512, 512) << 200.0 << 2.0 << QPointF(-10000, -10000);
        QTest::newRow("tiny picture") << QSizeF(3, 2) << 414.0 << 2.5 << QPointF(1, 1);
    }
    // Each row checks the same invariant after every step: setting up, zooming around a point
    // inside the view, a large move, and shrinking the view.
    void squareStaysOnThePicture()
    {
        QFETCH(QSizeF, image);
        QFETCH(double, side);
        QFETCH(double, zoom);
        QFETCH(QPointF, move);
        CropGeometry g;
        g.setImageSize(image);
        g.setViewSide(side);
        QVERIFY(insideImage(g));
        g.zoomBy(zoom, QPointF(side / 3, side / 4));
        // Factors such as 10 and 0.1 are clamped into the range from 1 to maxZoom instead of being
        // refused.
        QVERIFY(g.zoom() >= 1.0 && g.zoom() <= CropGeometry::maxZoom);
        QVERIFY(insideImage(g));
        g.moveBy(move.x(), move.y());
        QVERIFY(insideImage(g));
        // A smaller view keeps the square on the picture too.
        g.setViewSide(side / 2);
        QVERIFY(insideImage(g));
    }

    void startsCentredAndFilled()
    {
        CropGeometry g;
        g.setImageSize(QSizeF(400, 200));
        g.setViewSide(300);
        // For example, a 400x200 picture in a 300 view scales by 300/200 = 1.5 to 600x300.
        // Centring gives the left edge (300 - 600) / 2 = -150. The square then covers 200 picture
        // pixels starting at x = (400 - 200) / 2 = 100.
        QCOMPARE(g.zoom(), 1.0);
        // The shorter side fills the square, the picture centred.
        QCOMPARE(g.sourceRect(), QRectF(100, 0, 200, 200));
        QCOMPARE(g.imageRect(), QRectF(-150, 0, 600, 300));
    }

    void dragMovesThePictureWithThePointer()
    {
        CropGeometry g;
        g.setImageSize(QSizeF(400, 200));
        g.setViewSide(200); // one view pixel is one picture pixel
        const QRectF before = g.sourceRect();
        g.moveBy(50, 0); // dragged right: the picture moves right, the square looks further left
        QCOMPARE(g.sourceRect().left(), before.left() - 50);
        // At scale 1 the 400-wide picture starts at (200 - 400) / 2 = -100, and moving it 50 view
        // pixels right puts it at -50. The source square starts at 100 - 50 = 50.
        QCOMPARE(g.imageRect().left(), -100 + 50.0);
    }

    // The picture point under the wheel stays under it while zooming in.
    void zoomKeepsThePointUnderThePointer()
    {
        CropGeometry g;
        g.setImageSize(QSizeF(1000, 1000));
        // At zoom 1 the scale is 500/1000 = 0.5, and pictureAt maps a view point back to picture
        // coordinates through the image rectangle.
        g.setViewSide(500);
        const QPointF at(100, 150);
        const auto pictureAt = [&g](const QPointF &view) {
            const QRectF r = g.imageRect();
            return QPointF((view.x() - r.left()) / g.scale(), (view.y() - r.top()) / g.scale());
        };
        const QPointF before = pictureAt(at);
        g.zoomBy(2.0, at);
        QCOMPARE(g.zoom(), 2.0);
        const QPointF after = pictureAt(at);
        QVERIFY(qAbs(after.x() - before.x()) < 1e-6 && qAbs(after.y() - before.y()) < 1e-6);
        // The factor is multiplicative, so a second doubling would reach 4, and the zoom is
        // clamped to maxZoom.
        g.zoomBy(2.0, at);
        QCOMPARE(g.zoom(), CropGeometry::maxZoom);
    }

    void nonsenseInputChangesNothing()
    {
        CropGeometry g;
        g.setImageSize(QSizeF(400, 300));
        g.setViewSide(300);
        const QRectF before = g.sourceRect();
        // Each of these calls gets non-finite or negative input, and none of them may move the
        // square.
        g.moveBy(qQNaN(), 1);
        g.zoomBy(qInf(), QPointF(1, 1));
        g.zoomBy(-2, QPointF(1, 1));
        g.zoomBy(2, QPointF(qQNaN(), 1));
        QCOMPARE(g.sourceRect(), before);
        // A geometry without an image size stays empty after a move and a zoom.
        CropGeometry empty;
        empty.moveBy(10, 10);
        empty.zoomBy(2, QPointF());
        QVERIFY(empty.sourceRect().isNull());
    }

    // The cropper renders exactly the square's part of the picture, as PNG.
    void cropsTheSquareToPng()
    {
        // Left half red, right half blue.
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 200; ++y)
            for (int x = 200; x < 400; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 255));
        // The picture is 400x200 in a 200 view, so the scale is 1 and the square shows 200x200
        // picture pixels.
        Cropper cropper;
        cropper.setImage(picture);
        cropper.setSize(QSizeF(200, 200));
        QVERIFY(cropper.crop().isEmpty() == false);
        // A large rightward move is clamped at the picture's left edge, so the square covers x
        // from 0 to 200, which is all red. Pixel (190, 10) checks the far side of the square.
        cropper.moveBy(10000, 0); // the left end: all red
        QImage out = QImage::fromData(cropper.crop(), "PNG");
        QCOMPARE(out.size(), QSize(200, 200));
        QCOMPARE(QColor(out.pixel(100, 100)), QColor(Qt::red));
        QCOMPARE(QColor(out.pixel(190, 10)), QColor(Qt::red));
        // The opposite move clamps at the right edge, so the square covers x from 200 to 400,
        // which is all blue.
        cropper.moveBy(-10000, 0); // the right end: all blue
        out = QImage::fromData(cropper.crop(), "PNG");
        QCOMPARE(QColor(out.pixel(10, 190)), QColor(Qt::blue));
        // Zoomed in, the upload stays a square no larger than the avatar size.
        Cropper big;
        big.setImage(QImage(2000, 1500, QImage::Format_RGB32));
        big.setSize(QSizeF(414, 414));
        // At zoom 2.5 on a 2000x1500 picture, the source square is 1500 / 2.5 = 600 picture
        // pixels, and the output is still expected at exactly avatarSide.
        big.zoomBy(2.5, 0, 0);
        QCOMPARE(big.zoom(), 2.5);
        const QImage bigOut = QImage::fromData(big.crop(), "PNG");
        QCOMPARE(bigOut.size(), QSize(AvatarPicture::avatarSide, AvatarPicture::avatarSide));
    }

    void noPictureNoCrop()
    {
        Cropper cropper;
        cropper.setSize(QSizeF(200, 200));
        // A size alone is not enough: without an image, crop() yields no bytes.
        QVERIFY(cropper.crop().isEmpty());
    }
};

QTEST_MAIN(TestAvatarCrop)
#include "tst_avatarcrop.moc"
