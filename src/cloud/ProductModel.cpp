/*
 * Decodes catalogue categories and their products from cloud JSON and writes them back. Members go
 * through JsonFields and a category's products through decodeList, so the first wrong-typed member
 * anywhere fails the whole category, with its path named in the message.
 */
#include "cloud/ProductModel.h"

#include "cloud/JsonFields.h"

Result<ProductModel> ProductModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "ProductModel");
    ProductModel p;
    p.name = f.text("name");
    // Same default as the field, used when the member is absent or null.
    p.productName = f.text("productName", QStringLiteral("vandu"));
    p.docUrl = f.text("docUrl");
    p.type = f.text("type");
    p.icon = f.text("icon");
    p.bindDesc = f.text("bindDesc");
    p.bindImg = f.text("bindImg");
    // Only type-checked: a wrong type here still fails the product, although the value is dropped.
    f.expectInteger("id");
    f.expectInteger("cateId");
    f.expectInteger("brandId");
    f.expectText("desc");
    // Checked once after all members, since JsonFields answers defaults and keeps only the first
    // error.
    if (!f.ok())
        return Result<ProductModel>::failure(f.error());
    return p;
}

ProductModel ProductModel::zero()
{
    ProductModel p;
    // Unlike a default-built model, productName is empty here and icon is set.
    p.productName = QString();
    p.icon = QStringLiteral("logo");
    return p;
}

QJsonObject ProductModel::toJson() const
{
    return QJsonObject{
        {"name", name}, {"productName", productName}, {"docUrl", docUrl},   {"type", type},
        {"icon", icon}, {"bindDesc", bindDesc},       {"bindImg", bindImg},
    };
}

Result<ProductCategoryModel> ProductCategoryModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "ProductCategoryModel");
    ProductCategoryModel c;
    c.id = f.integer("id");
    c.name = f.text("name");
    if (!f.ok())
        return Result<ProductCategoryModel>::failure(f.error());
    // Read straight from map rather than through f. An absent or null list gives no products, and
    // a bad third product fails with "ProductCategoryModel.productList[2]: " followed by its
    // error.
    Result<QList<ProductModel>> products = decodeList<ProductModel>(map.value(QLatin1String("productList")),
                                                                    QStringLiteral("ProductCategoryModel.productList"));
    if (!products)
        return Result<ProductCategoryModel>::failure(products.error());
    c.productList = std::move(products).value();
    return c;
}

Result<QList<ProductCategoryModel>> ProductCategoryModel::listFromJson(const QJsonValue &list)
{
    return decodeList<ProductCategoryModel>(list, QStringLiteral("categories"));
}

QJsonObject ProductCategoryModel::toJson() const
{
    QJsonArray products;
    for (const ProductModel &p : productList)
        products.append(p.toJson());
    return QJsonObject{{"id", id}, {"name", name}, {"productList", products}};
}
