// The yardstick of the start benchmark: the smallest ordinary Qt Widgets program, a window with a label,
// an edit box and a button in a layout. It reports its first paint through the same probe as the program,
// so the ratio of the two start times compares like with like on the same machine and load.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/MeasureProbe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Trivial"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Hello"), &window));
  layout->addWidget(new QLineEdit(&window));
  layout->addWidget(new QPushButton(QStringLiteral("Quit"), &window));
  if (sonexa::probe::Enabled()) {
    sonexa::probe::WhenFirstPainted(&window, [&app] {
      sonexa::probe::Mark("shown");
      sonexa::probe::Mark("complete");
      if (sonexa::probe::QuitWhenShown()) app.quit();
    });
  }
  window.show();
  return app.exec();
}
