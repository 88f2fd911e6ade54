#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A product of the catalogue. "id", "cateId", "brandId" (integers) and "desc" (text) may come
// along; they are checked for their type but not kept.
class ProductModel
{
    Q_GADGET
    QML_VALUE_TYPE(productModel)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString productName MEMBER productName)
    Q_PROPERTY(QString docUrl MEMBER docUrl)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString bindDesc MEMBER bindDesc)
    Q_PROPERTY(QString bindImg MEMBER bindImg)
public:
    QString name;
    QString productName = QStringLiteral("vandu");
    QString docUrl;
    QString type;
    QString icon;
    QString bindDesc;
    QString bindImg;

    static Result<ProductModel> fromJson(const QJsonObject &map);
    // Every text "", icon "logo".
    static ProductModel zero();
    QJsonObject toJson() const;

    bool operator==(const ProductModel &) const = default;
};

// A category of the catalogue with its products in the cloud's order.
class ProductCategoryModel
{
    Q_GADGET
    QML_VALUE_TYPE(productCategoryModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QList<ProductModel> productList MEMBER productList)
public:
    qint64 id = 0;
    QString name;
    QList<ProductModel> productList;

    static Result<ProductCategoryModel> fromJson(const QJsonObject &map);
    static Result<QList<ProductCategoryModel>> listFromJson(const QJsonValue &list);
    // {"id", "name", "productList"}.
    QJsonObject toJson() const;

    bool operator==(const ProductCategoryModel &) const = default;
};
