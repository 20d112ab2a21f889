// Test fixture: the graph panel as the main window lays it out, AdvPanel2 at (48, 35) inside AdvPanel1,
// with the GraphArea installed and the panels shown. Header only; shared by the graph's widget tests.
#pragma once

#include <QSize>
#include <QWidget>

#include "graph/qt/GraphArea.h"

struct GraphPanels {
  QWidget advPanel1;
  QWidget* advPanel2 = nullptr;
  sonexa::graph::GraphArea* area = nullptr;

  explicit GraphPanels(QSize plotSize = QSize(883, 268)) {
    advPanel1.resize(938, 322);
    advPanel2 = new QWidget(&advPanel1);
    advPanel2->setObjectName("AdvPanel2");
    advPanel2->setGeometry(48, 35, plotSize.width(), plotSize.height());
    area = sonexa::graph::GraphArea::install(advPanel2);
    advPanel1.show();
  }
};
