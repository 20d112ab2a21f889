// The dialog of "Compare with current…": every parameter a parameter file sets differently from the
// current setup, one row each (page, control, the file's value, the current value), the same list
// `sonexa-cli diff` prints.
#pragma once

#include <QDialog>
#include <vector>

#include "cli/SetupDiff.h"

class QTableWidget;

namespace sonexa::ui {

class Language;

class CompareDialog : public QDialog {
 public:
  CompareDialog(const QString& fileName, const std::vector<cli::Difference>& differences,
                const Language& language, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_ = nullptr;
};

}  // namespace sonexa::ui
