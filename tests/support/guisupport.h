#pragma once

#include "core/nutrition/rationtext.h"
#include "gui/app/messages.h"
#include "support/testsupport.h"

#include <QList>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavolin {
class Database;
class RationWindow;
} // namespace tavolin

namespace tavolin::test {

// Collects every message the program shows while the object lives, instead of modal boxes.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    const QStringList& messages() const { return m_messages; }
    QString last() const { return m_messages.isEmpty() ? QString() : m_messages.last(); }
    void clear() { m_messages.clear(); }

private:
    QStringList m_messages;
};

// Answers every question the program asks while the object lives with the next queued answer (the
// fallback when the queue is empty), and records the questions.
class QuestionAnswerer {
public:
    explicit QuestionAnswerer(std::initializer_list<Answer> answers = {}, Answer fallback = Answer::Cancel);
    ~QuestionAnswerer();
    void queue(Answer answer) { m_answers << answer; }
    const QStringList& questions() const { return m_questions; }

private:
    QList<Answer> m_answers;
    Answer m_fallback;
    QStringList m_questions;
};

// The child of `parent` with this objectName; fails the test when there is none.
template <typename T> T* child(QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no child named " << name.toStdString();
    return found;
}

// The benchmarks' ration window: shown at 1600 x 900 for "한라", an adult of 60 months and 500 kg at
// the first stage, its feed list on, with `entries` placed and requirement and supply computed.
std::unique_ptr<RationWindow> showAdultRationWindow(Database& db, const std::vector<RationEntry>& entries);

// Saves a picture of `widget` as PNG when TAVOLIN_SCREENSHOT_DIR is set (for looking at windows).
void saveScreenshot(QWidget* widget, const QString& name);

} // namespace tavolin::test
