#pragma once
// --copy-data FROM TO: a whole stable moved between a data file and a server (or file to file, server to
// server). The source is only read; the target is written in one transaction or not at all.

#include <QString>

namespace tavolin {

// Gives the exit code: 0 when copied, 1 when refused (the target holds the user's data) or when either
// side cannot be used, with the cause on standard error.
int copyData(const QString& from, const QString& to);

} // namespace tavolin
