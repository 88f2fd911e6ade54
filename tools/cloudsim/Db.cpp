/*
 * Keeps one named Qt SQLite connection per Db object. open creates the connection, switches on
 * foreign keys and WAL, then runs migrate. Every query method looks the connection up by name and
 * goes through prepareAndRun, which binds arguments by position. A failure leaves its text in
 * m_lastError until clearError is called, so a caller can run several statements and check
 * failed() once. rows, row, value and exec differ only in how they shape the result.
 */
#include "Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace cloudsim {

// The inner scope destroys the QSqlDatabase handle before removeDatabase; Qt warns when a
// connection is removed while a handle to it is still alive.
Db::~Db()
{
    if (!m_connection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Db::open(const QString &file, QString *error)
{
    // A fresh UUID per object means several Db objects in one process never share or replace each
    // other's connection.
    m_connection = QStringLiteral("cloudsim-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    return migrate(error);
}

bool Db::migrate(QString *error)
{
    // Every statement is CREATE TABLE IF NOT EXISTS, so migrate can run on each open against an
    // existing file; a changed column list here does not reach a table that already exists.
    static const char *const schema[] = {
        "CREATE TABLE IF NOT EXISTS users ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE, password TEXT NOT NULL,"
        " nickname TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', avatar TEXT NOT NULL DEFAULT '',"
        " tel_code TEXT NOT NULL DEFAULT '+86', created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_hash TEXT PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
        " created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sms ("
        " phone TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL, sent INTEGER NOT NULL,"
        " expires INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (phone, purpose))",
        "CREATE TABLE IF NOT EXISTS homes ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
        " name TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS rooms ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, home_id INTEGER NOT NULL REFERENCES homes(id) ON DELETE CASCADE,"
        " uid INTEGER NOT NULL, name TEXT NOT NULL, sort INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS devices ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, product_name TEXT NOT NULL, chip_id TEXT NOT NULL,"
        " token TEXT NOT NULL UNIQUE, owner_uid INTEGER REFERENCES users(id) ON DELETE SET NULL,"
        " device_name TEXT NOT NULL DEFAULT '', my_icon TEXT NOT NULL DEFAULT 'logo',"
        " room_id INTEGER NOT NULL DEFAULT 0, fw_version TEXT NOT NULL DEFAULT '',"
        " registered INTEGER NOT NULL, bound INTEGER NOT NULL DEFAULT 0, claim_uid INTEGER,"
        " UNIQUE (product_name, chip_id))",
        "CREATE TABLE IF NOT EXISTS shares ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
        " from_uid INTEGER NOT NULL, to_uid INTEGER NOT NULL, agree INTEGER NOT NULL DEFAULT 0,"
        " device_name TEXT NOT NULL DEFAULT '', my_icon TEXT NOT NULL DEFAULT 'logo',"
        " room_id INTEGER NOT NULL DEFAULT 0, share_time INTEGER NOT NULL, UNIQUE (device_id, to_uid))",
        // Timed jobs of the job service: the runner publishes "payload" on "topic" when "cron" is due.
        "CREATE TABLE IF NOT EXISTS jobs ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, device_id INTEGER NOT NULL,"
        " cron TEXT NOT NULL, topic TEXT NOT NULL, payload TEXT NOT NULL, qos INTEGER NOT NULL DEFAULT 0,"
        " status INTEGER NOT NULL DEFAULT 0, next_run INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,"
        " extra TEXT NOT NULL DEFAULT '{}')",
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    };
    // Stops at the first failing statement; tables created before it remain.
    for (const char *stmt : schema) {
        if (exec(QString::fromUtf8(stmt)) < 0) {
            *error = m_lastError;
            return false;
        }
    }
    return true;
}

namespace {
// Values bind to the "?" placeholders in order, argument i to placeholder i. On any failure the
// reason is written to *error and false is returned.
bool prepareAndRun(QSqlQuery &q, const QString &sql, const QVariantList &args, QString *error)
{
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        // An empty text is a value, not NULL (Qt binds a null QString as NULL).
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else
            q.bindValue(i, v);
    }
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

QList<QVariantMap> Db::rows(const QString &sql, const QVariantList &args)
{
    QList<QVariantMap> out;
    // A failed query returns an empty list, just as no rows would; callers tell the two apart with
    // failed().
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!prepareAndRun(q, sql, args, &m_lastError))
        return out;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap m;
        // Columns are keyed by name, so two result columns with the same name keep only the value
        // of the later one.
        for (int i = 0; i < rec.count(); ++i)
            m.insert(rec.fieldName(i), rec.value(i));
        out << m;
    }
    return out;
}

// All rows are read and the first is kept; nullopt means either no row or a failure.
std::optional<QVariantMap> Db::row(const QString &sql, const QVariantList &args)
{
    const QList<QVariantMap> r = rows(sql, args);
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

QVariant Db::value(const QString &sql, const QVariantList &args)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // An invalid QVariant stands for both failure and "no row"; roomBelongs relies on isValid()
    // for its yes or no.
    if (!prepareAndRun(q, sql, args, &m_lastError) || !q.next())
        return {};
    return q.value(0);
}

qint64 Db::exec(const QString &sql, const QVariantList &args, qint64 *insertId)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!prepareAndRun(q, sql, args, &m_lastError))
        return -1;
    // The id of the row just inserted, read only when the caller asks for it.
    if (insertId)
        *insertId = q.lastInsertId().toLongLong();
    return q.numRowsAffected();
}

// begin, commit and rollback act on the same named connection, so statements this Db runs between
// begin and commit belong to the transaction.
bool Db::begin()
{
    return QSqlDatabase::database(m_connection).transaction();
}

bool Db::commit()
{
    return QSqlDatabase::database(m_connection).commit();
}

void Db::rollback()
{
    QSqlDatabase::database(m_connection).rollback();
}

} // namespace cloudsim
