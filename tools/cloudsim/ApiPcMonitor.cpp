#include "ApiPcMonitor.h"

#include "CloudService.h"
#include "Crypto.h"
#include "Params.h"
#include "Products.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

namespace cloudsim {

namespace {

// A name the device list can show on one line: no control characters.
bool printable(const QString &name)
{
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format || ch == QChar::LineSeparator
            || ch == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

QList<Endpoint> ApiPcMonitor::endpoints()
{
    return {api("device/device_pc_health_bind", true, true, &ApiPcMonitor::bind)};
}

Answer ApiPcMonitor::bind(Call &c)
{
    Params p(c.body);
    QString name, productName;
    if (!p.text("deviceName", &name) || !p.text("productName", &productName))
        return badParam(c, p.badKey);
    if (productType(productName) != QLatin1String("PC_MONITOR"))
        return badParam(c, QStringLiteral("productName"));
    // Refusals the user can mend by choosing another name answer 203 with the reason.
    name = name.trimmed();
    if (name.isEmpty() || name.size() > 32 || !printable(name))
        return fail(c, "deviceNameBad", 203);
    if (m_db.row(QStringLiteral("SELECT id FROM devices WHERE owner_uid = ? AND device_name = ?"), {c.uid, name}))
        return fail(c, "deviceNameTaken", 203);
    if (m_db.failed())
        return dbError(c);

    // The PC client's identity: a fresh chip id of its own, as if read from the computer.
    QString chip;
    for (int attempt = 0; attempt < 8 && chip.isEmpty(); ++attempt) {
        const QString candidate = QStringLiteral("PC") + crypto::randomHex(5).toUpper();
        if (!m_db.row(QStringLiteral("SELECT id FROM devices WHERE product_name = ? AND chip_id = ?"),
                      {productName, candidate}))
            chip = candidate;
    }
    if (chip.isEmpty() || m_db.failed())
        return dbError(c);
    const Product *product = findProduct(productName);
    const QString icon = product ? QString::fromLatin1(product->icon) : QStringLiteral("logo");
    const QString fw = QStringLiteral("1.0.0");
    qint64 id = 0;
    m_db.exec(QStringLiteral("INSERT INTO devices (product_name, chip_id, token, owner_uid, device_name, my_icon, "
                             "room_id, fw_version, registered, bound) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
              {productName, chip, crypto::randomHex(8), c.uid, name, icon, fw, nowMs(), nowMs()}, &id);
    if (m_db.failed())
        return dbError(c);
    // The broker learns the new device's account and topics before its client connects.
    writeBrokerFiles(true);
    if (!spawnClient(productName, chip, fw))
        qWarning().noquote() << "pc monitor" << chip << "bound, but no simulated PC client was started";
    return ok(c, QJsonObject{{"id", id}}, "bound");
}

bool ApiPcMonitor::spawnClient(const QString &productName, const QString &chipId, const QString &fw)
{
    if (m_config.spawnDir.isEmpty() || !QDir().mkpath(m_config.spawnDir))
        return false;
    // Written beside and renamed into the folder, so the simulator never reads half a file.
    QSaveFile f(QDir(m_config.spawnDir).filePath(chipId + QStringLiteral(".json")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject device{{"kind", "pcmonitor"}, {"productName", productName}, {"chipId", chipId}, {"fw", fw}};
    f.write(QJsonDocument(device).toJson(QJsonDocument::Compact));
    return f.commit();
}

} // namespace cloudsim
