#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The maker's pages that the power-switch card's settings and PC client screens open in the
// browser; their addresses are deployment settings (Config's "web" pages "productWiki" and
// "pcClientDownload").
class PcswSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static PcswSettings *instance();
    static PcswSettings *create(QQmlEngine *, QJSEngine *);

    // The product page of one product: the configured address, "#" and the product name.
    static QString productPageUrl(const QString &productName);
    static QString clientDownloadUrl();

    // The signed-in user is the configured developer account (its "Dev test" entry).
    Q_INVOKABLE static bool developerSignedIn();
    Q_INVOKABLE static void openProductPage(const QString &productName);
    Q_INVOKABLE static void openClientDownload();

private:
    PcswSettings() = default;
};
