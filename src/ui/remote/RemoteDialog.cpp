// The remote dialog; see RemoteDialog.h.
#include "ui/remote/RemoteDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/LanguageTable.h"

namespace sonexa::ui {

// Shows the page's address in a read-only field, and the token in a second one only when there is
// a token. The constructor creates the widgets without texts and ends with retranslate(), which
// writes the window title, labels and buttons from the language table and can be called again
// after a language change. The field and the copy button both take their text from pageAddress().
RemoteDialog::RemoteDialog(const Language& language, const QString& url, const QString& token, QWidget* parent)
    : QDialog(parent), language_(language), url_(url), token_(token) {
  setObjectName(QStringLiteral("RemoteDialog"));
  auto* layout = new QVBoxLayout(this);
  where_ = new QLabel(this);
  address_ = new QLineEdit(pageAddress(), this);
  address_->setObjectName(QStringLiteral("RemoteAddressEdit"));
  address_->setReadOnly(true);
  address_->setMinimumWidth(420);
  layout->addWidget(where_);
  layout->addWidget(address_);
  if (!token_.isEmpty()) {
    tokenLabel_ = new QLabel(this);
    tokenEdit_ = new QLineEdit(token_, this);
    tokenEdit_->setObjectName(QStringLiteral("RemoteTokenEdit"));
    tokenEdit_->setReadOnly(true);
    layout->addWidget(tokenLabel_);
    layout->addWidget(tokenEdit_);
  }
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  layout->addWidget(note_);
  auto* buttons = new QHBoxLayout;
  copy_ = new QPushButton(this);
  copy_->setObjectName(QStringLiteral("RemoteCopyBtn"));
  close_ = new QPushButton(this);
  close_->setObjectName(QStringLiteral("RemoteCloseBtn"));
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  connect(copy_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(pageAddress()); });
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
  retranslate();
}

// With the token abc the result is url_ followed by #token=abc; with an empty token it is url_
// unchanged.
QString RemoteDialog::pageAddress() const {
  return token_.isEmpty() ? url_ : url_ + QStringLiteral("#token=") + token_;
}

void RemoteDialog::retranslate() {
  setWindowTitle(language_.text(UiText::RemoteCaption));
  where_->setText(language_.text(UiText::RemoteAddress));
  // The label exists only when the constructor got a token, so it is tested here; the other
  // widgets written here are created in every case.
  if (tokenLabel_) tokenLabel_->setText(language_.text(UiText::RemoteToken));
  note_->setText(language_.text(token_.isEmpty() ? UiText::RemoteLoopback : UiText::RemoteOpen));
  copy_->setText(language_.text(UiText::RemoteCopy));
  close_->setText(language_.text(UiText::RemoteClose));
}

}  // namespace sonexa::ui
