#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace tavolin {

// 파일 → 서버에 연결…: host, port, database and login of a stable on a PostgreSQL server. [연결] tries the
// connection before the dialog closes: a server that wants a password (none in ~/.pgpass, which libpq
// reads itself) shows the password box, a database without a stable is offered to be made, any other
// failure is shown in the dialog. The password is kept only in memory, never written anywhere.
class ServerConnectDialog : public QDialog {
    Q_OBJECT

public:
    explicit ServerConnectDialog(QWidget* parent = nullptr);

    // The connection URI of the fields, without the password: "postgresql://USER@/DATABASE?host=…&port=…".
    QString uri() const;
    // The password typed, empty when the server asked for none.
    QString password() const;

private:
    void tryConnect();
    void showPasswordBox();
    void showStatus(const QString& text);

    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace tavolin
