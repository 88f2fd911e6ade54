#include "Utils.h"

#include "ToastLayer.h"

#include <QJSEngine>
#include <QQmlEngine>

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
