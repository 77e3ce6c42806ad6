#pragma once

#include "app/workingwindow.h"

namespace tavolin {

// The help window 헬프.
class HelpWindow : public WorkingWindow {
    Q_OBJECT

public:
    explicit HelpWindow(Database& db, QWidget* parent = nullptr);
};

} // namespace tavolin
