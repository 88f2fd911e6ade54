// Sealing of the store's secret members and where their key is kept.
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// A keychain that answers from memory, or not at all.
class FakeVault : public KeyVault
{
public:
    // Answers serves keys from entries and stores writes. Unavailable reports every read as
    // Unavailable and refuses every write. RefusesWrites still reads from entries but returns
    // false on every write.
    enum class Mode { Answers, Unavailable, RefusesWrites };
    explicit FakeVault(Mode mode = Mode::Answers)
        : mode(mode)
    {}
    // Counts every call, including failing ones, so tests can see whether the store asked the
    // keychain at all. The key argument is only filled when the answer is Found.
    Answer readKey(const QString &name, QByteArray &key) override
    {
        ++reads;
        if (mode == Mode::Unavailable)
            return Answer::Unavailable;
        if (!entries.contains(name))
            return Answer::NotFound;
        key = entries.value(name);
        return Answer::Found;
    }
    // Only Mode::Answers keeps the key. A refused write still bumps the counter, so writes counts
    // attempts, not stored keys.
    bool writeKey(const QString &name, const QByteArray &key) override
    {
        ++writes;
        if (mode != Mode::Answers)
            return false;
        entries.insert(name, key);
        return true;
    }
    Mode mode;
    // Keyed by the name the store asks for, such as SecretStore::keychainNameFor(path). Tests
    // insert into it directly to plant an existing key.
    QHash<QString, QByteArray> entries;
    int reads = 0;
    int writes = 0;
};

// A key of exactly kKeySize bytes, used wherever a valid key is needed. Wrong keys are built from
// another byte or a shorter array.
const QByteArray kKey(SecretStore::kKeySize, '\x42');

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is a JSON value of a different kind. The last is plain text that starts like a
    // sealed value, and it must still come back as that same text after sealing and opening.
    void sealOpensAgain_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << QJsonValue(QStringLiteral("a-session-token"));
        QTest::newRow("empty text") << QJsonValue(QString());
        QTest::newRow("non-ASCII text") << QJsonValue(QStringLiteral("密码-пароль-🔑"));
        QTest::newRow("integer") << QJsonValue(123456789);
        QTest::newRow("boolean") << QJsonValue(false);
        QTest::newRow("map") << QJsonValue(QJsonObject{{"user", "u"}, {"pass", "p"}});
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "x"});
        QTest::newRow("text that looks sealed") << QJsonValue(QStringLiteral("$gcm1$AAAA"));
    }
    void sealOpensAgain()
    {
        QFETCH(QJsonValue, value);
        // Sealing and opening name the same place. The "other place" row below shows that opening
        // under another place fails.
        const SecretStore s(kKey);
        const QString sealed = s.seal(value, QStringLiteral("user_info/token"));
        QVERIFY(SecretStore::isSealed(sealed));
        // Wrapping the value in std::optional makes QCOMPARE check both that opening succeeded and
        // that it returned an equal value.
        QCOMPARE(s.unseal(sealed, QStringLiteral("user_info/token")), std::optional<QJsonValue>(value));
        // Every sealing uses a fresh nonce.
        QVERIFY(s.seal(value, QStringLiteral("user_info/token")) != sealed);
    }

    // Every row starts from one good sealed text or key and spoils one thing: the place, the key,
    // the length, the body, the prefix or the key's size.
    void sealedTextThatDoesNotOpen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("key");
        // Sealed once while the rows are built, so every row that uses good shares the same sealed
        // text.
        const SecretStore s(kKey);
        const QString good = s.seal(QJsonValue(QStringLiteral("secret")), QStringLiteral("user_info/token"));
        QTest::newRow("other place") << good << "WiFIAccount/password" << kKey;
        QTest::newRow("other key") << good << "user_info/token" << QByteArray(SecretStore::kKeySize, '\x43');
        // Losing the last eight characters must make unseal return nothing, not a shorter value.
        QTest::newRow("cut short") << good.left(good.size() - 8) << "user_info/token" << kKey;
        // The row name says this body cannot hold a nonce and tag. It must be rejected even though
        // it carries the prefix.
        QTest::newRow("shorter than nonce and tag") << "$gcm1$QUJDREVG"
                                                    << "user_info/token" << kKey;
        QTest::newRow("not base64") << "$gcm1$!!!!"
                                    << "user_info/token" << kKey;
        QTest::newRow("empty body") << "$gcm1$"
                                    << "user_info/token" << kKey;
        // mid(6) strips the leading six characters that the row's name calls the prefix. The body
        // alone must not open.
        QTest::newRow("no prefix") << good.mid(6) << "user_info/token" << kKey;
        // A key shorter than kKeySize still lets the store be built, but unseal must return an
        // empty optional.
        QTest::newRow("no key at all") << good << "user_info/token" << QByteArray("short");
    }
    void sealedTextThatDoesNotOpen()
    {
        QFETCH(QString, text);
        QFETCH(QString, place);
        QFETCH(QByteArray, key);
        // The key comes from the row, so this store may have no usable key.
        const SecretStore s(key);
        QVERIFY(!s.unseal(text, place).has_value());
    }

    void protectAndReveal()
    {
        const SecretStore s(kKey);
        // Mixes members the store seals with look-alikes it must leave alone. The sealed members
        // are the session token, the auth user and pass, authKey, authSecret and the Wi-Fi
        // password. The look-alikes are a token under deviceList and a password under
        // WiFIAccount2. The null member must survive the round trip unchanged.
        const QJsonObject plain{
            {"user_info",
             QJsonObject{{"token", "T"},
                         {"auth", QJsonObject{{"user", "U"}, {"pass", "P"}}},
                         {"authKey", "K"},
                         {"authSecret", "S"},
                         {"nickname", "N"},
                         {"nothing", QJsonValue()}}},
            {"WiFIAccount", QJsonObject{{"ssid", "net"}, {"password", "W"}}},
            {"deviceList", QJsonObject{{"token", "device-token-is-not-the-session"}}},
            {"WiFIAccount2", QJsonObject{{"password", "not one of ours"}}},
        };
        // plain stays untouched and is reused below as unsealed input to reveal.
        const QJsonObject file = s.protect(plain);
        const QJsonObject session = file.value("user_info").toObject();
        for (const QJsonValue &v :
             {session.value("token"), session.value("authKey"), session.value("authSecret"),
              session.value("auth").toObject().value("user"), session.value("auth").toObject().value("pass"),
              file.value("WiFIAccount").toObject().value("password")})
            QVERIFY(SecretStore::isSealed(v));
        QCOMPARE(session.value("nickname").toString(), QStringLiteral("N"));
        QCOMPARE(file.value("WiFIAccount").toObject().value("ssid").toString(), QStringLiteral("net"));
        QCOMPARE(file.value("deviceList"), plain.value("deviceList"));
        QCOMPARE(file.value("WiFIAccount2"), plain.value("WiFIAccount2"));
        // Starts as true so the test can see reveal clear it when every secret in file was sealed.
        bool plainFound = true;
        QCOMPARE(s.reveal(file, &plainFound), plain);
        QVERIFY(!plainFound);
        // Given the unsealed object, reveal must set the flag, because its secret members are
        // plain text.
        s.reveal(plain, &plainFound);
        QVERIFY(plainFound);
    }

    void withoutKeySecretsAreNotSaved()
    {
        // A byte array whose size differs from kKeySize leaves the store without a key.
        const SecretStore s(QByteArray("no key"));
        QVERIFY(!s.hasKey());
        // Without a key, secret members such as token are dropped from the output rather than
        // written in the clear, while other members such as id stay.
        const QJsonObject file = s.protect(QJsonObject{{"user_info", QJsonObject{{"token", "T"}, {"id", 1}}}});
        QCOMPARE(file, (QJsonObject{{"user_info", QJsonObject{{"id", 1}}}}));
    }

    // Each row gives the keychain mode, whether a key file exists before opening, where the key
    // must end up ("keychain" or "file"), and whether a key file exists afterwards.
    void whereTheKeyIsKept_data()
    {
        QTest::addColumn<int>("mode"); // -1: no keychain at all
        QTest::addColumn<bool>("keyFileFirst");
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("keyFileAfter");
        QTest::newRow("keychain answers") << int(FakeVault::Mode::Answers) << false << "keychain" << false;
        QTest::newRow("keychain unavailable") << int(FakeVault::Mode::Unavailable) << false << "file" << true;
        QTest::newRow("keychain refuses the write") << int(FakeVault::Mode::RefusesWrites) << false << "file" << true;
        QTest::newRow("no keychain") << -1 << false << "file" << true;
        QTest::newRow("existing key file wins") << int(FakeVault::Mode::Answers) << true << "file" << true;
    }
    void whereTheKeyIsKept()
    {
        QFETCH(int, mode);
        QFETCH(bool, keyFileFirst);
        QFETCH(QString, home);
        QFETCH(bool, keyFileAfter);
        QTemporaryDir dir;
        // Every check derives the key file's path from this settings path through keyFileFor.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
        if (keyFileFirst) {
            QFile f(SecretStore::keyFileFor(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kKey);
            f.close();
            // Made readable by others: the store narrows it again.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        }
        // A mode of -1 becomes a null vault, which open must treat as having no keychain.
        std::shared_ptr<FakeVault> vault = mode < 0 ? nullptr : std::make_shared<FakeVault>(FakeVault::Mode(mode));

        CacheUtils *store = CacheUtils::open(path, vault);
        QCOMPARE(store->keyHome(), home);
        QCOMPARE(QFileInfo::exists(SecretStore::keyFileFor(path)), keyFileAfter);
        // Whatever its permissions were before, the key file must end up unreadable by group and
        // others.
        if (keyFileAfter)
            QCOMPARE(QFileInfo(SecretStore::keyFileFor(path)).permissions()
                         & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        // When a key file already exists, the keychain must not be read at all.
        if (keyFileFirst)
            QCOMPARE(vault->reads, 0);
        // Flushed before reopening so the sealed token is in the file when it is read again.
        store->write(QStringLiteral("user_info"), QVariantMap{{"token", "T-77"}});
        store->flush();

        // A restart with the same keychain opens the token again.
        CacheUtils::open(path, vault);
        // After the reopen, the key must come from the same home and the token must read back as
        // the plain text written above.
        QCOMPARE(store->keyHome(), home);
        QCOMPARE(store->read(QStringLiteral("user_info")).toMap().value("token").toString(), QStringLiteral("T-77"));
        // Exactly one keychain write across two opens: the first open stores a new key and the
        // second only reads it.
        if (vault && home == QLatin1String("keychain"))
            QCOMPARE(vault->writes, 1);
    }

    // A stored key whose size is not kKeySize is not used. Open writes a key of the right size
    // under the same name and still reports the keychain as its home.
    void keychainKeyOfWrongSizeIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
        auto vault = std::make_shared<FakeVault>();
        vault->entries.insert(SecretStore::keychainNameFor(path), QByteArray("too short"));
        CacheUtils *store = CacheUtils::open(path, vault);
        QCOMPARE(store->keyHome(), QStringLiteral("keychain"));
        QCOMPARE(vault->entries.value(SecretStore::keychainNameFor(path)).size(), SecretStore::kKeySize);
    }

    void realKeychainAnswersOrIsUnavailable()
    {
        // Reads a name that does not exist: a keychain answers "not found", a machine without one
        // answers "unavailable" within the time limit. Nothing is written.
        KeychainVault vault(5000);
        QByteArray key;
        const KeyVault::Answer answer =
            vault.readKey(QStringLiteral("vandu-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces), key);
        QVERIFY(answer == KeyVault::Answer::NotFound || answer == KeyVault::Answer::Unavailable);
        // Neither allowed answer may fill the key.
        QVERIFY(key.isEmpty());
    }
};

// Runs the tests without a GUI application object; none of these tests needs one.
QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
