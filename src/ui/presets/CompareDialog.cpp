// The comparison dialog; see CompareDialog.h.
#include "ui/presets/CompareDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/LanguageTable.h"

namespace sonexa::ui {

// Builds the whole dialog in its constructor: a summary line, a table with one row for each
// difference, and a close button. The cell texts are copied out of the vector, so the dialog does
// not need it afterwards. The table is created even without differences, so table() still has a
// widget to return.
CompareDialog::CompareDialog(const QString& fileName, const std::vector<cli::Difference>& differences,
                             const Language& language, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CompareDialog"));
  setWindowTitle(language.text(UiText::CompareCaption).arg(fileName));
  auto* layout = new QVBoxLayout(this);
  auto* summary = new QLabel(this);
  summary->setObjectName(QStringLiteral("CompareSummary"));
  summary->setText(differences.empty() ? language.text(UiText::CompareSame)
                                       : language.text(UiText::StepWords).arg(differences.size()));
  layout->addWidget(summary);

  // The rows must exist before the loop below, because setItem only fills cells inside the table's
  // current size.
  table_ = new QTableWidget(static_cast<int>(differences.size()), 4, this);
  table_->setObjectName(QStringLiteral("CompareTable"));
  table_->setHorizontalHeaderLabels(
      {language.text(UiText::CompareColumnPage), language.text(UiText::CompareColumnControl),
       language.text(UiText::CompareColumnFile), language.text(UiText::CompareColumnCurrent)});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(true);
  int row = 0;
  for (const cli::Difference& d : differences) {
    // The order has to match the header labels: textA belongs under the file's column, textB under
    // the current one. A difference without a page shows "-".
    const QString cells[] = {QString::fromStdString(d.page.empty() ? std::string("-") : d.page),
                             QString::fromStdString(d.control), QString::fromStdString(d.textA),
                             QString::fromStdString(d.textB)};
    for (int column = 0; column < 4; ++column)
      table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    ++row;
  }
  table_->resizeColumnsToContents();
  // With no differences the summary stands alone, and the window opens 120 high instead of 420.
  table_->setVisible(!differences.empty());
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(this);
  // The reject role makes the button box emit rejected, which closes the dialog through reject().
  QPushButton* close = buttons->addButton(language.text(UiText::CompareClose), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("CompareCloseBtn"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, differences.empty() ? 120 : 420);
}

}  // namespace sonexa::ui
