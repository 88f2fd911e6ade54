#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One message as it arrives from the broker: its code ("t") and its decoded object.
class OfficeMQTTModel
{
    Q_GADGET
    Q_PROPERTY(QString t MEMBER t)
    Q_PROPERTY(QJsonObject payload MEMBER payload)
public:
    // The code of a message that carries none, or that is not a JSON object at all.
    static inline const QString kNone = QStringLiteral("none");

    QString t = kNone;
    QJsonObject payload;

    // Reads a payload. Text that starts with neither "{" nor "[" has the code "none"; so have JSON
    // that does not parse, a JSON array, an object without "t" and an object whose "t" is not text.
    // Never fails otherwise: outside input only ever yields a code and an object.
    static OfficeMQTTModel fromPayload(const QByteArray &bytes);

    // "none" and the application's own "M2PC" heard back are not stored.
    bool ignored() const;
};

Q_DECLARE_METATYPE(OfficeMQTTModel)
