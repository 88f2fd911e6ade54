#pragma once

#include <QJsonObject>
#include <QString>

// One call to the cloud: the path (relative to a base address, or a full address beginning with
// "http"), whether it carries a signature and the session token, and its parameters. Its JSON form
// {"path", "body"} is the HTTP request body.
//
// Member order of nested maps: the body is a QJsonObject, whose members are kept sorted by key.
// The JSON text sent and the signed text both take that one order, so a service that reads the
// members in the order of the text computes the same signature.
class RequestBodyModel
{
public:
    QString path;
    bool signRequired = false;
    bool tokenRequired = false;
    QJsonObject body;

    RequestBodyModel() = default;
    RequestBodyModel(const QString &path, bool signRequired, bool tokenRequired, const QJsonObject &body = {})
        : path(path)
        , signRequired(signRequired)
        , tokenRequired(tokenRequired)
        , body(body)
    {}

    // The request of a registered endpoint with the register's flags; an access-point path becomes
    // its full address. A relative path missing from the register gets both flags (a call that
    // needs neither must be registered to go without them).
    static RequestBodyModel of(const QString &path, const QJsonObject &body = {});

    // {"path": path, "body": body}
    QJsonObject toJson() const;
    // The JSON text of toJson(), compact, UTF-8.
    QByteArray toText() const;
};
