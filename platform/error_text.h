#pragma once
// Texts of failures: the system's words for an error number, and the optional error text that
// functions which can fail fill in (a caller that wants the reason passes a text, one that does not
// passes nullptr).

#include <QString>

#include <cstring>

namespace calidarix {

// The system's text for an error number (errno), in the user's language.
inline QString SystemErrorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Writes `text` into the caller's error text, when the caller asked for one.
inline void SetOptionalError(QString *error, const QString &text) {
  if (error)
    *error = text;
}

} // namespace calidarix
