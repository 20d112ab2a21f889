// The remote dialog: where the page for phones is served (sonexa --serve), and the token that devices on
// the network need, in the current language. Shown when serving starts; the address can be copied.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sonexa::ui {

class Language;

class RemoteDialog : public QDialog {
  Q_OBJECT

 public:
  // `url` is the page's address ("http://192.168.1.5:8080/"); `token` is empty when serving to this PC only.
  RemoteDialog(const Language& language, const QString& url, const QString& token, QWidget* parent = nullptr);

  // The address to open: with the token after '#', where the page reads it without sending it anywhere.
  QString pageAddress() const;
  // Fills the texts in the current language.
  void retranslate();

 private:
  const Language& language_;
  QString url_;
  QString token_;
  QLabel* where_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLabel* tokenLabel_ = nullptr;
  QLineEdit* tokenEdit_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace sonexa::ui
