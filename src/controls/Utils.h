#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The shared utilities that screens and controllers call: toasts, the loading indicator, link
// opening, clipboard copy, MD5 and version comparison.
class Utils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Utils *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static void toast(const QString &text, int durationMs = 1000);
    Q_INVOKABLE static void showLoading();
    Q_INVOKABLE static void closeAllLoading();

    // Opens url in the browser (the in-app view comes with the screens that need it, until then
    // inAppWebView opens the browser as well). Only web and mail addresses are opened; anything
    // else, or a system that cannot open it, shows "Could not launch " + url.
    Q_INVOKABLE static void launchWebView(const QString &url, bool inAppWebView = false);
    // Puts text on the clipboard and shows "复制成功".
    Q_INVOKABLE static void copyPassword(const QString &text);
    // Lowercase hexadecimal MD5 of the UTF-8 bytes of text.
    Q_INVOKABLE static QString stringToMd5(const QString &text);
    // True when version a is newer than version b ("1.10.0" > "1.9.9"). Parts are compared as
    // numbers (their leading digits; none counts as 0); a part missing from b counts as 0.
    Q_INVOKABLE static bool compareVersion(const QString &a, const QString &b);

    // How links are opened (tests replace it so that nothing leaves the process); answers whether
    // the system opened the link. An empty function restores the desktop's handler.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

private:
    // A constructor of its own: an inherited one would be public whatever the section, and QML
    // would then build a second instance instead of calling create().
    explicit Utils(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
