// The settings store: memory first, background saves that survive a restart, damaged files set
// aside, and secret members that never reach the file in the clear.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare the same in the checks below.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed copy is recorded as a test failure, but QVERIFY then returns only from this helper, so
// the calling test carries on.
void copyFixture(const QString &fixture, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so any earlier copy at the target is
    // removed first.
    QFile::remove(to);
    QVERIFY(QFile::copy(TestSupport::fixture(fixture), to));
    // Gives the copy owner-only read and write, whatever permissions the fixture itself carries.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The secrets test expects token and both auth members never to appear in the saved file as they
// are, while id and nickname stay readable there.
const QVariantMap kSession{
    {"id", 7},
    {"nickname", "Neo"},
    {"token", "tok-1f3e5d7c9b"},
    {"auth", QVariantMap{{"user", "brokeruser-6a2"}, {"pass", "brokerpass-8d4"}}},
};
// The ssid is searched for in the file as proof that the search works; the password must never be
// found.
const QVariantMap kWifi{{"ssid", "HomeNet-5G"}, {"password", "wifipass-0c7"}};

} // namespace

// Re-opening a path after a flush stands in for a restart: the tests keep using the pointer they
// already hold and expect it to show what was loaded from disk.
class TestCacheUtils : public QObject
{
    Q_OBJECT

private:
    // Holds the shared settings file for the whole run; QTemporaryDir removes the directory when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString storePath() const { return QDir(m_dir.path()).filePath(QStringLiteral("settings.json")); }
    // Empties the store and flushes, so the emptied state is on disk before the test writes
    // anything, whatever an earlier test left there.
    CacheUtils *fresh()
    {
        CacheUtils *store = CacheUtils::open(storePath());
        store->clear();
        store->flush();
        return store;
    }

private Q_SLOTS:
    // If the temporary directory could not be made, a failing initTestCase stops every test, since
    // all of them depend on storePath().
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Rows cover scalars, a list, nested maps and two records with secret members;
    // valuesSurviveRestart reuses these same rows.
    void writeThenReadAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << "app_locale" << QVariant(QStringLiteral("zh"));
        QTest::newRow("integer") << "ThemeColorsIndex" << QVariant(3);
        QTest::newRow("real") << "ratio" << QVariant(2.5);
        QTest::newRow("boolean") << "flag" << QVariant(true);
        QTest::newRow("list") << "pcswLogList__12" << QVariant(QVariantList{1, "two", QVariantMap{{"t", 3}}});
        QTest::newRow("nested map")
            << "deviceList"
            << QVariant(QVariantMap{{"list", QVariantList{QVariantMap{{"id", 12}, {"productName", "pcHealth1"}}}}});
        QTest::newRow("session with secrets") << "user_info" << QVariant(kSession);
        QTest::newRow("wifi with password") << "WiFIAccount" << QVariant(kWifi);
    }
    void writeThenReadAtOnce()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        CacheUtils *store = fresh();
        // Writing "older" first shows that the second write replaces an existing key in memory
        // rather than being ignored.
        store->write(key, QStringLiteral("older"));
        store->write(key, value);
        // No flush: the disk write may still be running.
        QCOMPARE(store->read(key), QJsonValue::fromVariant(value).toVariant());
        // The expected value is round-tripped through QJsonValue, so types that JSON does not keep
        // apart compare in the form JSON gives back.
        QVERIFY(store->contains(key));
        // Lets any pending save of this row finish before the next row's fresh() clears the store.
        store->flush();
    }

    void valuesSurviveRestart_data() { writeThenReadAtOnce_data(); }
    void valuesSurviveRestart()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        CacheUtils *store = fresh();
        store->write(key, value);
        // A second, unrelated key shows the reload keeps more than the last key written.
        store->write(QStringLiteral("app_theme"), QStringLiteral("dark"));
        store->flush();
        // Same object after a re-open, so controllers' handles stay valid.
        QCOMPARE(CacheUtils::open(storePath()), store);
        QCOMPARE(store->read(key), QJsonValue::fromVariant(value).toVariant());
        QCOMPARE(store->read(QStringLiteral("app_theme")).toString(), QStringLiteral("dark"));
        // A clean load sets nothing aside, so setAsideFile() stays empty.
        QVERIFY(store->setAsideFile().isEmpty());
    }

    // Two hundred writes to one key, then one flush: however the background saves overlap or
    // merge, the file must end with the last value, 199, and the save must report success.
    void burstOfWritesEndsWithTheLast()
    {
        CacheUtils *store = fresh();
        for (int i = 0; i < 200; ++i)
            store->write(QStringLiteral("counter"), i);
        store->flush();
        QVERIFY(store->lastSaveOk());
        // The re-open reloads from disk, so reading 199 afterwards checks the saved file and not
        // only memory.
        CacheUtils::open(storePath());
        QCOMPARE(store->read(QStringLiteral("counter")).toInt(), 199);
    }

    void absentKeyGivesNothing()
    {
        CacheUtils *store = fresh();
        QVERIFY(!store->read(QStringLiteral("messageList")).isValid());
        // Both read paths report absence: an invalid QVariant from read and an undefined
        // QJsonValue from readJson.
        QVERIFY(store->readJson(QStringLiteral("messageList")).isUndefined());
    }

    void clearErasesEveryKey()
    {
        CacheUtils *store = fresh();
        store->write(QStringLiteral("app_locale"), QStringLiteral("en"));
        store->write(QStringLiteral("app_theme"), QStringLiteral("dark"));
        store->write(QStringLiteral("user_info"), kSession);
        // The spy is made after the writes, so it counts only the clear: one signal for three
        // keys.
        QSignalSpy cleared(store, &CacheUtils::cleared);
        store->clear();
        QCOMPARE(cleared.count(), 1);
        // The same keys are checked twice, in memory before the flush and again after the reload
        // from disk.
        for (const char *key : {"app_locale", "app_theme", "user_info"})
            QVERIFY2(!store->read(QString::fromLatin1(key)).isValid(), key);
        store->flush();
        CacheUtils::open(storePath());
        for (const char *key : {"app_locale", "app_theme", "user_info"})
            QVERIFY2(!store->read(QString::fromLatin1(key)).isValid(), key);
    }

    // The end of an account's session: its keys go, the installation's own settings stay, also
    // on disk.
    void clearAccountDataKeepsTheInstallationSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        QTest::newRow("installation id") << "installation_id" << true;
        QTest::newRow("language") << "app_locale" << true;
        QTest::newRow("theme") << "app_theme" << true;
        QTest::newRow("colour scheme") << "ThemeColorsIndex" << true;
        QTest::newRow("session") << "user_info" << false;
        QTest::newRow("device list") << "deviceList" << false;
        QTest::newRow("wifi") << "WiFIAccount" << false;
        QTest::newRow("share list") << "shareList" << false;
        QTest::newRow("log") << "pcswLogList__12" << false;
        QTest::newRow("icons") << "deviceIconList_pcHealth1" << false;
    }
    void clearAccountDataKeepsTheInstallationSettings()
    {
        QFETCH(QString, key);
        QFETCH(bool, kept);
        CacheUtils *store = fresh();
        store->write(key, QStringLiteral("v"));
        QSignalSpy cleared(store, &CacheUtils::cleared);
        // Each row writes a single key, so the kept and the dropped keys are checked one at a
        // time; clearAccountData emits cleared once, like clear.
        store->clearAccountData();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(store->contains(key), kept);
        store->flush();
        CacheUtils::open(storePath());
        QCOMPARE(store->contains(key), kept);
    }

    void removeOneKey()
    {
        CacheUtils *store = fresh();
        store->write(QStringLiteral("WiFIAccount"), kWifi);
        store->write(QStringLiteral("shareList"), QVariantMap{{"list", QVariantList{}}});
        QSignalSpy changed(store, &CacheUtils::changed);
        store->remove(QStringLiteral("WiFIAccount"));
        // Removing a key that is not there emits nothing, so two remove calls give a count of 1.
        store->remove(QStringLiteral("not-there"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!store->read(QStringLiteral("WiFIAccount")).isValid());
        store->flush();
        CacheUtils::open(storePath());
        QVERIFY(!store->read(QStringLiteral("WiFIAccount")).isValid());
        // shareList, written beside it, must still load, showing remove dropped only its own key.
        QVERIFY(store->read(QStringLiteral("shareList")).isValid());
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QString>("fixture");
        // Rows: unparsable bytes, a document cut short, a JSON array instead of an object, and a
        // zero-length file.
        QTest::newRow("garbage bytes") << "store/damaged.json";
        QTest::newRow("truncated") << "store/truncated.json";
        QTest::newRow("not a map") << "store/array.json";
        QTest::newRow("empty file") << "store/empty.json";
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QString, fixture);
        // A directory of its own, so the set-aside copy does not land beside the shared file.
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
        copyFixture(fixture, path);
        const QByteArray original = fileBytes(path);

        CacheUtils *store = CacheUtils::open(path);
        // Starts empty: signed out, defaults.
        QVERIFY(!store->read(QStringLiteral("user_info")).isValid());
        QVERIFY(!store->read(QStringLiteral("app_locale")).isValid());
        // Loading moves the damaged file away: the original path is gone and setAsideFile() names
        // a file holding the same bytes.
        QVERIFY(!store->setAsideFile().isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(fileBytes(store->setAsideFile()), original);

        // The store works again from here on.
        store->write(QStringLiteral("app_locale"), QStringLiteral("en"));
        store->flush();
        CacheUtils::open(path);
        QCOMPARE(store->read(QStringLiteral("app_locale")).toString(), QStringLiteral("en"));
        // After a good load from the newly written file, setAsideFile() is empty again, so it
        // reports only the latest load.
        QVERIFY(store->setAsideFile().isEmpty());
        // Points the store back at the shared file, so later tests do not run on this directory,
        // which is removed when the test ends.
        CacheUtils::open(storePath());
    }

    void noSecretInPlainInTheFile()
    {
        CacheUtils *store = fresh();
        store->write(QStringLiteral("user_info"), kSession);
        store->write(QStringLiteral("WiFIAccount"), kWifi);
        store->flush();
        // Raw bytes after the flush, so the checks look at the file and not at the store's memory.
        const QByteArray bytes = fileBytes(storePath());
        // The search works: what is not secret is there.
        QVERIFY(bytes.contains("HomeNet-5G"));
        QVERIFY(bytes.contains("Neo"));
        for (const char *secret : {"tok-1f3e5d7c9b", "brokeruser-6a2", "brokerpass-8d4", "wifipass-0c7"}) {
            QVERIFY2(!bytes.contains(secret), secret);
            // Base64 of each secret is searched for too, so a secret that is only encoded, not
            // sealed, would also fail the test.
            QVERIFY2(!bytes.contains(QByteArray(secret).toBase64()), secret);
        }
        // Nor in the key file.
        const QByteArray key = fileBytes(SecretStore::keyFileFor(storePath()));
        // The key file holds exactly kKeySize bytes.
        QCOMPARE(key.size(), SecretStore::kKeySize);
        // Both files are the owner's only.
        for (const QString &f : {storePath(), SecretStore::keyFileFor(storePath())})
            QCOMPARE(QFileInfo(f).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // When the key has a file, keyHome() reports "file"; unwritablePlaceKeepsMemory expects
        // "memory" when no file can be made.
        QCOMPARE(store->keyHome(), QStringLiteral("file"));

        // Readers see the plain values, now and after a restart.
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap(),
                 QJsonValue::fromVariant(kSession).toVariant().toMap());
        // After the reload, the sealed members open again with the same key file and give back the
        // plain values.
        CacheUtils::open(storePath());
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap(),
                 QJsonValue::fromVariant(kSession).toVariant().toMap());
        // kWifi holds only strings, so it is compared without a JSON round trip.
        QCOMPARE(store->read(QStringLiteral("WiFIAccount")).toMap(), kWifi);
    }

    void plainEntryOfAnEarlierVersion_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariantMap>("expectedSession");
        QTest::addColumn<QStringList>("secrets");
        // Plain session and WiFi entries, as stored before sealing; every listed secret must be
        // gone from the file after the first flush.
        QTest::newRow("session and wifi")
            << "store/plain_v1.json"
            << QVariantMap{{"id", 7},
                           {"nickname", "Neo"},
                           {"telphone", "13800000000"},
                           {"token", "plain-token-4f9d2c1b7a"},
                           {"auth", QVariantMap{{"user", "plain-broker-user-93"}, {"pass", "plain-broker-pass-57"}}}}
            << QStringList{"plain-token-4f9d2c1b7a", "plain-broker-user-93", "plain-broker-pass-57",
                           "plain-wifi-pass-2024"};
        // A session record with authKey and authSecret members and auth given as text rather than
        // a map; these members must be sealed too.
        QTest::newRow("record form after a password change")
            << "store/after_password_change.json"
            << QVariantMap{{"id", 7},
                           {"token", "plain-token-new-8c1e"},
                           {"authKey", "plain-authkey-31"},
                           {"authSecret", "plain-authsecret-77"},
                           {"auth", "plain-odd-auth-text"}}
            << QStringList{"plain-token-new-8c1e", "plain-authkey-31", "plain-authsecret-77", "plain-odd-auth-text"};
    }
    void plainEntryOfAnEarlierVersion()
    {
        QFETCH(QString, fixture);
        QFETCH(QVariantMap, expectedSession);
        QFETCH(QStringList, secrets);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
        copyFixture(fixture, path);

        CacheUtils *store = CacheUtils::open(path);
        // A plain entry is accepted as it is: it reads back unchanged and the file is not set
        // aside as damaged.
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap(), expectedSession);
        QVERIFY(store->setAsideFile().isEmpty());

        // Sealed again without waiting for a caller's write.
        store->flush();
        QByteArray bytes = fileBytes(path);
        // The secrets are searched for as UTF-8, the encoding QJsonDocument writes.
        for (const QString &s : secrets)
            QVERIFY2(!bytes.contains(s.toUtf8()), qPrintable(s));

        // And at the next write too; the values still read back after a restart.
        store->write(QStringLiteral("app_theme"), QStringLiteral("light"));
        store->flush();
        bytes = fileBytes(path);
        for (const QString &s : secrets)
            QVERIFY2(!bytes.contains(s.toUtf8()), qPrintable(s));
        CacheUtils::open(path);
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap(), expectedSession);
        // The WiFi check runs only for the plain_v1 row; its password comes back plain even though
        // the file now holds it sealed.
        if (fixture.contains(QLatin1String("plain_v1")))
            QCOMPARE(store->read(QStringLiteral("WiFIAccount")).toMap(),
                     (QVariantMap{{"ssid", "HomeNet-5G"}, {"password", "plain-wifi-pass-2024"}}));
        // Back to the shared file for the tests that follow.
        CacheUtils::open(storePath());
    }

    void secretsThatDoNotOpenAreAbsent_data()
    {
        QTest::addColumn<QString>("damage");
        // The first three rows break the key file; the other three edit sealed text inside the
        // settings file.
        QTest::newRow("key file replaced") << "newkey";
        QTest::newRow("key file lost") << "nokey";
        QTest::newRow("key file cut short") << "shortkey";
        QTest::newRow("sealed text altered") << "alter";
        QTest::newRow("sealed text moved to another member") << "move";
        QTest::newRow("sealed text not base64") << "garble";
    }
    void secretsThatDoNotOpenAreAbsent()
    {
        QFETCH(QString, damage);
        CacheUtils *store = fresh();
        store->write(QStringLiteral("user_info"), kSession);
        store->write(QStringLiteral("WiFIAccount"), kWifi);
        store->flush();
        const QString keyFile = SecretStore::keyFileFor(storePath());

        // The saved file is parsed and edited as JSON, so only the chosen members change.
        QJsonObject file = QJsonDocument::fromJson(fileBytes(storePath())).object();
        QJsonObject session = file.value("user_info").toObject();
        QJsonObject wifi = file.value("WiFIAccount").toObject();
        if (damage == QLatin1String("newkey")) {
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A key of the right size but different bytes, so no member sealed with the old key
            // can open.
            f.write(QByteArray(SecretStore::kKeySize, '\x11'));
        } else if (damage == QLatin1String("nokey")) {
            QVERIFY(QFile::remove(keyFile));
        } else if (damage == QLatin1String("shortkey")) {
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Five bytes, fewer than kKeySize.
            f.write("short");
        } else {
            if (damage == QLatin1String("alter")) {
                // A character inside the nonce: every bit of it is used.
                QString t = session.value("token").toString();
                t[10] = t.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                session.insert("token", t);
                QString p = wifi.value("password").toString();
                p[10] = p.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                wifi.insert("password", p);
            } else if (damage == QLatin1String("move")) {
                // Each sealed text is moved under another member: the WiFi password gets the
                // session's token and the token gets the sealed auth pass; neither may open in its
                // new place.
                wifi.insert("password", session.value("token"));
                session.insert("token", session.value("auth").toObject().value("pass"));
            } else {
                // The token's body is not valid base64 and the password's body is only four
                // characters; both must be dropped when loaded.
                session.insert("token", QStringLiteral("$gcm1$***not base64***"));
                wifi.insert("password", QStringLiteral("$gcm1$QUJD"));
            }
            file.insert("user_info", session);
            file.insert("WiFIAccount", wifi);
            QFile f(storePath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Overwrites the saved file with the edited object and leaves the key file untouched.
            f.write(QJsonDocument(file).toJson());
        }

        CacheUtils::open(storePath());
        // A secret that fails to open does not make the file count as damaged: nothing is set
        // aside and the other members still load.
        QVERIFY(store->setAsideFile().isEmpty());
        const QVariantMap readSession = store->read(QStringLiteral("user_info")).toMap();
        const QVariantMap readWifi = store->read(QStringLiteral("WiFIAccount")).toMap();
        // The rest of the record stays; the secret that does not open is simply not there.
        QCOMPARE(readSession.value("nickname").toString(), QStringLiteral("Neo"));
        QCOMPARE(readWifi.value("ssid").toString(), QStringLiteral("HomeNet-5G"));
        QVERIFY(!readSession.contains("token"));
        QVERIFY(!readWifi.contains("password"));
        // When the key itself is broken, every sealed member fails, auth's user and pass included;
        // the text-edit rows touch only token and password, so auth is not checked for them.
        if (damage != QLatin1String("alter") && damage != QLatin1String("move") && damage != QLatin1String("garble")) {
            QVERIFY(!readSession.value("auth").toMap().contains("user"));
            QVERIFY(!readSession.value("auth").toMap().contains("pass"));
        }
        // A new session is sealed and kept as usual.
        store->write(QStringLiteral("user_info"), kSession);
        store->flush();
        CacheUtils::open(storePath());
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap().value("token").toString(),
                 QStringLiteral("tok-1f3e5d7c9b"));
    }

    void unwritablePlaceKeepsMemory()
    {
        // A data folder under a plain file cannot be made.
        QTemporaryDir dir;
        const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The path lies under the plain file, so no folder can be made for the settings file.
        const QString path = blocker + QStringLiteral("/data/settings.json");
        CacheUtils *store = CacheUtils::open(path);
        // With nowhere to keep a key file, keyHome() reports "memory"; writes and reads still work
        // from memory.
        QCOMPARE(store->keyHome(), QStringLiteral("memory"));
        store->write(QStringLiteral("user_info"), kSession);
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap().value("token").toString(),
                 QStringLiteral("tok-1f3e5d7c9b"));
        store->flush();
        // The flush returns, but lastSaveOk() reports that the save failed, while the value
        // written earlier was still readable from memory.
        QVERIFY(!store->lastSaveOk());
        // Back to the shared file, so later tests do not use the unwritable path.
        CacheUtils::open(storePath());
    }
};

// Builds a main that runs this class under a QCoreApplication without a GUI; the .moc include
// below supplies the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestCacheUtils)
#include "tst_cacheutils.moc"
