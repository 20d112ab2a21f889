// The program side and the processor side of one serial line for end-to-end tests: the program's link
// form with its QSerialPort and timers against the simulated processor on a pseudo-terminal.
#pragma once

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "device/Pty.h"
#include "device/qt/SimulatorHost.h"
#include "link/FrameCodec.h"
#include "ui/link/LinkForm.h"
#include "ui/link/StatusDialog.h"
#include "model/ParameterModel.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/link/LinkPresenter.h"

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

    // The link's own windows: the status label and connect buttons, the status dialog and the message
    // boxes, without the pages (so nothing but the link writes the image).
    auto* layout = new QHBoxLayout(&window);
    bar.linkLabel = new QLabel(&window);
    bar.linkLabel->setObjectName(QStringLiteral("LinkLabel"));
    bar.linkButton = new QPushButton(&window);
    bar.linkButton->setObjectName(QStringLiteral("LinkBtn"));
    bar.unlinkButton = new QPushButton(&window);
    bar.unlinkButton->setObjectName(QStringLiteral("UnLinkBtn"));
    bar.unlinkButton->hide();
    layout->addWidget(bar.linkLabel);
    layout->addWidget(bar.linkButton);
    presenter = std::make_unique<ui::LinkPresenter>(bar, ui::HiddenPartsView{}, language, dialogs);
    linkForm = std::make_unique<ui::LinkForm>(model, *presenter);
    presenter->attach(*linkForm, statusDialog);
    linkLabel = bar.linkLabel;
    linkBtn = bar.linkButton;
    form = linkForm.get();
    dialogs.informSink = [this](const QString& text, const QString& caption) {
      messages.append({text, caption});
    };
    form->serialPort().setListSystemPorts(false);
    form->serialPort().setExtraPorts({host->slavePath()});
    if (fastTimers) {
      // The link counts ticks, not milliseconds: shorter intervals keep every count and ratio.
      // A search tick must outlast the answer to the connect frame even on a busy machine: an answer
      // that comes after the next tick finds the port already closed, and the search fails.
      form->searchTimer()->setInterval(500);
      // A sequencer tick still outlasts the answer to a request (two name frames in pieces).
      form->sequencerTimer()->setInterval(25);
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

  ParameterModel model;
  ui::Language language;
  ui::Dialogs dialogs;
  ui::PageBarView bar;
  QWidget window;
  ui::StatusDialog statusDialog;
  std::unique_ptr<SimulatorHost> host;
  std::unique_ptr<ui::LinkPresenter> presenter;
  std::unique_ptr<ui::LinkForm> linkForm;
  ParameterImage& image() { return model.image(); }
  SelectionState& selection() { return model.selection(); }
  DeviceStores& stores() { return model.stores(); }
  ui::StatusDialog& dialog() { return statusDialog; }
  QLabel* linkLabel = nullptr;
  QPushButton* linkBtn = nullptr;
  ui::LinkForm* form = nullptr;
  QList<QPair<QString, QString>> messages;
  QByteArray fromPc;
};

}  // namespace linke2e
