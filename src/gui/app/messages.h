#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>

class QWidget;

namespace tavolin {

// Shows `text` in a modal message box with an OK button, or hands it to the handler when one is set.
// The text is shown as plain text: names typed by the user are never read as markup.
void showMessage(QWidget* parent, const QString& text);

// The message after a write to the store failed: `action` (a sentence such as "사료를 등록하지 못했습니다."),
// that the stored data did not change, and the cause. A lost connection to a server says so first: that
// nothing was saved and that the next command connects again.
void showStoreFailure(QWidget* parent, const QString& action, const std::exception& error);

// A tooltip that shows `text` as it stands: Qt would read a text that looks like markup ("<b>보리</b>", a
// feed's name) as rich text, so the text is escaped inside a rich-text frame that keeps its blanks.
QString plainToolTip(const QString& text);

// Redirects every message to `handler` instead of a box; an empty function restores the box.
void setMessageHandler(std::function<void(const QString&)> handler);

// The answers a question may offer, with their Korean buttons.
enum class Answer {
    Yes,     // 예
    No,      // 아니요
    Save,    // 저장
    Discard, // 저장 안 함
    Cancel,  // 취소
    // A save that found another program's save of the same data since the load.
    LoadTheirs, // 저장된 것 불러오기
    ApplyMine,  // 내 변경만 덧붙여 저장
    SaveMine,   // 내 것으로 저장
};

// Asks `text` in a modal box offering `answers` (in that order) and gives the one chosen; `fallback` is
// the default button and also the answer when the box is closed without a choice. When a question
// handler is set, it answers instead of a box (the handler's answer should be one of `answers`).
Answer askQuestion(QWidget* parent, const QString& text, std::initializer_list<Answer> answers,
                   Answer fallback);

// Redirects every question to `handler` instead of a box; an empty function restores the box.
void setQuestionHandler(std::function<Answer(const QString&)> handler);

} // namespace tavolin
