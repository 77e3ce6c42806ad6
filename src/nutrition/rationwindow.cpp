#include "nutrition/rationwindow.h"

namespace tavolin {

RationWindow::RationWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("사양입력"), QStringLiteral("사양 입력"), parent) {}

} // namespace tavolin
