/*
 * Resolves picture names to QML image sources and serves network pictures through the "vandu"
 * async image provider. VanduImageProvider parses a request id and builds a VanduImageResponse.
 * The response looks in a shared memory map, then in a cache-folder file named by the address's
 * MD5, and otherwise hands the address to the Fetcher on the application thread, whose answer
 * returns to finishWith. Fetched bytes are decoded (optionally cropped round), kept raw in memory
 * and on disk, then scaled and delivered. g_lock guards the map and the folder setting shared by
 * response threads and the setters.
 */
#include "controls/ImageUtils.h"

#include "core/Config.h"
#include "core/ThemeState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

// Each fetch is aborted after 15 seconds, which ends it as a failure.
constexpr int kFetchLimitMs = 15000;
// When the memory map reaches this many addresses, the next fetched picture empties the whole map
// before going in.
constexpr int kMemoryEntries = 256;

QMutex g_lock;
QHash<QString, QByteArray> g_memory; // address → fetched bytes
QString g_cacheDir;
// Set once a folder is chosen, by setCacheDir or by the first provider request; an empty
// g_cacheDir with this set means memory only.
bool g_cacheDirSet = false;

// Each address maps to one file of 32 lowercase hex digits plus ".img", shared by round and plain
// requests for that address.
QString cacheFileOf(const QString &dir, const QString &url)
{
    return QDir(dir).filePath(
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".img"));
}

// Fetches on the UI thread (the network access lives there) and answers on the response.
class Fetcher : public QObject
{
public:
    // Made lazily, moved to the application's thread and parented to the application so it is
    // deleted with it; the QPointer then reads null.
    static Fetcher *instance()
    {
        static QPointer<Fetcher> f;
        if (!f) {
            f = new Fetcher;
            f->moveToThread(QCoreApplication::instance()->thread());
            f->setParent(QCoreApplication::instance());
        }
        return f;
    }

    void fetch(const QString &url, std::function<void(const QByteArray &)> done)
    {
        if (!m_nam)
            m_nam = new QNetworkAccessManager(this);
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_nam->get(request);
        // A child of the reply, so the timer goes away with the reply.
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline->start(kFetchLimitMs);
        // A picture larger than the limit is refused rather than held in memory.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
            // total is -1 when the server sends no length, so only received stops such a download;
            // the abort then ends in the finished handler as an error.
            if (received > ImageUtils::maxBytes || total > ImageUtils::maxBytes)
                reply->abort();
        });
        // An error, an abort or a status outside 200–299 answers with empty bytes, which
        // finishWith turns into a failure.
        connect(reply, &QNetworkReply::finished, this, [reply, done] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
                done({});
                return;
            }
            done(reply->readAll());
        });
    }

private:
    Fetcher() = default;
    QNetworkAccessManager *m_nam = nullptr;
};

class VanduImageResponse : public QQuickImageResponse
{
public:
    VanduImageResponse(const QString &url, bool round, const QSize &requestedSize)
        : m_url(url)
        , m_round(round)
        , m_size(requestedSize)
    {}

    // Memory first, then the disk file, then the network. Shared state is copied under the lock
    // and the file read outside it; files over maxBytes are skipped, and cached bytes that do not
    // decode fall through to a fetch.
    void start()
    {
        QByteArray bytes;
        QString dir;
        {
            QMutexLocker lock(&g_lock);
            bytes = g_memory.value(m_url);
            dir = g_cacheDir;
        }
        if (bytes.isEmpty() && !dir.isEmpty()) {
            QFile file(cacheFileOf(dir, m_url));
            if (file.open(QIODevice::ReadOnly) && file.size() <= ImageUtils::maxBytes)
                bytes = file.readAll();
        }
        if (!bytes.isEmpty() && finishWith(bytes, false))
            return;
        // The fetch is queued to the Fetcher's thread; the QPointer drops the answer if this
        // response was deleted first.
        QPointer<VanduImageResponse> self(this);
        const QString url = m_url;
        QMetaObject::invokeMethod(
            Fetcher::instance(),
            [self, url] {
                Fetcher::instance()->fetch(url, [self](const QByteArray &fetched) {
                    if (self)
                        self->finishWith(fetched, true);
                });
            },
            Qt::QueuedConnection);
    }

    // finished() is queued, so it arrives after requestImageResponse has returned the response.
    void failLater(const QString &error)
    {
        m_error = error;
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

private:
    // Returns false only for undecodable cached bytes, telling start to fetch; a fetched failure
    // or any success emits finished() and returns true.
    bool finishWith(const QByteArray &bytes, bool fetched)
    {
        QImage image = ImageUtils::decode(bytes, m_round);
        if (image.isNull()) {
            if (!fetched)
                return false; // a damaged cache entry: fetch it again
            m_error = QStringLiteral("Cannot load ") + m_url;
            Q_EMIT finished();
            return true;
        }
        if (fetched) {
            QString dir;
            {
                // Bytes are stored undecoded and unrounded, so plain and round requests for the
                // address both reuse them.
                QMutexLocker lock(&g_lock);
                if (g_memory.size() >= kMemoryEntries)
                    g_memory.clear();
                g_memory.insert(m_url, bytes);
                dir = g_cacheDir;
            }
            if (!dir.isEmpty() && QDir().mkpath(dir)) {
                // QSaveFile writes a temporary file and renames it on commit, so a reader never
                // sees half a picture.
                QSaveFile file(cacheFileOf(dir, m_url));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(bytes);
                    file.commit();
                }
            }
        }
        // Scaled to cover the requested size keeping the ratio: a 200×100 picture asked at 50×50
        // becomes 100×50.
        if (m_size.isValid() && !m_size.isEmpty())
            image = image.scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_image = image;
        Q_EMIT finished();
        return true;
    }

    const QString m_url;
    const bool m_round;
    const QSize m_size;
    QImage m_image;
    QString m_error;
};

} // namespace

ImageUtils *ImageUtils::instance()
{
    static ImageUtils *utils = new ImageUtils;
    return utils;
}

// C++ ownership keeps the QML engine from deleting the shared instance.
ImageUtils *ImageUtils::create(QQmlEngine *engine, QJSEngine *)
{
    installProvider(engine);
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void ImageUtils::installProvider(QQmlEngine *engine)
{
    // An engine that already has a "vandu" provider keeps it, so repeated calls add nothing.
    if (engine && !engine->imageProvider(QStringLiteral("vandu")))
        engine->addImageProvider(QStringLiteral("vandu"), new VanduImageProvider);
}

QString ImageUtils::getAssetImage(const QString &name)
{
    // "logo" gives "qrc:/Vandu/assets/images/logo.png"; any name starting with "http" goes to the
    // provider.
    if (name.startsWith(QLatin1String("http")))
        return networkSource(name);
    return QStringLiteral("qrc:/Vandu/assets/images/") + name + QStringLiteral(".png");
}

QString ImageUtils::netIconUrl(const QString &name)
{
    return Config::fileServer() + QStringLiteral("/app/vandu/icon/") + name + QStringLiteral(".png");
}

QString ImageUtils::builtInIcon(const QString &name, bool dark)
{
    // Names are plain words; anything else (a path, a dot) is never looked up among the resources.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    // For "outlet" with dark set, the _dark SVG is chosen when it exists, else the light one;
    // "qrc" in front turns the ":/…" path into a qrc: URL.
    if (!plain.match(name).hasMatch())
        return {};
    const QString path = QStringLiteral(":/Vandu/assets/images/icons/") + name;
    const QString light = path + QStringLiteral(".svg");
    if (!QFile::exists(light))
        return {};
    const QString darkPath = path + QStringLiteral("_dark.svg");
    return QStringLiteral("qrc") + (dark && QFile::exists(darkPath) ? darkPath : light);
}

QString ImageUtils::iconSource(const QString &name)
{
    if (name.startsWith(QLatin1String("net.")))
        return networkSource(netIconUrl(name));
    // The device icons that products name are drawn in the application, for the theme shown.
    const QString builtIn = builtInIcon(name, ThemeState::instance()->isDark());
    if (!builtIn.isEmpty())
        return builtIn;
    return getAssetImage(name);
}

QString ImageUtils::networkSource(const QString &url, bool round)
{
    return QStringLiteral("image://vandu/") + (round ? QStringLiteral("round/") : QStringLiteral("net/"))
        + QString::fromLatin1(QUrl::toPercentEncoding(url));
}

QString ImageUtils::roundSource(const QString &source)
{
    const QString prefix = QStringLiteral("image://vandu/net/");
    if (source.startsWith(prefix))
        return QStringLiteral("image://vandu/round/") + source.mid(prefix.size());
    return source;
}

QImage ImageUtils::decode(const QByteArray &bytes, bool round)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    QImage image = QImage::fromData(bytes);
    if (image.isNull() || !round)
        return image;
    // The centre square is cut out: 300×200 gives side 200 taken from x 50, y 0, then painted
    // through an antialiased circle clip onto transparency.
    const int side = qMin(image.width(), image.height());
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    p.setClipPath(circle);
    p.drawImage(0, 0, square);
    return out;
}

void ImageUtils::setCacheDir(const QString &dir)
{
    QMutexLocker lock(&g_lock);
    // Marks the folder as chosen, so the first provider request keeps it instead of picking the
    // default.
    g_cacheDir = dir;
    g_cacheDirSet = true;
}

QString ImageUtils::cacheDir()
{
    QMutexLocker lock(&g_lock);
    return g_cacheDir;
}

void ImageUtils::clearMemoryCache()
{
    QMutexLocker lock(&g_lock);
    g_memory.clear();
}

QQuickImageResponse *VanduImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    {
        QMutexLocker lock(&g_lock);
        if (!g_cacheDirSet) {
            // The default is "images" under the platform cache location; no location means memory
            // only.
            const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            g_cacheDir = base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("images"));
            g_cacheDirSet = true;
        }
    }
    // The kind is whatever precedes the first slash, and anything but "round" is plain; a missing
    // or leading slash makes allowed false.
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString kind = id.left(slash);
    const QString url = QUrl::fromPercentEncoding(id.mid(slash + 1).toLatin1());
    auto *response = new VanduImageResponse(url, kind == QLatin1String("round"), requestedSize);
    const bool allowed =
        slash > 0 && (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")));
    if (!allowed) {
        // Only web addresses are fetched; anything else fails as a picture that does not load.
        response->failLater(QStringLiteral("Not a web address: ") + url);
        return response;
    }
    response->start();
    return response;
}
