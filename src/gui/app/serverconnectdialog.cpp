#include "gui/app/serverconnectdialog.h"

#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/app/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavolin {

namespace {

// A value as it may stand in the URI: the characters that end or split its parts are %-encoded, the rest
// (Korean names too) stays readable.
QString uriPart(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (QStringLiteral("%@/?&=:#[] +").contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

ServerConnectDialog::ServerConnectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("서버연결"));
    setWindowTitle(QStringLiteral("서버에 연결"));

    auto* intro = new QLabel(
        QStringLiteral("PostgreSQL 서버의 목장에 연결합니다. 프로그램은 이 목장으로 다시 시작합니다."), this);
    intro->setWordWrap(true);

    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("serverHost"));
    m_host->setPlaceholderText(QStringLiteral("예: 192.168.0.10 또는 office-pc"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("serverPort"));
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_port->setGroupSeparatorShown(false);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("serverDatabase"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("serverUser"));
    m_user->setText(qEnvironmentVariable("USER"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("serverPassword"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("서버:"), m_host);
    form->addRow(QStringLiteral("포트:"), m_port);
    form->addRow(QStringLiteral("데이터베이스:"), m_database);
    form->addRow(QStringLiteral("사용자:"), m_user);
    m_passwordLabel = new QLabel(QStringLiteral("암호:"), this);
    form->addRow(m_passwordLabel, m_password);
    m_passwordLabel->hide();
    m_password->hide();

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("serverStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* connectButton = buttons->addButton(QStringLiteral("연결"), QDialogButtonBox::AcceptRole);
    connectButton->setObjectName(QStringLiteral("serverConnect"));
    connectButton->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("serverCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerConnectDialog::tryConnect);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

QString ServerConnectDialog::uri() const {
    // Host and port as parameters: a host name, an address (IPv6 too) or a socket folder all fit there.
    QString uri = QStringLiteral("postgresql://%1@/%2")
                      .arg(uriPart(m_user->text().trimmed()), uriPart(m_database->text().trimmed()));
    QStringList parameters;
    if (!m_host->text().trimmed().isEmpty())
        parameters << QStringLiteral("host=") + uriPart(m_host->text().trimmed());
    parameters << QStringLiteral("port=%1").arg(m_port->value());
    return uri + QLatin1Char('?') + parameters.join(QLatin1Char('&'));
}

QString ServerConnectDialog::password() const {
    return m_password->isHidden() ? QString() : m_password->text();
}

void ServerConnectDialog::showPasswordBox() {
    m_passwordLabel->show();
    m_password->show();
    m_password->setFocus();
}

void ServerConnectDialog::showStatus(const QString& text) {
    m_status->setText(text);
    m_status->show();
    // Grown at once to hold the new lines, before the dialog paints again.
    layout()->activate();
    adjustSize();
}

void ServerConnectDialog::tryConnect() {
    m_status->hide();
    if (m_database->text().trimmed().isEmpty() || m_user->text().trimmed().isEmpty()) {
        showStatus(QStringLiteral("데이터베이스와 사용자를 입력하십시오."));
        return;
    }
    // The password travels to the probe inside this process only.
    std::string address = uri().toStdString();
    if (!password().isEmpty())
        address += "&password=" + uriPart(password()).toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    bool holds = false;
    try {
        holds = serverHoldsStable(address);
    } catch (const StoreError& error) {
        if (error.passwordWanted()) {
            QApplication::restoreOverrideCursor();
            showPasswordBox();
            showStatus(QStringLiteral("서버가 암호를 요구합니다. 암호를 입력하고 [연결]을 누르십시오."));
            return;
        }
        failure = QString::fromStdString(error.what());
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        showStatus(failure);
        return;
    }
    if (!holds) {
        if (askQuestion(
                this,
                QStringLiteral("이 데이터베이스에는 Tavolin 목장이 없습니다. 기본 사료와 도움말을 넣어 "
                               "새 목장을 만들까요?\n\n데이터베이스: %1")
                    .arg(m_database->text().trimmed()),
                {Answer::Yes, Answer::Cancel}, Answer::Cancel) != Answer::Yes)
            return;
        try {
            createServerStable(address);
        } catch (const StoreError& error) {
            showStatus(QString::fromStdString(error.what()));
            return;
        }
    }
    accept();
}

} // namespace tavolin
