// The plant sensor's readings: every rating rule at and around each of its boundaries, readings
// that are missing or -99, members of the wrong type, and how values are written.
#include "devices/plant/PlantModel.h"
#include "messaging/SubDataModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    // QJsonDocument::object() gives an empty object for text that does not parse to an object, so
    // a bad literal shows up as an empty payload.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A full status whose readings all sit in their moderate bands.
QJsonObject status()
{
    // In this status the temperatures arrive as text, and every other reading is a whole number.
    return json(R"({"t": "M", "sl": 46, "sm": 34, "f": 22, "st": "21.5", "at": "23.0", "p": 78})");
}

} // namespace

class TestPlantModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One table for every rule: the member, its value and the word it gives. Boundaries are
    // inclusive at the lower end; temperatures from 10 up to 15 count as moderate.
    void ratingRules_data()
    {
        // Each row names the payload member, its value, the reading index it feeds, and the
        // expected word and tone.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("tone");

        struct Row
        {
            const char *key;
            double value;
            int reading;
            const char *word;
            int tone;
        };
        // Short aliases keep the table rows on one line each. Each band edge appears with its
        // neighbours, e.g. light 19, 20, 21.
        const int L = PlantModel::Light, M = PlantModel::SoilMoisture, F = PlantModel::Fertility,
                  B = PlantModel::Battery;
        const int good = PlantModel::Good, fair = PlantModel::Fair, poor = PlantModel::Poor;
        // As the rows show: light is 弱 below 20, 适中 up to 94 and 强 from 95. Moisture runs 干 <10,
        // 稍润 10–29, 适中 30–49, 潮 50–79, 湿 ≥80. Fertility is 贫瘠 <10, 适中 10–59, 肥沃 ≥60. Battery is
        // 即将耗尽 <10, 需要充电 10–29, 电量充足 ≥30.
        const Row rows[] = {
            {"sl", -5, L, "弱", fair},      {"sl", 0, L, "弱", fair},        {"sl", 19, L, "弱", fair},
            {"sl", 20, L, "适中", good},    {"sl", 21, L, "适中", good},     {"sl", 94, L, "适中", good},
            {"sl", 95, L, "强", fair},      {"sl", 96, L, "强", fair},       {"sl", 5000, L, "强", fair},
            {"sm", 0, M, "干", poor},       {"sm", 9, M, "干", poor},        {"sm", 10, M, "稍润", fair},
            {"sm", 11, M, "稍润", fair},    {"sm", 29, M, "稍润", fair},     {"sm", 30, M, "适中", good},
            {"sm", 31, M, "适中", good},    {"sm", 49, M, "适中", good},     {"sm", 50, M, "潮", fair},
            {"sm", 51, M, "潮", fair},      {"sm", 79, M, "潮", fair},       {"sm", 80, M, "湿", poor},
            {"sm", 81, M, "湿", poor},      {"sm", 100, M, "湿", poor},      {"f", 0, F, "贫瘠", poor},
            {"f", 9, F, "贫瘠", poor},      {"f", 10, F, "适中", good},      {"f", 11, F, "适中", good},
            {"f", 59, F, "适中", good},     {"f", 60, F, "肥沃", good},      {"f", 61, F, "肥沃", good},
            {"p", 0, B, "即将耗尽", poor},  {"p", 9, B, "即将耗尽", poor},   {"p", 10, B, "需要充电", fair},
            {"p", 11, B, "需要充电", fair}, {"p", 29, B, "需要充电", fair},  {"p", 30, B, "电量充足", good},
            {"p", 31, B, "电量充足", good}, {"p", 100, B, "电量充足", good},
        };
        for (const Row &r : rows) {
            // Row names read like "sl 20"; the value is put in the payload as a JSON number.
            QTest::addRow("%s %g", r.key, r.value) << QString::fromLatin1(r.key) << QJsonValue(r.value) << r.reading
                                                   << QString::fromUtf8(r.word) << r.tone;
        }
        struct Temp
        {
            const char *text;
            const char *word;
            int tone;
        };
        // Temperatures below 10 are 低 and from 25 up are 高. Everything from 10 to 24.99 is 适中, and
        // surrounding spaces as in " 40.2 " are accepted.
        const Temp temps[] = {
            {"-3.5", "低", fair},   {"9.9", "低", fair},     {"10", "适中", good}, {"10.0", "适中", good},
            {"12.5", "适中", good}, {"14.9", "适中", good},  {"15", "适中", good}, {"15.1", "适中", good},
            {"24.9", "适中", good}, {"24.99", "适中", good}, {"25", "高", fair},   {"25.0", "高", fair},
            {"25.1", "高", fair},   {" 40.2 ", "高", fair},
        };
        // The same temperature table runs for the soil key and the air key, each mapped to its own
        // reading.
        for (const char *key : {"st", "at"}) {
            const int reading = QByteArray(key) == "st" ? PlantModel::SoilTemp : PlantModel::AirTemp;
            for (const Temp &t : temps) {
                QTest::addRow("%s \"%s\"", key, t.text)
                    << QString::fromLatin1(key) << QJsonValue(QString::fromLatin1(t.text)) << reading
                    << QString::fromUtf8(t.word) << t.tone;
            }
            // A plain number says the same as its text.
            QTest::addRow("%s number 9.9", key)
                << QString::fromLatin1(key) << QJsonValue(9.9) << reading << QStringLiteral("低") << fair;
        }
    }

    void ratingRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, reading);
        QFETCH(QString, word);
        QFETCH(int, tone);
        // Only one member is overwritten in an otherwise moderate status, so any change elsewhere
        // would show up in the loop below.
        QJsonObject payload = status();
        payload.insert(key, value);
        const PlantModel m = PlantModel::fromPayload(payload);
        QVERIFY(m.available(reading));
        QCOMPARE(m.word(reading), word);
        QCOMPARE(m.tone(reading), tone);
        // The named member of the record holds the same word.
        const QString named[] = {m.sunlightWord, m.soilMoistureWord, m.fertilityWord,
                                 m.soilTempWord, m.airTempWord,      m.powerWord};
        QCOMPARE(named[reading], word);
        // The other readings are untouched.
        const PlantModel base = PlantModel::fromPayload(status());
        for (int r = 0; r < PlantModel::ReadingCount; ++r) {
            if (r != reading)
                QCOMPARE(m.word(r), base.word(r));
        }
    }

    // A status with a warm soil and a mild air rates them apart.
    void soilAndAirRatedApart()
    {
        QJsonObject payload = status();
        // The soil reading at 28.0 lands in 高 and the air reading at 18.5 in 适中. Their text is
        // also parsed into the double members st and at.
        payload.insert("st", "28.0");
        payload.insert("at", "18.5");
        const PlantModel m = PlantModel::fromPayload(payload);
        QCOMPARE(m.soilTempWord, QStringLiteral("高"));
        QCOMPARE(m.airTempWord, QStringLiteral("适中"));
        QCOMPARE(m.st, 28.0);
        QCOMPARE(m.at, 18.5);
    }

    // Before any status: values 0, every word "适中", the battery "充足", nothing available.
    void neverFilled()
    {
        const PlantModel m;
        QVERIFY(!m.filled);
        // The default battery word is "充足", unlike "电量充足" that rating a battery reading gives.
        QCOMPARE(m.sl, 0);
        QCOMPARE(m.st, 0.0);
        QCOMPARE(m.sunlightWord, QStringLiteral("适中"));
        QCOMPARE(m.soilTempWord, QStringLiteral("适中"));
        QCOMPARE(m.powerWord, QStringLiteral("充足"));
        for (int r = 0; r < PlantModel::ReadingCount; ++r) {
            QVERIFY(!m.available(r));
            QCOMPARE(m.valueText(r), QStringLiteral("--"));
            QCOMPARE(m.tone(r), int(PlantModel::Unknown));
        }
        // An empty payload fills nothing and equals the default record, filled flag included.
        QCOMPARE(PlantModel::fromPayload({}), m);
    }

    // A reading that is missing or -99 is not available; the others still show.
    void missingOrNotAvailable_data()
    {
        QTest::addColumn<QString>("key");
        // An undefined value means the member is removed from the payload rather than inserted.
        QTest::addColumn<QJsonValue>("value"); // undefined: left out
        QTest::addColumn<int>("reading");

        QTest::newRow("sl missing") << "sl" << QJsonValue(QJsonValue::Undefined) << int(PlantModel::Light);
        QTest::newRow("sl -99") << "sl" << QJsonValue(-99) << int(PlantModel::Light);
        QTest::newRow("sm null") << "sm" << QJsonValue(QJsonValue::Null) << int(PlantModel::SoilMoisture);
        QTest::newRow("sm -99") << "sm" << QJsonValue(-99) << int(PlantModel::SoilMoisture);
        QTest::newRow("f missing") << "f" << QJsonValue(QJsonValue::Undefined) << int(PlantModel::Fertility);
        QTest::newRow("f -99") << "f" << QJsonValue(-99) << int(PlantModel::Fertility);
        QTest::newRow("st missing") << "st" << QJsonValue(QJsonValue::Undefined) << int(PlantModel::SoilTemp);
        // For temperatures, -99 counts as not available whether it is sent as text ("-99",
        // "-99.0") or as a number.
        QTest::newRow("st \"-99\"") << "st" << QJsonValue("-99") << int(PlantModel::SoilTemp);
        QTest::newRow("at \"-99.0\"") << "at" << QJsonValue("-99.0") << int(PlantModel::AirTemp);
        QTest::newRow("at -99") << "at" << QJsonValue(-99) << int(PlantModel::AirTemp);
        QTest::newRow("p missing") << "p" << QJsonValue(QJsonValue::Undefined) << int(PlantModel::Battery);
        QTest::newRow("p -99") << "p" << QJsonValue(-99) << int(PlantModel::Battery);
    }

    void missingOrNotAvailable()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, reading);
        QJsonObject payload = status();
        if (value.isUndefined())
            payload.remove(key);
        else
            payload.insert(key, value);
        // Even after a status that had the reading.
        const PlantModel m = PlantModel::fromPayload(payload, PlantModel::fromPayload(status()));
        QVERIFY(!m.available(reading));
        QCOMPARE(m.valueText(reading), QStringLiteral("--"));
        QCOMPARE(m.tone(reading), int(PlantModel::Unknown));
        // The card of an unavailable reading shows "无数据" as its word.
        QCOMPARE(m.cards().at(reading).toMap().value("word").toString(), QStringLiteral("无数据"));
        // The record still counts as filled because the other readings arrived.
        QVERIFY(m.filled);
        const PlantModel full = PlantModel::fromPayload(status());
        for (int r = 0; r < PlantModel::ReadingCount; ++r) {
            if (r == reading)
                continue;
            QVERIFY(m.available(r));
            QCOMPARE(m.valueText(r), full.valueText(r));
        }
    }

    // A member of the wrong type changes nothing: the reading keeps the previous status's value
    // (or stays not available when there was none).
    void wrongTypeKeepsPrevious_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("reading");

        // Integer readings reject text, booleans, fractions such as 34.5, arrays, objects and the
        // out-of-range 1e12. Temperature text rejects non-numbers, an empty string, a comma
        // decimal, "nan" and "inf".
        QTest::newRow("sl text") << "sl" << QJsonValue("46") << int(PlantModel::Light);
        QTest::newRow("sm true") << "sm" << QJsonValue(true) << int(PlantModel::SoilMoisture);
        QTest::newRow("sm fraction") << "sm" << QJsonValue(34.5) << int(PlantModel::SoilMoisture);
        QTest::newRow("f array") << "f" << QJsonValue(QJsonArray{22}) << int(PlantModel::Fertility);
        QTest::newRow("f object") << "f" << QJsonValue(QJsonObject{{"v", 22}}) << int(PlantModel::Fertility);
        QTest::newRow("st not a number") << "st" << QJsonValue("warm") << int(PlantModel::SoilTemp);
        QTest::newRow("st empty") << "st" << QJsonValue("") << int(PlantModel::SoilTemp);
        QTest::newRow("st comma") << "st" << QJsonValue("21,5") << int(PlantModel::SoilTemp);
        QTest::newRow("at bool") << "at" << QJsonValue(false) << int(PlantModel::AirTemp);
        QTest::newRow("at nan") << "at" << QJsonValue("nan") << int(PlantModel::AirTemp);
        QTest::newRow("at inf") << "at" << QJsonValue("inf") << int(PlantModel::AirTemp);
        QTest::newRow("p text") << "p" << QJsonValue("78%") << int(PlantModel::Battery);
        QTest::newRow("p huge") << "p" << QJsonValue(1e12) << int(PlantModel::Battery);
    }

    void wrongTypeKeepsPrevious()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, reading);
        QJsonObject payload = status();
        payload.insert(key, value);

        const PlantModel previous = PlantModel::fromPayload(status());
        const PlantModel m = PlantModel::fromPayload(payload, previous);
        // The whole record must equal the previous one, not just the affected reading.
        QCOMPARE(m, previous);

        // With nothing before, the reading is not available.
        const PlantModel first = PlantModel::fromPayload(payload);
        QVERIFY(!first.available(reading));
        QCOMPARE(first.valueText(reading), QStringLiteral("--"));
    }

    void valueText_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QStringList>("texts");

        // Light is shown bare, while moisture, fertility and battery get "%". A whole temperature
        // gets ".0", from number 23 or text "23.0", and a text like "-4.25" keeps its digits.
        QTest::newRow("whole temperatures get .0")
            << status() << QStringList{"46", "34%", "22%", "21.5", "23.0", "78%"};
        QTest::newRow("numbers and text") << json(R"({"sl": 0, "sm": 100, "f": 9, "st": 23, "at": "-4.25", "p": 5})")
                                          << QStringList{"0", "100%", "9%", "23.0", "-4.25", "5%"};
    }

    void valueText()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QStringList, texts);
        const PlantModel m = PlantModel::fromPayload(payload);
        QStringList got;
        for (int r = 0; r < PlantModel::ReadingCount; ++r)
            got << m.valueText(r);
        QCOMPARE(got, texts);
        const QVariantList cards = m.cards();
        // One card per reading, with light first and battery last, as the titles confirm.
        QCOMPARE(cards.size(), int(PlantModel::ReadingCount));
        QCOMPARE(cards.at(0).toMap().value("title").toString(), QStringLiteral("光照"));
        QCOMPARE(cards.at(5).toMap().value("title").toString(), QStringLiteral("电池电量"));
    }

    // The readings object follows its record: each status replaces the readings, a wrong-typed
    // member keeps the reading of the status before, another record starts afresh.
    void readingsFollowTheRecord()
    {
        // Two records with different names; the readings take their values only from the one
        // passed to setLiveState.
        SubDataModel record(QStringLiteral("plant1_tok"));
        SubDataModel other(QStringLiteral("plant1_other"));
        PlantReadings readings;
        QSignalSpy changed(&readings, &PlantReadings::modelChanged);
        readings.setLiveState(&record);
        QVERIFY(!readings.model().filled);

        SubDataModel::Values v;
        // The status goes in lastMsg, and latestMsg is set to the same message.
        v.onStatus = 1;
        v.lastMsg = status();
        v.latestMsg = v.lastMsg;
        record.setValues(v);
        QCOMPARE(readings.model().sm, 34);

        QJsonObject next = status();
        // 81 moves moisture into 湿. The text "lots" is the wrong type for fertility, so it keeps
        // 22 from the status before and stays available.
        next.insert("sm", 81);
        next.insert("f", "lots");
        v.lastMsg = next;
        record.setValues(v);
        QCOMPARE(readings.model().soilMoistureWord, QStringLiteral("湿"));
        QCOMPARE(readings.model().f, 22);
        QVERIFY(readings.model().available(PlantModel::Fertility));

        // A message of another code leaves the last status, and the readings, as they were.
        const int before = int(changed.count());
        // Only latestMsg changes here, while lastMsg still holds the previous status, so the spy
        // count must not move.
        v.latestMsg = json(R"({"t": "N", "r": -50})");
        record.setValues(v);
        QCOMPARE(changed.count(), before);

        // The other record has never had values, so switching to it gives an unfilled model.
        readings.setLiveState(&other);
        QVERIFY(!readings.model().filled);
    }
};

QTEST_GUILESS_MAIN(TestPlantModel)
#include "tst_plantmodel.moc"
