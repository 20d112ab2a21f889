#pragma once

// The program side and the processor side of one serial line for end-to-end tests: the link form
// with its QSerialPort and timers against the simulated processor on a pseudo-terminal.

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "device/Pty.h"
#include "device/qt/SimulatorHost.h"
#include "link/DeviceStores.h"
#include "link/FrameCodec.h"
#include "link/qt/LinkForm.h"
#include "link/qt/StatusDialog.h"
#include "model/ParameterImage.h"

using namespace sonexa;
using namespace sonexa::link;
using sonexa::device::SimulatorHost;
using sonexa::device::SimulatorSettings;

namespace linke2e {

// The frames the program sent, cut from the bytes the processor received.
inline std::vector<Bytes> SplitFrames(const QByteArray& stream) {
  std::vector<Bytes> frames;
  int i = 0;
  while (i + 3 <= stream.size()) {
    if (static_cast<uint8_t>(stream[i]) != kFrameMark) {
      ++i;
      continue;
    }
    const int size = static_cast<uint8_t>(stream[i + 2]) + 3;
    if (i + size > stream.size()) break;
    frames.emplace_back(stream.begin() + i, stream.begin() + i + size);
    i += size;
  }
  return frames;
}

inline bool IsWordWrite(const Bytes& f) {
  return f.size() == 9 && f[3] == CmdWrite && f[4] != 0x1E;
}

// Program side and processor side of one serial line.
struct Rig {
  explicit Rig(const SimulatorSettings& settings = {}, bool fastTimers = true) {
    host = std::make_unique<SimulatorHost>(settings);
    if (!host->start()) qFatal("pseudo-terminal: %s", qPrintable(host->errorString()));
    host->setTrace([this](bool incoming, const std::vector<std::uint8_t>& bytes) {
      if (incoming)
        fromPc.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
    // A processor whose every parameter is different, so that a misplaced word shows.
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < kRowCells; ++i)
        host->processor().setWord(b, i, static_cast<uint16_t>(b * 1000 + i + 1));

    auto* layout = new QHBoxLayout(&window);
    linkLabel = new QLabel(&window);
    linkLabel->setObjectName(QStringLiteral("LinkLabel"));
    linkBtn = new QPushButton(&window);
    linkBtn->setObjectName(QStringLiteral("LinkBtn"));
    layout->addWidget(linkLabel);
    layout->addWidget(linkBtn);

    form = std::make_unique<LinkForm>(image, selection, stores);
    form->attachMainWindow(&window);
    form->setStatusDialog(&dialog);
    form->setMessageSink([this](const QString& text, const QString& caption) {
      messages.append({text, caption});
    });
    form->port().setListSystemPorts(false);
    form->port().setExtraPorts({host->slavePath()});
    if (fastTimers) {
      // The link counts ticks, not milliseconds: shorter intervals keep every count and ratio.
      form->timer1()->setInterval(200);
      // A sequencer tick still outlasts the answer to a request (two name frames in pieces).
      form->timer2()->setInterval(25);
      form->holdTimer()->setInterval(10);
    }
  }

  bool Online() const { return form->controller().Online(); }

  void Connect() {
    linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(Online(), 30000);
    fromPc.clear();
  }

  std::vector<Bytes> WordWrites() {
    std::vector<Bytes> out;
    for (const Bytes& f : SplitFrames(fromPc))
      if (IsWordWrite(f)) out.push_back(f);
    return out;
  }

  ParameterImage image;
  SelectionState selection;
  DeviceStores stores;
  std::unique_ptr<SimulatorHost> host;
  QWidget window;
  QLabel* linkLabel = nullptr;
  QPushButton* linkBtn = nullptr;
  StatusDialog dialog;
  std::unique_ptr<LinkForm> form;
  QList<QPair<QString, QString>> messages;
  QByteArray fromPc;
};

}  // namespace linke2e
