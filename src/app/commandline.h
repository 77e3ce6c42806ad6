#pragma once
// The parts of the command line every run shares: help, version, a wrong option, and making a data file.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class QCommandLineParser;

namespace tavolin {

class Database;

// True when the arguments ask for --help, --version or --create-data-file: such a run shows no window,
// so it needs no display.
bool textOnlyRequest(int argc, char* argv[]);

// True when no display is named at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM): the command line
// can still be answered, but no window can open.
bool noDisplayNamed();

// Adds -h/--help and -v/--version with Korean descriptions.
void addHelpAndVersionOptions(QCommandLineParser& parser);

// Reads `arguments` into `parser` (every option added), and answers --help (the options in Korean, on
// standard output) and --version. Gives the exit code when the program ends here: 0 after help or
// version, 2 after one line on standard error for an unknown option or a missing value; nothing when the
// program goes on.
std::optional<int> readCommandLine(QCommandLineParser& parser, const QStringList& arguments);

// Makes the data file at `path` (tables, the delivered feed catalogue and the help text) when it does not
// exist yet, or checks it when it does, and says which on standard output; for a server's address, the
// same in that server database (with the two group roles). Gives the exit code.
int createDataFile(const QString& path);

// Whether `path` names a data file that is not there (a server's address never is a file): an export
// then says so. The caller prints the message.
bool dataFileMissing(const QString& path);

// `path` as messages show it: a server's address without its password.
QString shownDatabase(const QString& path);

// The message for a stable that cannot be read: the data file or the server's stable, where, and why.
QString cannotReadMessage(const QString& path, const QString& cause);

// `text` and a line break on standard error.
void printError(const QString& text);

// Writes `content` to `path` whole or not at all (writeFileWhole); a failure is said on standard error in
// Korean, naming the file and the cause. Gives the exit code: 0 written, 1 not.
int writeExportFile(const std::string& content, const QString& path);

// An in-memory copy of `file` with ages and stages brought up to today, as the program's start does, so
// that an export reads today's horses while the file itself is only read. Horses whose dates cannot be
// read keep their stored ages, and their numbers are said on standard error. Throws StoreError.
std::unique_ptr<Database> copyWithTodaysAges(Database& file);

} // namespace tavolin
