#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

// Codes of failures that no errno value names. They lie above the errno values (which stay
// below 4096), so that a failure's code() is one int whichever kind it holds.
enum class FailureCode : int {
    None = 0,                 // a rule's own failure: its text says it all
    NotRegularFile = 0x10000, // a FIFO, a socket or a device where a file was wanted
};

// The error half of a Result: the text a window shows or the command line prints, and for a
// failure of the system the code a caller can act on (EXDEV: copy instead). A failure is
// always marked as one, even when its text is empty, so "no message" never reads as success.
class Failure {
public:
    explicit Failure(QString message) : m_message(std::move(message)) {}
    // An errno value and its text.
    Failure(int code, QString message) : m_message(std::move(message)), m_code(code) {}
    Failure(FailureCode code, QString message)
        : m_message(std::move(message)), m_code(static_cast<int>(code)) {}

    const QString &message() const & { return m_message; }
    QString &&message() && { return std::move(m_message); }
    // The errno value, a FailureCode's value, or 0 (FailureCode::None) for a failure whose text
    // is all there is.
    int code() const { return m_code; }
    bool is(FailureCode code) const { return m_code == static_cast<int>(code); }

private:
    QString m_message;
    int m_code = 0;
};

// What logic code hands back when it can fail: a value, or the text of what went wrong. Rules
// and formats return one and leave showing the text to their caller.
//
//   Result<QString> r = readName(path);
//   if (!r)
//       return r.failure();   // hands the same text on, whatever the value type
//   use(*r);
template <class T> class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T>, "a Result holds its value");
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Failure>, "a Result holds a value");

public:
    Result(const T &value) : m_value(value) {}
    Result(T &&value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_code(failure.code()), m_error(std::move(failure).message()) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only to be asked for when ok(). Asking a failure for it stops the program
    // with the failure's text rather than reading what is not there.
    const T &value() const & { return checked(); }
    T &value() & { return checked(); }
    T &&value() && { return std::move(checked()); }
    const T &operator*() const & { return checked(); }
    T &operator*() & { return checked(); }
    T &&operator*() && { return std::move(checked()); }
    const T *operator->() const { return &checked(); }
    T *operator->() { return &checked(); }

    T valueOr(T fallback) const & { return ok() ? *m_value : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*m_value) : std::move(fallback); }

    // Empty when ok().
    const QString &error() const { return m_error; }
    // The failure's code(); 0 when ok().
    int errorCode() const { return m_code; }
    Failure failure() const { return Failure(m_code, m_error); }

private:
    const T &checked() const {
        if (!m_value)
            qFatal("value of a failed Result: %s", qUtf8Printable(m_error));
        return *m_value;
    }
    T &checked() { return const_cast<T &>(std::as_const(*this).checked()); }

    std::optional<T> m_value;
    int m_code = 0;
    QString m_error;
};

// Success or the text of a failure, for work that has nothing to hand back.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : m_failed(true), m_code(failure.code()), m_error(std::move(failure).message()) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    // Empty when ok().
    const QString &error() const { return m_error; }
    // The failure's code(); 0 when ok().
    int errorCode() const { return m_code; }
    Failure failure() const { return Failure(m_code, m_error); }

private:
    bool m_failed = false;
    int m_code = 0;
    QString m_error;
};

} // namespace velmora
