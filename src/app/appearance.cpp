#include "app/appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tavolin {

void applyAppearance(QApplication& app) {
    app.setApplicationName(QStringLiteral("Tavolin"));
    app.setOrganizationName(QStringLiteral("Tavolin"));
    QFont font(QStringLiteral("NanumGothic"), 10);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
}

QFont fixedPitchFont(int pointSize) {
    QFont font(QStringLiteral("NanumGothicCoding"), pointSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace tavolin
