#pragma once
// The one place where a failure of the system (a port, a file) becomes the user's text: in
// Russian, whatever language the system itself speaks.

#include <QString>

namespace SystemError {

// The text for an error number (errno).
QString text(int code);
// The text for the error string Qt gave a file or a port: Qt builds it from the error number,
// in English for some numbers and in the system's language for the others; a text that names
// no known number is kept as it stands.
QString fromQt(const QString& qtText);

} // namespace SystemError
