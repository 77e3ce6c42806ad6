/*
 * Test helpers that stand in for the program's message and question dialogs, save optional
 * screenshots and open a ration window for the benchmarks. The capture and the answerer install
 * their handler when made and remove it when destroyed: a second live one replaces the first's
 * handler, and either one's destruction leaves none installed.
 */
#include "support/guisupport.h"

#include "gui/app/messages.h"
#include "gui/ration/rationwindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>

namespace tavolin::test {

MessageCapture::MessageCapture() {
    setMessageHandler([this](const QString& text) { m_messages << text; });
}

MessageCapture::~MessageCapture() {
    setMessageHandler({});
}

QuestionAnswerer::QuestionAnswerer(std::initializer_list<Answer> answers, Answer fallback)
    : m_answers(answers), m_fallback(fallback) {
    setQuestionHandler([this](const QString& text) {
        m_questions << text;
        // Queued answers are given in order; once they run out, every further question gets the
        // fallback.
        return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    });
}

QuestionAnswerer::~QuestionAnswerer() {
    setQuestionHandler({});
}

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVOLIN_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

std::unique_ptr<RationWindow> showAdultRationWindow(Database& db, const std::vector<RationEntry>& entries) {
    auto window = std::make_unique<RationWindow>(db);
    window->resize(1600, 900);
    window->show();
    window->firstDisplay();
    window->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("한라"));
    window->setAgeMonths(60);
    window->setBodyWeightKg(500);
    window->setStage(0);
    window->setFeedListEnabled(true);
    window->configureStagePanel();
    window->computeRequirements();
    window->restoreRation(entries);
    window->computeSupply();
    return window;
}

} // namespace tavolin::test
