// The events socket's traffic without a network: every way the model can change a named parameter reaches a
// client as a change with the right cause, a store that changes nothing sends nothing, and a change of many
// parameters at once goes out as one full state carrying its cause.

#include <QtTest>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "link/tst_linkcontroller_fakes.h"
#include "remote/RemoteEvents.h"
#include "remote/RemoteIds.h"

using namespace sonexa;
using remote::EventHub;

Q_DECLARE_METATYPE(sonexa::ChangeCause)

namespace {

struct HubRig {
  HubRig() : link(model, port, view), hub(model, link, [] { return false; }) {
    hub.setSender([this](int, const std::string& text) { messages.push_back(nlohmann::json::parse(text)); });
    hub.greet(hub.addClient());
    messages.clear();
  }

  ParameterModel model;
  linktest::RecordingPort port;
  linktest::RecordingView view;
  link::LinkController link;
  EventHub hub;
  std::vector<nlohmann::json> messages;
};

const remote::RemoteParameter& MusicVolume() {
  const remote::RemoteParameter* p = remote::FindRemoteParameter("system.volume.music");
  if (p == nullptr) qFatal("no parameter system.volume.music");
  return *p;
}

}  // namespace

class EventHubTest : public QObject {
  Q_OBJECT

 private slots:
  void changeCarriesItsCause_data() {
    QTest::addColumn<ChangeCause>("cause");
    QTest::addColumn<QString>("name");
    QTest::newRow("window edit") << ChangeCause::Edit << "edit";
    QTest::newRow("undo or redo") << ChangeCause::UndoRedo << "undo";
    QTest::newRow("A/B switch") << ChangeCause::AbSwitch << "ab-switch";
    QTest::newRow("automatic EQ") << ChangeCause::AutoEq << "auto-eq";
    QTest::newRow("parameter file") << ChangeCause::FileLoad << "file-load";
    QTest::newRow("EQ import") << ChangeCause::EqImport << "eq-import";
    QTest::newRow("channel copy") << ChangeCause::Copy << "copy";
    QTest::newRow("EQ reset") << ChangeCause::Reset << "reset";
    QTest::newRow("words received") << ChangeCause::Receive << "download";
    QTest::newRow("preset load") << ChangeCause::PresetReload << "preset-load";
    QTest::newRow("network API") << ChangeCause::Remote << "remote";
  }
  void changeCarriesItsCause() {
    QFETCH(ChangeCause, cause);
    QFETCH(QString, name);
    HubRig rig;
    const remote::RemoteParameter& volume = MusicVolume();
    const int before = rig.model.image().deviceAt(volume.deviceAddress);
    const int after = before == 5 ? 6 : 5;
    const WordValue word{volume.deviceAddress, after};
    rig.model.storeGroup(std::span(&word, 1), cause);
    QCOMPARE(rig.messages.size(), std::size_t(1));
    const nlohmann::json& change = rig.messages.front();
    QCOMPARE(change.value("type", ""), std::string("change"));
    QCOMPARE(change.value("id", ""), volume.id);
    QCOMPARE(change.value("before", -1), before);
    QCOMPARE(change.value("after", -1), after);
    QCOMPARE(QString::fromStdString(change.value("cause", "")), name);

    // The same value once more changes nothing and says nothing.
    rig.model.storeGroup(std::span(&word, 1), cause);
    QCOMPARE(rig.messages.size(), std::size_t(1));
  }

  // Many parameters at once: one full state with the cause of the change, not a change per parameter.
  void manyChangesGoOutAsOneState() {
    HubRig rig;
    std::vector<WordValue> words;
    for (const remote::RemoteParameter& p : remote::RemoteParameterTable()) {
      if (words.size() > remote::kMaxChangesPerAnnouncement) break;
      if (!p.choices.empty() || p.page == "system") continue;
      words.push_back({p.deviceAddress, rig.model.image().deviceAt(p.deviceAddress) == 1 ? 2 : 1});
    }
    rig.model.storeGroup(words, ChangeCause::UndoRedo);
    QCOMPARE(rig.messages.size(), std::size_t(1));
    QCOMPARE(rig.messages.front().value("type", ""), std::string("state"));
    QCOMPARE(rig.messages.front().value("cause", ""), std::string("undo"));
  }
};

QTEST_GUILESS_MAIN(EventHubTest)
#include "tst_events.moc"
