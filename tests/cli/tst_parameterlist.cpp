// The parameter list: docs/parameters.md is what "sonexa-cli list --markdown" prints, a page keeps the
// ids it shows, every entry says what it takes, and the JSON form is one valid array.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <set>

#include "cli/ParameterList.h"

using namespace sonexa;
using namespace sonexa::cli;

namespace {

// Checks the parameter listing from four sides: against the stored Markdown text, by which ids a
// page lets through, by the unit and values of single entries, and by parsing the JSON form back.
// Three tests list with std::nullopt, which stands for no page filter; the page test passes what
// PageFromName returns. IdsOf and Entry turn a list into a set of ids or one found entry. No state
// passes between the tests, so they can run in any order.
std::set<std::string> IdsOf(const std::vector<ListedParameter>& list) {
  std::set<std::string> ids;
  for (const ListedParameter& p : list) ids.insert(p.info->id);
  return ids;
}

// Returns a pointer into the caller's list, so the list must be a named object that outlives it; a
// temporary would leave it dangling. An unknown id gives nullptr, and the first match wins.
const ListedParameter* Entry(const std::vector<ListedParameter>& list, const std::string& id) {
  for (const ListedParameter& p : list)
    if (p.info->id == id) return &p;
  return nullptr;
}

}  // namespace

class TestParameterList : public QObject {
  Q_OBJECT

 private slots:
  // Compares byte for byte. The file is opened without the Text flag, so changed line endings or a
  // missing last newline fail as well as changed words.
  void documentIsCurrent() {
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../docs/parameters.md"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "docs/parameters.md is missing");
    const QByteArray built = QByteArray::fromStdString(ListMarkdown(ListParameters(std::nullopt)));
    QVERIFY2(file.readAll() == built,
             "docs/parameters.md is not current: build/app/sonexa-cli list --markdown > docs/parameters.md");
  }

  // The id lists are samples, not the full page: an id that is in neither list does not fail the
  // test.
  void pageKeepsWhatItShows_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("mic B with the shared link")
        << "mic-b" << QStringList{"mic-b.eq20.shelf-q", "mic-b.feedback", "mic.link"}
        << QStringList{"mic-a.feedback", "music.key"};
    // A page is not simply an id prefix: main-r also shows the delay of main-l in decode mode, but
    // not the main-l EQ.
    QTest::newRow("main right: both delays, the shared limiter, every mode")
        << "main-r"
        << QStringList{"out.main-r.sing.delay", "out.main-l.decode.delay", "out.main.disco.limiter.ratio",
                       "out.main-r.decode.eq10.gain"}
        << QStringList{"out.main-l.sing.eq1.gain", "out.sub.sing.delay"};
    QTest::newRow("sub") << "sub" << QStringList{"out.sub.disco.music.level", "out.sub.sing.limiter.ratio"}
                         << QStringList{"out.centre.sing.delay"};
    // The shared music.key belongs here, while music.eq1.gain must stay away although it starts
    // with the same word.
    QTest::newRow("right music bank with the shared controls")
        << "music-r" << QStringList{"music-r.eq15.gain", "music.key"} << QStringList{"music.eq1.gain"};
    QTest::newRow("system") << "system" << QStringList{"system.volume.music", "system.input"}
                            << QStringList{"out.mode"};
  }
  void pageKeepsWhatItShows() {
    QFETCH(QString, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const std::set<std::string> ids = IdsOf(ListParameters(PageFromName(page.toStdString())));
    for (const QString& id : shown) QVERIFY2(ids.count(id.toStdString()), qPrintable(id));
    // A filter that let everything through would pass the loop above; these absent ids prove that
    // the page narrows the list.
    for (const QString& id : notShown) QVERIFY2(!ids.count(id.toStdString()), qPrintable(id));
  }

  // Expected texts are exact, including decimals and the unit repeated at both ends of a range. An
  // entry without a unit expects an empty string.
  void valuesOfEachKind_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("values");  // range, or the choices joined by ","
    QTest::newRow("EQ gain") << "music.eq1.gain"
                             << "dB"
                             << "-24.0dB..12.0dB";
    QTest::newRow("dynamic-EQ gain has its floor") << "deq.eq2.gain"
                                                   << "dB"
                                                   << "-12.0dB..12.0dB";
    QTest::newRow("peaking Q") << "mic-a.eq3.q"
                               << ""
                               << "0.40..128.00";
    // The same band has two Q entries with different upper ends, 128.00 for peaking and 1.60 for
    // shelf.
    QTest::newRow("shelf Q") << "mic-a.eq3.shelf-q"
                             << ""
                             << "0.40..1.60";
    QTest::newRow("subwoofer music level shows doubled") << "out.sub.sing.music.level"
                                                         << "%"
                                                         << "0%..400%";
    QTest::newRow("main music level") << "out.main-l.sing.music.level"
                                      << "%"
                                      << "0%..200%";
    QTest::newRow("echo repeat narrowed by its bar") << "echo-b.repeat"
                                                     << "%"
                                                     << "0%..90%";
    QTest::newRow("band type") << "hidden.music.eq1.type"
                               << ""
                               << "BYPSS,PEQ,LSEQ,HSEQ";
    QTest::newRow("phase button") << "reverb.direct.phase"
                                  << ""
                                  << "off,on";
    QTest::newRow("EQ pass without a control") << "echo-a.eq.pass"
                                               << ""
                                               << "off,on";
    QTest::newRow("sound mode") << "out.mode"
                                << ""
                                << "sing,disco,decode";
    QTest::newRow("volume bar") << "system.volume.music-max"
                                << ""
                                << "0..84";
  }
  void valuesOfEachKind() {
    QFETCH(QString, id);
    QFETCH(QString, unit);
    QFETCH(QString, values);
    const std::vector<ListedParameter> list = ListParameters(std::nullopt);
    const ListedParameter* p = Entry(list, id.toStdString());
    // Stops here when the id is missing, before the pointer is used below.
    QVERIFY(p);
    QCOMPARE(QString::fromStdString(p->values.unit), unit);
    QString shown = QString::fromStdString(p->values.range);
    // Choices take the place of the range. For out.mode the three words are joined to
    // "sing,disco,decode", so their order is checked too.
    if (!p->values.choices.empty()) {
      QStringList words;
      for (const std::string& w : p->values.choices) words << QString::fromStdString(w);
      shown = words.join(QLatin1Char(','));
    }
    QCOMPARE(shown, values);
  }

  void jsonIsOneArrayOfEveryId() {
    const std::vector<ListedParameter> list = ListParameters(std::nullopt);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ListJson(list)), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    // Equal counts show that the full listing neither drops nor adds entries; the first entry then
    // pins the order, the UTF-8 text and the raw range.
    QCOMPARE(static_cast<std::size_t>(array.size()), ParameterIdTable().size());
    const QJsonObject first = array.first().toObject();
    QCOMPARE(first.value(QStringLiteral("id")).toString(), QStringLiteral("music.in1.gain"));
    QCOMPARE(first.value(QStringLiteral("chinese")).toString(), QStringLiteral("音乐: 输入1音量"));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(first.value(QStringLiteral("rawRange")).toArray(), (QJsonArray{0, 40}));
  }
};

QTEST_APPLESS_MAIN(TestParameterList)
#include "tst_parameterlist.moc"
