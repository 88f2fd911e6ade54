#pragma once

#include "core/CommonController.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class UserController;

// The sign-in screen's controller: which of the three forms is shown, the three form maps (they are
// the request bodies), their checks and submits, and the SMS button with its 60-second countdown.
class UserSignController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the sign-in routes")
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY agreedChanged)
    Q_PROPERTY(QString smsButtonText READ smsButtonText NOTIFY smsButtonTextChanged)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY countdownSecondsChanged)
    Q_PROPERTY(bool countdownRunning READ countdownRunning NOTIFY countdownRunningChanged)
    Q_PROPERTY(QVariantMap clientInfo READ clientInfo NOTIFY clientInfoChanged)
    Q_PROPERTY(QVariantMap signInForm READ signInForm NOTIFY signInFormChanged)
    Q_PROPERTY(QVariantMap signUpForm READ signUpForm NOTIFY signUpFormChanged)
    Q_PROPERTY(QVariantMap recoverForm READ recoverForm NOTIFY recoverFormChanged)
public:
    static constexpr int countdownStart = 60;

    explicit UserSignController(QObject *parent = nullptr);

    QString mode() const { return m_mode; }
    QString title() const { return m_title; }
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool hidden);
    bool agreed() const { return m_agreed; }
    void setAgreed(bool agreed);
    QString smsButtonText() const { return m_smsButtonText; }
    int countdownSeconds() const { return m_countdownSeconds; }
    bool countdownRunning() const { return m_countdownRunning; }
    QVariantMap clientInfo() const { return m_clientInfo; }
    QVariantMap signInForm() const { return m_signInForm; }
    QVariantMap signUpForm() const { return m_signUpForm; }
    QVariantMap recoverForm() const { return m_recoverForm; }

    static QVariantMap initialSignInForm();
    static QVariantMap initialSignUpForm();
    static QVariantMap initialRecoverForm();

    // The common ready step; the client information is read on the next turn of the event loop
    // (not waited for); the whole settings store is erased.
    void onReady() override;

    // Shows the form of mode: "signin", "signup" or "recover" (anything else titles as recovery).
    Q_INVOKABLE void changeType(const QString &mode);
    // The maker's user-agreement and privacy-policy pages (configured addresses) in the browser.
    Q_INVOKABLE void openAgreement();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void togglePasswordHidden() { setPasswordHidden(!m_passwordHidden); }
    // A text field's change: form is "signin", "signup" or "recover"; key a member of that form.
    Q_INVOKABLE void setFormValue(const QString &form, const QString &key, const QString &value);

    // Asks the cloud for an SMS code for type "signup" or "recover".
    Q_INVOKABLE void sendSms(const QString &type);

    // Each shows the first failing message as a toast and answers false.
    Q_INVOKABLE bool signInCheck();
    Q_INVOKABLE bool signUpCheck();
    Q_INVOKABLE bool recoverCheck();

    Q_INVOKABLE void signInSubmit();
    Q_INVOKABLE void signUpSubmit();
    Q_INVOKABLE void recoverSubmit();

    // The interval between countdown ticks, one second; settable (tests).
    void setTickInterval(int ms) { m_tick.setInterval(ms); }
    int tickInterval() const { return m_tick.interval(); }

    // The session the submits sign in to: the registered one unless set (tests).
    void setUserController(UserController *user) { m_user = user; }
    UserController *userController();

Q_SIGNALS:
    void modeChanged();
    void titleChanged();
    void passwordHiddenChanged();
    void agreedChanged();
    void smsButtonTextChanged();
    void countdownSecondsChanged();
    void countdownRunningChanged();
    void clientInfoChanged();
    void signInFormChanged();
    void signUpFormChanged();
    void recoverFormChanged();

private:
    // One tick of the SMS countdown, run by the timer while the countdown runs.
    void _countdown();
    void setSmsButtonText(const QString &text);
    void setCountdownSeconds(int seconds);
    void setCountdownRunning(bool running);
    void setClientInfo(const QVariantMap &info);
    void setSignInForm(const QVariantMap &form);
    void setSignUpForm(const QVariantMap &form);
    void setRecoverForm(const QVariantMap &form);
    void stopCountdown(const QString &buttonText);
    // The shared steps 1 and 2 of the checks: the number present and well formed.
    static bool checkPhone(const QString &telphone);
    // The code holds six consecutive digits somewhere.
    static bool checkCode(const QString &code);
    // The form with the client information as "device", as a request body.
    QJsonObject withDevice(const QVariantMap &form) const;

    QString m_mode = QStringLiteral("signin");
    QString m_title;
    bool m_passwordHidden = true;
    bool m_agreed = false;
    QString m_smsButtonText;
    int m_countdownSeconds = countdownStart;
    bool m_countdownRunning = false;
    QVariantMap m_clientInfo;
    QVariantMap m_signInForm;
    QVariantMap m_signUpForm;
    QVariantMap m_recoverForm;
    QTimer m_tick;
    QPointer<UserController> m_user;
};
