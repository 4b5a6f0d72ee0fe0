#pragma once

#include <QString>

#include <stdexcept>

// A dataset failure with a message for the user (field not found, value
// out of range, required field empty, ...).
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The silent abort: ends the current operation (an event handler refusing a
// post, a delete, ...) without any message. Whoever catches it shows nothing.
class AbortError : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

// Throws AbortError.
[[noreturn]] inline void abortSilently() { throw AbortError(); }
