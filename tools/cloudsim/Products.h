#pragma once

#include "Texts.h"

#include <QJsonArray>
#include <QString>

// The product catalogue of the family: one entry per product code.
namespace cloudsim {

struct Product
{
    int id;
    int cateId;
    const char *productName; // product code, first part of a device's topics
    const char *type;        // product kind, picks the device screen
    const char *icon;
    const char *nameZh;
    const char *nameEn;
    const char *bindDescZh;
    const char *bindDescEn;
};

const Product *findProduct(const QString &productName);
QString productType(const QString &productName);
// "product/product_tree_list": categories with their products, in the caller's language.
QJsonArray productTree(Lang lang, const QString &publicBase);

} // namespace cloudsim
