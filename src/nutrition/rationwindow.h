#pragma once

#include "app/workingwindow.h"

namespace tavolin {

// The ration window 사양입력: horse registry, requirements and ration.
class RationWindow : public WorkingWindow {
    Q_OBJECT

public:
    explicit RationWindow(Database& db, QWidget* parent = nullptr);
};

} // namespace tavolin
