#include "feeds/feedwindow.h"

namespace tavolin {

FeedWindow::FeedWindow(Database& db, QWidget* parent)
    : WorkingWindow(db, QStringLiteral("사료입력"), QStringLiteral("사료 등록"), parent) {}

} // namespace tavolin
