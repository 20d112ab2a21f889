#include <QApplication>
#include <QMainWindow>

#include "model/AppInfo.h"
#include "ui/AppFont.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(sonexa::kApplicationTitle));
  sonexa::ui::applyApplicationFont(app);
  QMainWindow w;
  w.setWindowTitle(QString::fromUtf8(sonexa::kApplicationTitle));
  w.resize(1204, 609);
  w.show();
  return app.exec();
}
