// The model caption and the application title as the window shows them.

#include <QtTest>

#include "model/AppInfo.h"

class TestAppInfo : public QObject {
  Q_OBJECT
 private slots:
  void captions() {
    QCOMPARE(QString::fromUtf8(sonexa::kModelCaption), QStringLiteral("PX471 1.2.9"));
    QCOMPARE(QString::fromUtf8(sonexa::kApplicationTitle), QStringLiteral("Sonexa"));
  }
};

QTEST_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
