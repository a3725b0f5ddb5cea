#pragma once
// A failure of a user action; its message is the text the user is shown.

#include <QString>

#include <exception>

class Failure : public std::exception {
public:
    explicit Failure(QString message)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8())
    {
    }
    const QString& message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
