/*
 * Implements the base controller's shared state. The tab index and the ready flag signal only when
 * they really change. Close is recorded and signalled on every call, and getTK hashes its three
 * inputs.
 */
#include "core/CommonController.h"

#include "core/CacheUtils.h"

#include <QCryptographicHash>

CommonController::CommonController(QObject *parent)
    : QObject(parent)
    , m_cache(CacheUtils::instance())
{}

CommonController::~CommonController() = default;

void CommonController::setTabIndex(int index)
{
    if (m_tabIndex == index)
        return;
    m_tabIndex = index;
    Q_EMIT tabIndexChanged();
}

void CommonController::onInit() {}

void CommonController::onReady()
{
    // Ready never resets, so readyChanged fires at most once; a second scheduled onReady does
    // nothing.
    if (m_ready)
        return;
    m_ready = true;
    Q_EMIT readyChanged();
}

void CommonController::onClose()
{
    m_closed = true;
    Q_EMIT closed();
}

QString CommonController::getTK(const QString &token, const QString &productName, const QString &code)
{
    const QByteArray joined = (token + productName + code).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex());
}
