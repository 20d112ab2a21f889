// The ui test rig; see UiRig.h.
#include "support/UiRig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "link/FrameCodec.h"

namespace testsupport {

UiRig::UiRig(bool show, bool captureAudio, bool buildSheetsWhenOpened) {
  // Settings the program keeps (the file dialogs' folders) go to the test location, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  sonexa::ui::ProgramOptions options;
  options.buildSheetsWhenOpened = buildSheetsWhenOpened;
  options.port = &port_;
  options.searchAtStart = false;
  options.captureAudio = captureAudio;
  options.fileFolder = std::filesystem::path(fileFolder_.path().toStdString());
  program_ = std::make_unique<sonexa::ui::Program>(options);
  program_->dialogs.informSink = [this](const QString& text, const QString&) { messages.append(text); };
  program_->dialogs.askSink = [this](const QString& text, const QString&) {
    questions.append(text);
    return answer;
  };
  program_->dialogs.fileSink = [this](sonexa::ui::Dialogs::FileChoice, const QString& start) {
    fileStarts.append(start);
    return chosenFile;
  };
  program_->dialogs.dialogSink = [this](QDialog&) { return answer; };
  // The rig runs the pipeline's ticks itself.
  program_->link.holdTimer()->setInterval(24 * 3600 * 1000);
  if (show) {
    // What the program starts once its first frame is on the screen (the audio input, the port search
    // when wanted) has started when the rig is ready.
    auto painted = std::make_shared<bool>(false);
    const QMetaObject::Connection onPainted =
        QObject::connect(&program_->window, &sonexa::ui::MainWindow::firstPainted, &program_->window,
                         [painted] { *painted = true; });
    program_->window.show();
    if (!QTest::qWaitForWindowExposed(&program_->window)) qWarning("the window was not exposed");
    if (!QTest::qWaitFor([painted] { return *painted; }))
      qWarning("the window's first frame was not painted");
    QObject::disconnect(onPainted);
  }
}

UiRig::~UiRig() = default;

QString UiRig::text(const char* name) {
  QWidget* w = find(name);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

void UiRig::press(const char* name) {
  find<QAbstractButton>(name)->click();
}

void UiRig::type(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

void UiRig::goOnline() {
  port_.Open("COM1");
  link().SyncComplete();
  link().linkSignals().AckReceived = true;
  acknowledge_ = true;
  messages.clear();
  port_.Take();
}

QList<Write> UiRig::writes() {
  QList<Write> out;
  for (const linktest::SentFrame& f : port_.Take()) {
    const sonexa::Bytes& b = f.bytes;
    if (b.size() == 9 && b[3] == sonexa::CmdWrite && b != sonexa::EncodeLinkControl(sonexa::LinkKeepAlive)) {
      const int address = (b[4] << 8) | b[5];
      const int value = b[6] | (b[7] << 8);
      if (b != sonexa::EncodeWordWrite(address, value))
        qWarning("bad checksum %s", sonexa::HexDump(b).c_str());
      out.append({address, value});
    } else {
      otherFrames_.append(b);
    }
  }
  // A quiet line: the processor has acknowledged everything by now.
  if (acknowledge_) link().linkSignals().AckReceived = true;
  return out;
}

void UiRig::holdTicks(int count) {
  for (int i = 0; i < count; ++i) {
    if (acknowledge_) link().linkSignals().AckReceived = true;
    link().HoldTick();
  }
}

}  // namespace testsupport
