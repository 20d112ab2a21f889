// The dialog shown before filter text is imported: every filter line as read and as the processor will
// hold it (frequency, gain and Q, or the crossover type), the bands that become flat, the file and the
// EQ it goes onto. It only shows a plan; the caller writes when it is accepted.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "presets/EqImport.h"

class QLabel;
class QTableWidget;

namespace sonexa::ui {

class Language;

// What the dialog shows besides the plan.
struct EqImportSummary {
  QString fileName;                // the file's name, without its folder
  QString eqName;                  // the EQ it goes onto ("Main L (Sing)")
  std::optional<double> preampDb;  // the file's "Preamp:", which the processor has no place for
  int bandCount = 0;               // bands of the page
  bool offline = false;            // the values are stored on the PC only
};

class EqImportDialog : public QDialog {
  Q_OBJECT

 public:
  // Columns of the table.
  enum Column { FilterColumn, TargetColumn, FrequencyColumn, GainColumn, QColumn, ColumnCount };

  EqImportDialog(const presets::EqImportPlan& plan, const EqImportSummary& summary, const Language& language,
                 QWidget* parent = nullptr);

  QLabel* header() const { return header_; }
  QTableWidget* table() const { return table_; }
  // The table's cells of one row joined by " | ", for tests and logs.
  QString rowText(int row) const;

 private:
  void addRow(const QStringList& cells);

  QLabel* header_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace sonexa::ui
