#pragma once

#include "support/testsupport.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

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

// The child of `parent` with this objectName; fails the test when there is none.
template <typename T> T* child(QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << "no child named " << name.toStdString();
    return found;
}

// Saves a picture of `widget` as PNG when TAVOLIN_SCREENSHOT_DIR is set (for looking at windows).
void saveScreenshot(QWidget* widget, const QString& name);

} // namespace tavolin::test
