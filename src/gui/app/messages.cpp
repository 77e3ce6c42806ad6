#include "gui/app/messages.h"

#include "core/store/database.h"

#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace tavolin {

namespace {

std::function<void(const QString&)>& handlerSlot() {
    static std::function<void(const QString&)> handler;
    return handler;
}

std::function<Answer(const QString&)>& questionSlot() {
    static std::function<Answer(const QString&)> handler;
    return handler;
}

QString buttonText(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("예");
    case Answer::No:
        return QStringLiteral("아니요");
    case Answer::Save:
        return QStringLiteral("저장");
    case Answer::Discard:
        return QStringLiteral("저장 안 함");
    case Answer::Cancel:
        return QStringLiteral("취소");
    case Answer::LoadTheirs:
        return QStringLiteral("저장된 것 불러오기");
    case Answer::ApplyMine:
        return QStringLiteral("내 변경만 덧붙여 저장");
    case Answer::SaveMine:
        return QStringLiteral("내 것으로 저장");
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::YesRole;
    case Answer::No:
        return QMessageBox::NoRole;
    case Answer::Save:
        return QMessageBox::AcceptRole;
    case Answer::Discard:
        return QMessageBox::DestructiveRole;
    case Answer::Cancel:
        return QMessageBox::RejectRole;
    case Answer::LoadTheirs:
    case Answer::ApplyMine:
    case Answer::SaveMine:
        return QMessageBox::ActionRole;
    }
    return QMessageBox::NoRole;
}

} // namespace

void showMessage(QWidget* parent, const QString& text) {
    if (handlerSlot()) {
        handlerSlot()(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tavolin"), text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
    box.exec();
}

void showStoreFailure(QWidget* parent, const QString& action, const std::exception& error) {
    const auto* storeError = dynamic_cast<const StoreError*>(&error);
    if (storeError && storeError->connectionLost()) {
        // The cause names the server. Nothing of the command reached the stable; what the user typed is
        // still on screen, and the next command connects again by itself.
        showMessage(parent, QStringLiteral("서버와의 연결이 끊겨 저장하지 못했습니다. 아무것도 저장되지 "
                                           "않았습니다.\n%1 화면의 내용은 그대로 있습니다. 서버가 다시 "
                                           "응답하면 다음 명령에서 다시 연결합니다.\n\n원인: %2")
                                .arg(action, QString::fromUtf8(error.what())));
        return;
    }
    // A server that refuses the login the right to write (a reader's login, or rights taken away while
    // the program ran) is said in words the user can take to the administrator.
    if (storeError && storeError->permissionDenied()) {
        showMessage(parent,
                    QStringLiteral("%1 이 로그인에는 쓰기 권한이 없습니다. 저장된 자료는 바뀌지 "
                                   "않았습니다.\n\n쓰기 권한(tavolin_editor 역할)은 서버의 관리자가 줍니다.")
                        .arg(action));
        return;
    }
    showMessage(parent, QStringLiteral("%1 저장된 자료는 바뀌지 않았습니다.\n\n원인: %2")
                            .arg(action, QString::fromUtf8(error.what())));
}

void setMessageHandler(std::function<void(const QString&)> handler) {
    handlerSlot() = std::move(handler);
}

Answer askQuestion(QWidget* parent, const QString& text, std::initializer_list<Answer> answers,
                   Answer fallback) {
    if (questionSlot())
        return questionSlot()(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tavolin"), text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, Answer> buttons;
    for (Answer answer : answers) {
        QPushButton* button = box.addButton(buttonText(answer), buttonRole(answer));
        buttons.emplace(button, answer);
        if (answer == fallback)
            box.setDefaultButton(button);
        if (answer == Answer::Cancel || answer == Answer::No)
            box.setEscapeButton(button);
    }
    box.exec();
    const auto chosen = buttons.find(box.clickedButton());
    return chosen == buttons.end() ? fallback : chosen->second;
}

void setQuestionHandler(std::function<Answer(const QString&)> handler) {
    questionSlot() = std::move(handler);
}

QString plainToolTip(const QString& text) {
    if (text.isEmpty())
        return text; // no tooltip
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace tavolin
