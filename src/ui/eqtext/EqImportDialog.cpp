// The import dialog's header and table, built once from the plan; see EqImportDialog.h.
#include "ui/eqtext/EqImportDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "ui/LanguageTable.h"

namespace sonexa::ui {

namespace {

using presets::FilterDestination;
using presets::FilterOutcome;

// A number as the file wrote it: "61.9", "1000", "-3.5", "5.171".
QString readNumber(double value) {
  // Twelve significant digits without trailing zeros: 1000.0 gives "1000", and 61.9 does not show
  // its binary rounding. Exponent form starts only at 1e12 or below 0.0001.
  return QString::number(value, 'g', 12);
}

QString arrow(const QString& read, const QString& held) {
  return read + QStringLiteral(" → ") + held;
}

// Bands count from 0 in the plan and from 1 on screen, so band 0 is shown as 1. Skipped leaves the
// switch for the last return, which also serves any value outside the enum.
QString targetText(const FilterOutcome& o, const Language& language) {
  switch (o.destination) {
    case FilterDestination::Band:
      return language.text(UiText::EqTargetBand).arg(o.band + 1);
    case FilterDestination::HighPass:
      return language.text(UiText::EqTargetHighPass);
    case FilterDestination::LowPass:
      return language.text(UiText::EqTargetLowPass);
    case FilterDestination::Skipped:
      break;
  }
  return language.text(UiText::EqTargetSkipped);
}

// The five cells of one filter line.
QStringList filterCells(const FilterOutcome& o, const Language& language) {
  const presets::FilterLine& r = o.read;
  QString filter = QString::number(r.number) + QLatin1Char(' ') + QString::fromStdString(r.typeText);
  if (!r.on) filter += QStringLiteral(" OFF");
  QString frequency;
  QString gain;
  QString q;
  const QString hz = QStringLiteral(" Hz");
  const QString db = QStringLiteral(" dB");
  // A skipped filter returns from this branch before o.held is looked at, so its cells carry no
  // arrow. Whatever the line did not give stays blank.
  if (o.destination == FilterDestination::Skipped) {
    // As read, nothing held.
    if (r.frequency > 0) frequency = readNumber(r.frequency) + hz;
    // Kinds that are not EQ kinds have no gain to show, so a zero is not passed off as one read
    // from the file.
    if (presets::isEqKind(r.kind)) gain = readNumber(r.gain) + db;
    if (r.qGiven) q = readNumber(r.q);
    return {filter, targetText(o, language), frequency, gain, q};
  }
  frequency = arrow(readNumber(r.frequency) + hz, QString::fromLatin1(frequencyText(o.held.frequency)) + hz);
  // The held frequency is a raw step, not hertz: step 0 is the bottom of the scale, so an outside
  // value that ended there is marked lowest, and one held at any other step is marked highest.
  if (o.frequencyOutside)
    frequency += language.text(o.held.frequency == 0 ? UiText::EqMarkLowest : UiText::EqMarkHighest);
  if (o.destination == FilterDestination::Band) {
    gain = arrow(readNumber(r.gain) + db, QString::fromStdString(presets::HeldGainText(o.held.gain)) + db);
    if (o.gainClamped) gain += language.text(UiText::EqMarkLimit);
    // r.q is shown even when the line gave no Q; the mark tells the user that the number is a
    // default and not from the file.
    QString readQ = readNumber(r.q);
    if (!r.qGiven) readQ += language.text(UiText::EqMarkDefault);
    // The held Q is an index into QTable and is not checked here, so the plan must keep it within
    // the table.
    q = arrow(readQ, QString::fromLatin1(QTable[static_cast<std::size_t>(o.held.q)].text));
    if (o.qClamped) q += language.text(UiText::EqMarkLimit);
  } else {
    // High-pass and low-pass filters are held as a crossover type instead of gain and Q. The gain
    // cell stays empty and the Q column shows the type, with the Q read before it only if the line
    // had one.
    const QString type = QString::fromStdString(
        ItemTexts(ItemList::Crossover)[static_cast<std::size_t>(o.held.crossoverType)]);
    q = r.qGiven ? arrow(readNumber(r.q), type) : type;
  }
  return {filter, targetText(o, language), frequency, gain, q};
}

}  // namespace

// Everything is built here from the plan and summary, and neither is kept afterwards. A plan that
// changes later therefore needs a new dialog.
EqImportDialog::EqImportDialog(const presets::EqImportPlan& plan, const EqImportSummary& summary,
                               const Language& language, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("EqImportDialog"));
  setWindowTitle(language.text(UiText::EqImportCaption));

  QStringList lines = {language.text(UiText::EqImportFile).arg(summary.fileName),
                       language.text(UiText::EqImportOnto).arg(summary.eqName)};
  // Tests whether a preamp was given, not its value, so a preamp of 0 is still listed, as "0.0".
  if (summary.preampDb)
    lines.append(language.text(UiText::EqImportPreamp).arg(QString::number(*summary.preampDb, 'f', 1)));
  if (summary.offline) lines.append(language.text(UiText::EqImportOffline));
  header_ = new QLabel(lines.join(QLatin1Char('\n')), this);
  header_->setObjectName(QStringLiteral("EqImportHeader"));

  table_ = new QTableWidget(0, ColumnCount, this);
  table_->setObjectName(QStringLiteral("EqImportTable"));
  table_->setHorizontalHeaderLabels({language.text(UiText::EqColumnFilter),
                                     language.text(UiText::EqColumnTarget),
                                     language.text(UiText::EqColumnFrequency),
                                     language.text(UiText::EqColumnGain), language.text(UiText::EqColumnQ)});
  table_->verticalHeader()->hide();
  // The table is for reading only: with editing, selection and focus off, nothing in it can seem
  // to change what will be imported.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  for (const FilterOutcome& outcome : plan.filters) addRow(filterCells(outcome, language));

  // The bands no filter takes become flat, so the EQ is exactly the file's.
  const int used =
      static_cast<int>(std::count_if(plan.filters.begin(), plan.filters.end(),
                                     [](const auto& o) { return o.destination == FilterDestination::Band; }));
  // With 10 bands and 7 band filters, first is 8 and the row names bands 8–10; with 9 filters it
  // names band 10 alone; with 10 there is no row. This holds only while the plan fills bands from
  // the first one without gaps.
  if (used < summary.bandCount) {
    const int first = used + 1;
    const QString bands = first == summary.bandCount
                              ? language.text(UiText::EqTargetBand).arg(first)
                              : language.text(UiText::EqTargetBands)
                                    .arg(QStringLiteral("%1–%2").arg(first).arg(summary.bandCount));
    addRow({QString(), bands, language.text(UiText::EqFlat), QString(), QString()});
    // The flat text sits in the frequency cell and is stretched over frequency, gain and Q: 5
    // columns less 2 leaves a span of 3.
    table_->setSpan(table_->rowCount() - 1, FrequencyColumn, 1, ColumnCount - FrequencyColumn);
  }
  // Must come after the last addRow, because the widths follow the cell contents and the dialog's
  // own width is summed from them below.
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("EqImportButtons"));
  // The texts are set by hand so that the buttons follow the program's language table and not Qt's
  // own translation.
  buttons->button(QDialogButtonBox::Ok)->setText(language.text(UiText::EqImportOk));
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("EqImportOk"));
  buttons->button(QDialogButtonBox::Cancel)->setText(language.text(UiText::EqImportCancel));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("EqImportCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Only the table has a stretch factor, so extra height goes to the rows.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);

  // Wide enough for every column, tall enough for up to about twenty rows.
  int width = 0;
  for (int c = 0; c < ColumnCount; ++c) width += table_->columnWidth(c);
  // Longer tables scroll. The width has a floor of 560 pixels, so a plan with short cells still
  // gives a usable window.
  const int rows = std::min(table_->rowCount(), 20);
  resize(std::max(width + 60, 560), header_->sizeHint().height() +
                                        rows * table_->verticalHeader()->defaultSectionSize() +
                                        table_->horizontalHeader()->sizeHint().height() + 90);
}

// Appends one row, with cells in Column order. Cells beyond the last column are dropped, and a
// short list leaves the remaining columns without an item. The table owns the items.
void EqImportDialog::addRow(const QStringList& cells) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  for (int c = 0; c < ColumnCount && c < cells.size(); ++c)
    table_->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Gives five parts whatever the row holds: a column without an item counts as empty text, so the
// positions stay fixed.
QString EqImportDialog::rowText(int row) const {
  QStringList cells;
  for (int c = 0; c < ColumnCount; ++c) {
    const QTableWidgetItem* item = table_->item(row, c);
    cells.append(item ? item->text() : QString());
  }
  return cells.join(QStringLiteral(" | "));
}

}  // namespace sonexa::ui
