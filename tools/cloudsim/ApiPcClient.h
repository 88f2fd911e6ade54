#pragma once

#include "Handler.h"

#include <QJsonObject>
#include <QVariantMap>
#include <optional>

namespace cloudsim {

// The PC client of a power-switch card (or of a PC monitor) and a card's operation log.
//
// A PC client counts as bound from its registration with the cloud until its owner unbinds it; the
// cloud learns the client's version from the registration and from the summaries the client sends.
//
// The operation log holds every power command a card carried out, whoever gave it (the
// application, a timed job, the card's own button, the mains coming back): the card names its
// latest operations in its status ("ops": [{"s", "at", "src"}]), and the cloud keeps each one once.
// Pages are cut by entry id, newest first; a cursor that is not an entry of the card's log is
// refused with 400.
class ApiPcClient : public Handler
{
public:
    explicit ApiPcClient(CloudService &cloud);

    QList<Endpoint> endpoints() override;

    // Entries per page.
    static constexpr int kPageSize = 20;
    // At most this many entries per card; the oldest go first.
    static constexpr int kMaxEntries = 2000;

    // A PC client registered (its card's product name, chip id and the client's version).
    void clientRegistered(const QString &productName, const QString &chipId, const QString &version);

private:
    Answer checkBind(Call &c);
    Answer unbind(Call &c);
    Answer logHistory(Call &c);
    Answer cleanLog(Call &c);

    bool ensureSchema();
    // A device message on a server topic (the cloud's broker session hears them all).
    void deviceMessage(const QString &topic, const QByteArray &payload);
    void recordOperations(qint64 deviceId, const QJsonValue &ops);
    // The device of a call, when the caller may see it (owner, or a share he accepted) or, with
    // ownerOnly, owns it; otherwise the refusal.
    std::optional<QVariantMap> deviceOf(const Call &c, const QString &where, const QVariantList &args, bool ownerOnly,
                                        Answer *refusal);
    // The same for the device the call names by its "clientId" (a malformed one is refused).
    std::optional<QVariantMap> clientDeviceOf(const Call &c, bool ownerOnly, Answer *refusal);
    QJsonObject entryJson(const QVariantMap &row, Lang lang) const;

    bool m_schema = false;
};

} // namespace cloudsim
