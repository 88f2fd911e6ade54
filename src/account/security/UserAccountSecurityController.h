#pragma once

#include "core/CommonController.h"

#include <QVariantMap>

class UserController;

// The password change by an SMS code sent to the account's own number, and the account's
// deletion. The session is the registered user controller.
class UserAccountSecurityController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its route")
    // The password form is shown instead of the SMS step.
    Q_PROPERTY(bool smsSent READ smsSent WRITE setSmsSent NOTIFY smsSentChanged)
    Q_PROPERTY(QVariantMap passwordForm READ passwordForm NOTIFY passwordFormChanged)
public:
    explicit UserAccountSecurityController(QObject *parent = nullptr);

    bool smsSent() const { return m_smsSent; }
    void setSmsSent(bool value);
    QVariantMap passwordForm() const { return m_passwordForm; }
    // "smsCode", "password" or "rePassword"; other keys are ignored.
    Q_INVOKABLE void setFormValue(const QString &key, const QString &value);
    static QVariantMap emptyForm();

    // Asks the cloud to send a code to the account's number; the form shows at once and goes back
    // to the SMS step when the request fails.
    Q_INVOKABLE void sendSms();
    // Toasts the first fault of the form and answers false; true when it may be sent.
    Q_INVOKABLE bool updatePasswordCheck() const;
    // Sends the new password with the code; on success the session goes on with the new token and
    // the two security screens close.
    Q_INVOKABLE void updatePasswordSumit();
    // Deletes the account on the cloud; on success the session ends with an empty store.
    Q_INVOKABLE void destoryAccount();

Q_SIGNALS:
    void smsSentChanged();
    void passwordFormChanged();
    // The outcome of each call (screens and tests follow them).
    void smsFinished(int code);
    void passwordFinished(int code);
    void destoryFinished(int code);

private:
    UserController *session() const;

    bool m_smsSent = false;
    QVariantMap m_passwordForm = emptyForm();
};
