#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The cloud's SQLite store. Every statement is prepared and takes its values as bound parameters.
namespace cloudsim {

class Db
{
public:
    Db() = default;
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    bool open(const QString &file, QString *error);
    bool migrate(QString *error);

    QList<QVariantMap> rows(const QString &sql, const QVariantList &args = {});
    std::optional<QVariantMap> row(const QString &sql, const QVariantList &args = {});
    QVariant value(const QString &sql, const QVariantList &args = {});
    // Rows changed, or -1 on failure (the reason is in lastError()).
    qint64 exec(const QString &sql, const QVariantList &args = {}, qint64 *insertId = nullptr);

    bool begin();
    bool commit();
    void rollback();

    QString lastError() const { return m_lastError; }
    bool failed() const { return !m_lastError.isEmpty(); }
    void clearError() { m_lastError.clear(); }

private:
    QString m_connection;
    QString m_lastError;
};

} // namespace cloudsim
