/*
 * Static helpers for QML and controllers, mostly passing work to ToastLayer, the clipboard, the
 * desktop URL handler or QCryptographicHash; the link opener is a replaceable function held in a
 * function-local static.
 */
#include "controls/Utils.h"

#include "controls/ToastLayer.h"
#include "core/LocaleState.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

namespace {
Utils::UrlOpener &urlOpener()
{
    static Utils::UrlOpener opener;
    return opener;
}

// The leading digits of a version part; a part without any counts as 0.
qint64 versionNumber(const QString &part)
{
    qint64 n = 0;
    int digits = 0;
    for (const QChar c : part.trimmed()) {
        // At most 18 digits are read, so n stays within qint64; a non-ASCII digit also stops the
        // scan. "12rc" gives 12, "rc1" gives 0.
        if (!c.isDigit() || c.unicode() > 0x7f || digits >= 18)
            break;
        n = n * 10 + (c.unicode() - '0');
        ++digits;
    }
    return n;
}
} // namespace

Utils *Utils::create(QQmlEngine *, QJSEngine *)
{
    static Utils *utils = new Utils;
    QJSEngine::setObjectOwnership(utils, QJSEngine::CppOwnership);
    return utils;
}

void Utils::toast(const QString &text, int durationMs)
{
    ToastLayer::instance()->showToast(text, durationMs);
}

void Utils::showLoading()
{
    ToastLayer::instance()->showLoading();
}

void Utils::closeAllLoading()
{
    ToastLayer::instance()->closeAllLoading();
}

void Utils::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void Utils::launchWebView(const QString &url, bool inAppWebView)
{
    Q_UNUSED(inAppWebView)
    const QUrl link(url, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    // http and https need a host, mailto a non-empty path; other schemes, "mailto:" or a URL
    // StrictMode rejects are not opened, and like a failed open they show the toast.
    const bool openable = link.isValid()
        && ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                ? !link.host().isEmpty()
                : scheme == QLatin1String("mailto") && !link.path().isEmpty());
    bool opened = false;
    if (openable)
        opened = urlOpener() ? urlOpener()(link) : QDesktopServices::openUrl(link);
    if (!opened)
        toast(QStringLiteral("Could not launch ") + url);
}

void Utils::copyPassword(const QString &text)
{
    // The clipboard is set only under a QGuiApplication; the toast shows either way.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
    toast(LocaleState::tr(QStringLiteral("复制成功")));
}

QString Utils::stringToMd5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool Utils::compareVersion(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // Only a's parts are walked: "1.10.0" vs "1.9.9" stops at 10 > 9 with true, while "1.0" vs
    // "1.0.5" runs out equal and gives false.
    for (qsizetype i = 0; i < pa.size(); ++i) {
        const qint64 x = versionNumber(pa.at(i));
        const qint64 y = i < pb.size() ? versionNumber(pb.at(i)) : 0;
        if (x > y)
            return true;
        if (x < y)
            return false;
    }
    return false;
}
