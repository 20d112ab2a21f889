// The status dialog's widgets: a copy of the status label, the port being tried, an LED-style progress
// bar and a request to wait.
#include "ui/link/StatusDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "link/LinkView.h"

namespace sonexa::ui {

StatusDialog::StatusDialog(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TForm2"));
  auto* layout = new QVBoxLayout(this);

  linkLabel_ = new QLabel(this);
  linkLabel_->setObjectName(QStringLiteral("LinkLabel"));
  comLabel_ = new QLabel(this);
  comLabel_->setObjectName(QStringLiteral("ComLabel"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("RzProgressStatus1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%p%"));
  // The LED look (a row of separate green segments) is the application style's, by the bar's name.
  warnLabel_ = new QLabel(this);
  warnLabel_->setObjectName(QStringLiteral("WarnLabel"));

  layout->addWidget(linkLabel_);
  layout->addWidget(comLabel_);
  layout->addWidget(progress_);
  layout->addWidget(warnLabel_);
  resize(360, 140);
}

void StatusDialog::setTexts(const QString& caption, const QString& warning) {
  setWindowTitle(caption);
  warnLabel_->setText(warning);
}

void StatusDialog::apply(const QString& linkText, const link::StatusDialogState& state) {
  linkLabel_->setText(linkText);
  comLabel_->setText(QString::fromStdString(state.portName));
  progress_->setValue(state.percent);
  if (state.visible && !isVisible()) {
    show();
  } else if (!state.visible && isVisible()) {
    hide();
  }
}

void StatusDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

}  // namespace sonexa::ui
