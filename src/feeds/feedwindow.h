#pragma once

#include "app/workingwindow.h"

namespace tavolin {

// The feed catalogue window 사료입력.
class FeedWindow : public WorkingWindow {
    Q_OBJECT

public:
    explicit FeedWindow(Database& db, QWidget* parent = nullptr);
};

} // namespace tavolin
