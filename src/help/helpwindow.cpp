#include "help/helpwindow.h"

namespace tavolin {

HelpWindow::HelpWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("헬프"), QStringLiteral("Tavolin 도움말"), parent) {}

} // namespace tavolin
