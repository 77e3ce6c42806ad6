#pragma once
// The command line of the program: the options, their help in Korean, and every export, import and
// request it answers without opening a window.

#include <QString>
#include <QStringList>
#include <variant>

namespace tavolin {

// True when the arguments ask for an export, an import or 자동 배합: such a run shows no window.
bool exportRequested(int argc, char* argv[]);

// Reads `arguments` (the program's name first) and answers what they ask without a window: help,
// version, --create-data-file, the exports, the import and --balance-ration. Gives the program's exit code
// when it ends there, otherwise the data file the window opens (--database, or the default horse.db).
std::variant<int, QString> answerCommandLine(const QStringList& arguments);

} // namespace tavolin
