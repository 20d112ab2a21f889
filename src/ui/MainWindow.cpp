#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "model/AppInfo.h"

namespace sonexa::ui {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  resize(1204, 609);

  auto* pageBar = new QWidget(this);
  pageBar->setObjectName(QStringLiteral("RzGroupBox17"));
  auto* barLayout = new QHBoxLayout(pageBar);
  linkLabel_ = new QLabel(pageBar);
  linkLabel_->setObjectName(QStringLiteral("LinkLabel"));
  linkBtn_ = new QPushButton(pageBar);
  linkBtn_->setObjectName(QStringLiteral("LinkBtn"));
  barLayout->addWidget(linkLabel_);
  barLayout->addWidget(linkBtn_);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(10);
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!formShowDone_) {
    formShowDone_ = true;
    FormShow();
  }
}

void MainWindow::FormShow() {
  if (linkStart) {
    try {
      linkStart();
    } catch (...) {
    }
  }
  timer1_->start();
  windowShown_ = true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  emit closeRequested();
  QWidget::closeEvent(event);
}

}  // namespace sonexa::ui
